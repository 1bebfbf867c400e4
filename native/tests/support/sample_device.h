/*
 * Builds one fixed device with a clock, an output and a power pin, whose differing settings let a
 * test notice a field that is lost or mixed up.
 */
#pragma once
// A small device exercising every field of the model.

#include "model/jtag_device.h"

namespace qv::test {

inline model::JtagDevice sample_device() {
    model::JtagDevice device;
    device.id = "bsdl-U1";
    device.name = "U1";
    device.manufacturer = "Intel";
    device.part_number = "U1";
    device.ir_length = 10;
    device.bsr_length = 9;
    device.idcode = "0x02D120DD";
    device.idcode_mask = "0x0FFFFFFF";
    // The first pattern repeats the device's own idcode and mask; the second differs in both, so
    // the two cannot be confused.
    device.idcode_patterns = {{"0x02D120DD", "0x0FFFFFFF"}, {"0x02D020DD", "0xFFFFFFFF"}};
    // The number is the value of the bit string, 0000000101 being 5, and the string has ten digits
    // to match ir_length.
    device.sample_instruction = model::JtagInstruction{"SAMPLE", "0000000101", 5};
    device.idcode_instruction = model::JtagInstruction{"IDCODE", "0000000110", 6};

    model::Pin tck;
    tck.id = "pin-U1-0";
    tck.name = "TCK";
    tck.number = "A1";
    tck.port = "TCK";
    tck.direction = model::PinDirection::Clock;

    model::Pin io;
    io.id = "pin-U1-1";
    io.name = "IOV16";
    io.custom_name = "LEDR[0]";
    io.number = "V16";
    io.port = "IOV16";
    io.direction = model::PinDirection::Output;
    io.value = model::LogicState::High;
    io.bsr_cell = 0;
    io.bsr_function = "input";
    io.bsr_high_impedance = model::BsrHighImpedanceControl{1, true, model::BsrDisabledResult::Z};
    io.bsr_output_cell = 2;
    io.display_order = 1;

    model::Pin vcc;
    vcc.id = "pin-U1-2";
    vcc.name = "VCC";
    vcc.number = "B2";
    vcc.port = "VCC";
    vcc.direction = model::PinDirection::Power;
    vcc.visible = false;
    vcc.display_order = 2;
    // Unlike the output pin's control, this one has false and Pull1, so both flag values and two
    // disabled results occur.
    vcc.bsr_high_impedance = model::BsrHighImpedanceControl{7, false, model::BsrDisabledResult::Pull1};

    // The output and power pins stand at indexes 1 and 2, matching their display_order.
    device.pins = {tck, io, vcc};
    return device;
}

}  // namespace qv::test
