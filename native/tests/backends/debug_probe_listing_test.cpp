// Debug probes recognised among USB devices, and their labels.

#include <gtest/gtest.h>

#include "backends/debug_probe/probe_listing.h"

namespace dp = qv::backends::debug_probe;
using qv::platform::UsbDeviceRecord;

namespace {

// The missing serial default and an empty string are different inputs: nullopt stands for a device
// that reports none, while "" is a value the listing has to turn into nullopt itself.
UsbDeviceRecord device(std::uint16_t vid, std::uint16_t pid, std::optional<std::string> product,
                       std::optional<std::string> serial = std::nullopt) {
    UsbDeviceRecord record;
    record.vid = vid;
    record.pid = pid;
    record.product = std::move(product);
    record.serial_number = std::move(serial);
    return record;
}

}  // namespace

TEST(DebugProbeListing, RecognisesEachProbeKindAndLeavesOtherDevicesOut) {
    struct Case {
        UsbDeviceRecord usb;
        std::optional<std::string> identifier;  // nullopt: not a debug probe
        // Compared only for rows with an identifier, so the refused rows leave it empty.
        std::string interface_config;
    };
    // Accepted rows sit beside near misses, because the IDs alone cannot decide. 0x2E8A:0x000C and
    // 0x0403:0x6010 each appear once as a probe and once as an ordinary device, with only the
    // product string differing.
    const Case cases[] = {
        {device(0x0483, 0x374B, "STM32 STLink", "066DFF"), "STM32 STLink", "interface/stlink.cfg"},
        {device(0x0483, 0x3748, std::nullopt), "ST-Link/V2", "interface/stlink.cfg"},
        {device(0x0483, 0x5740, "STM32 Virtual ComPort"), std::nullopt, ""},
        {device(0x1366, 0x0105, "J-Link", "000260"), "J-Link", "interface/jlink.cfg"},
        {device(0x1366, 0x1015, std::nullopt), "J-Link", "interface/jlink.cfg"},
        // Any vendor's CMSIS-DAP says so in its product string.
        {device(0x2E8A, 0x000C, "Debugprobe on Pico (CMSIS-DAP)"), "Debugprobe on Pico (CMSIS-DAP)",
         "interface/cmsis-dap.cfg"},
        {device(0x2E8A, 0x000C, "Pico"), std::nullopt, ""},
        {device(0x15BA, 0x002B, "Olimex OpenOCD JTAG ARM-USB-OCD-H"), "Olimex OpenOCD JTAG ARM-USB-OCD-H",
         "interface/ftdi/olimex-arm-usb-ocd-h.cfg"},
        {device(0x0403, 0x6010, "Tigard V1.1"), "Tigard V1.1", "interface/ftdi/tigard.cfg"},
        // The boundary-scan cable is an FT2232H too, and is not a debug probe.
        {device(0x0403, 0x6010, "Dual RS232-HS"), std::nullopt, ""},
        {device(0x09FB, 0x6010, "DE-SoC"), std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Each row is listed alone, so a wrong match cannot be hidden by another device's entry.
        const auto probes = dp::probes_among({c.usb});
        SCOPED_TRACE(c.usb.product.value_or("(no product)"));
        // Refused rows must leave the loop here, since probes[0] does not exist for them.
        if (!c.identifier) {
            EXPECT_TRUE(probes.empty());
            continue;
        }
        // ASSERT, not EXPECT: the lines below index the vector, which is undefined when it is
        // empty.
        ASSERT_EQ(probes.size(), 1u);
        // Without a product string the name has to come from the IDs: 0x0483:0x3748 becomes
        // "ST-Link/V2" and 0x1366:0x1015 becomes "J-Link".
        EXPECT_EQ(probes[0].identifier, *c.identifier);
        EXPECT_EQ(probes[0].vendor_id, c.usb.vid);
        EXPECT_EQ(probes[0].product_id, c.usb.pid);
        EXPECT_EQ(probes[0].serial_number, c.usb.serial_number);
        EXPECT_EQ(probes[0].interface_config, c.interface_config);
    }
}

TEST(DebugProbeListing, KeepsTheDeviceOrderAndDropsAnEmptySerial) {
    // The refused device stands between two probes, so entry 1 of the result is the third input.
    const auto probes = dp::probes_among({device(0x1366, 0x0105, "J-Link", ""), device(0x0403, 0x6010, "Dual RS232-HS"),
                                          device(0x0483, 0x374B, "STM32 STLink", "A1")});
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0].identifier, "J-Link");
    EXPECT_EQ(probes[0].serial_number, std::nullopt);
    EXPECT_EQ(probes[1].serial_number, "A1");
}

TEST(DebugProbeListing, LabelAddsTheSerialAfterAMiddleDot) {
    // Positional initialisation: swapping fields in DebugProbeEntry, such as the two numeric IDs,
    // could still compile here and change the meaning.
    dp::DebugProbeEntry entry{"STM32 STLink", std::nullopt, 0x0483, 0x374B, "interface/stlink.cfg"};
    EXPECT_EQ(dp::probe_label(entry), "STM32 STLink");
    entry.serial_number = "066DFF495057717867";
    EXPECT_EQ(dp::probe_label(entry), "STM32 STLink \u00B7 066DFF495057717867");
}
