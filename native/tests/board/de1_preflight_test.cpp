// The DE1-SoC set-up that board control insists on: the exact two-device chain and the
// USB-Blaster II with a clean cable name.
#include "board/de1_preflight.h"

#include <gtest/gtest.h>

using namespace qv::board;
using qv::backends::AdapterDescriptor;
using qv::backends::AdapterKind;
using qv::backends::ChainDevice;
using qv::backends::ChainScanReport;

namespace {

// Baseline that passes every chain check, so a table case fails only because of its own change.
// The capture target counts from 0 while the devices carry positions from 1: target 1 is the FPGA
// at position 2, and target 0 would be the HPS.
ChainScanReport de1_chain() {
    ChainScanReport report;
    report.devices = {ChainDevice{"4BA00477", "SOCVHPS", 1, true}, ChainDevice{"02D120DD", "5CSEMA5", 2, false}};
    report.capture_target = 1;
    report.cable = "DE-SoC [1-3]";
    return report;
}

// Adapter that passes the adapter checks as it stands. Its port and serial number come back in the
// selection compared at the end of the cable test, so changing them here means changing that
// expectation too.
AdapterDescriptor usb_blaster_ii() {
    AdapterDescriptor adapter;
    adapter.name = "DE-SoC";
    adapter.serial_number = "1-3";
    adapter.vid = 0x09FB;
    adapter.pid = 0x6010;
    adapter.port = 3;
    adapter.kind = AdapterKind::UsbBlaster;
    return adapter;
}

}  // namespace

TEST(De1Preflight, OnlyTheExactHpsThenFpgaChainIsTheDe1) {
    EXPECT_TRUE(is_de1_soc_chain(de1_chain()));
    // Lambdas without captures convert to plain function pointers, which is why a case can hold
    // its edit as a pointer. A new case must therefore work through its parameter alone.
    const struct {
        const char* what;
        void (*change)(ChainScanReport&);
    } cases[] = {
        {"swapped", [](ChainScanReport& r) { std::swap(r.devices[0], r.devices[1]); }},
        {"third device", [](ChainScanReport& r) { r.devices.push_back(ChainDevice{"020F10DD", "EP3C", 3, false}); }},
        {"HPS not marked", [](ChainScanReport& r) { r.devices[0].is_hps = false; }},
        {"FPGA marked HPS", [](ChainScanReport& r) { r.devices[1].is_hps = true; }},
        {"other FPGA", [](ChainScanReport& r) { r.devices[1].idcode = "02D020DD"; }},
        {"no capture target", [](ChainScanReport& r) { r.capture_target.reset(); }},
        {"HPS as target", [](ChainScanReport& r) { r.capture_target = 0; }},
        {"empty", [](ChainScanReport& r) { r.devices.clear(); }},
    };
    for (const auto& c : cases) {
        // A fresh chain for each case keeps the edits from adding up; with a shared one, the swap
        // of the first case would make the later ones fail for the wrong reason.
        auto report = de1_chain();
        c.change(report);
        EXPECT_FALSE(is_de1_soc_chain(report)) << c.what;
    }
}

// The adapter is judged before the cable name. The case with both wrong pins that order, since it
// expects the adapter text.
TEST(De1Preflight, AdapterThenCableNameDecide) {
    const std::string_view wrong_cable = "DE1 control requires the selected USB-Blaster II 09FB:6010.";
    const std::string_view bad_name = "DE1 control requires an exact completed preflight cable name.";
    // The name cases sit on the limits: 257 bytes is one too many, and tab, 7F and C2 85 are
    // control characters, the last being U+0085 written as two UTF-8 bytes.
    const struct {
        const char* what;
        void (*change)(AdapterDescriptor&);
        std::string cable;
        std::string_view refusal;
    } cases[] = {
        {"FTDI cable", [](AdapterDescriptor& a) { a.kind = AdapterKind::FtdiMpsse; }, "DE-SoC [1-3]", wrong_cable},
        {"USB-Blaster I", [](AdapterDescriptor& a) { a.pid = 0x6001; }, "DE-SoC [1-3]", wrong_cable},
        {"wrong adapter before bad name", [](AdapterDescriptor& a) { a.vid = 0x0403; }, "", wrong_cable},
        {"no cable name", [](AdapterDescriptor&) {}, "", bad_name},
        {"257 bytes", [](AdapterDescriptor&) {}, std::string(257, 'c'), bad_name},
        {"tab", [](AdapterDescriptor&) {}, "DE-SoC\t[1-3]", bad_name},
        {"DEL", [](AdapterDescriptor&) {}, "DE-SoC\x7F", bad_name},
        {"C1 control", [](AdapterDescriptor&) {}, "DE-SoC\xC2\x85", bad_name},
    };
    for (const auto& c : cases) {
        auto adapter = usb_blaster_ii();
        c.change(adapter);
        const auto result = de1_preflight_message(adapter, c.cable);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error(), c.refusal) << c.what;
    }

    // 256 bytes is the longest name accepted, and it comes back uncut. The ids 0x09FB and 0x6010
    // are joined as four-digit upper-case hex, giving 09FB:6010.
    const auto selection = de1_preflight_message(usb_blaster_ii(), std::string(256, 'c'));
    ASSERT_TRUE(selection.ok());
    EXPECT_EQ(selection.value(), (De1TransportSelection{std::string(256, 'c'), "DE-SoC", "1-3", "09FB:6010", 3, true}));
    EXPECT_TRUE(de1_preflight_message(usb_blaster_ii(), "DE-SoC \xE6\xB8\xAC").ok());  // other UTF-8 is fine
}
