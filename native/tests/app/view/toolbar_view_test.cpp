// The top toolbar's and the Cable and device popup's decisions: the primary button through
// its states, the Resolution readout and the adapter and device texts.
#include "app/view/cable_device_panel.h"
#include "app/view/top_toolbar.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

TEST(PrimaryButton, WalksConnectCheckingStopStartAndIsHeldByChecksCpuJobsAndFileJobs) {
    struct Case {
        PrimaryButtonInputs in;
        std::string_view label;
        bool enabled;
        std::string_view tooltip;
    };
    constexpr std::string_view CONNECT_TIP = "Connect or disconnect the selected adapter";
    constexpr std::string_view SCAN_TIP = "Start or stop sampling the boundary-scan pins (SAMPLE only)";
    // Inputs run: ID check, connected, scanning, CPU-package job, file job; the last is false
    // where left out. A running check sets the label before anything else, but the tooltip still
    // follows the connected input, which is why "Checking ID..." appears with both tips.
    const Case cases[] = {
        {{false, false, false, false}, "Connect", true, CONNECT_TIP},
        {{true, true, false, false}, "Checking ID...", false, SCAN_TIP},
        {{true, false, false, false}, "Checking ID...", false, CONNECT_TIP},  // a check from the device manager
        {{false, true, true, false}, "Stop Scan", true, SCAN_TIP},
        {{false, true, false, false}, "Start Scan", true, SCAN_TIP},
        {{false, true, false, true}, "Start Scan", false, SCAN_TIP},  // a CPU-package job holds the adapter
        {{false, false, false, true}, "Connect", false, CONNECT_TIP},
        // A recording being saved or loaded: no capture starts, but a running one can stop.
        {{false, true, false, false, true}, "Start Scan", false, "Wait for the current JTAG or waveform file operation to finish."},
        {{false, true, true, false, true}, "Stop Scan", true, SCAN_TIP},
    };
    for (const auto& c : cases) {
        const ButtonFace face = primary_button(c.in);
        EXPECT_EQ(face, (ButtonFace{c.label, c.enabled, c.tooltip})) << c.label;
    }
    // Runs through stages 0 to 6, so 0, 3 and 4 are also checked to give false.
    for (int stage = 0; stage <= 6; ++stage)
        EXPECT_EQ(primary_button_is_next_step(stage), stage == 1 || stage == 2 || stage == 5 || stage == 6) << stage;
}

std::deque<model::HistorySample> toolbar_samples_at(std::initializer_list<std::uint64_t> times) {
    std::deque<model::HistorySample> samples;
    // The third field is the sample's position, read from the size before the push, and the fourth
    // is its time in microseconds.
    for (auto t : times) samples.push_back({{}, {}, samples.size(), t});
    return samples;
}

TEST(ResolutionReadout, MeasuresTheLatestCaptureOnly) {
    using Segments = std::vector<model::CaptureSegment>;
    // The readout shown when no interval can be measured: fewer than two samples, or no two with
    // different times.
    const std::string DASH = "Resolution \xE2\x80\x94";
    struct Case {
        const char* what;
        std::deque<model::HistorySample> samples;
        Segments segments;
        std::string want;
    };
    std::deque<model::HistorySample> thousands;
    // The average is the time covered over the number of gaps above zero: 0, 0, 500, 500, 1000
    // gives 1000 / 2 = 500, where counting all four gaps would give 250. The unit is chosen before
    // rounding: 4998 / 5 is 999.6, below 1,000, so it stays in us and prints as 1000. With
    // segments only the last one counts; if it holds a single sample the result is a dash, with no
    // fall back to the earlier capture.
    const Case cases[] = {
        {"no samples", {}, {}, DASH},
        {"one sample", toolbar_samples_at({5}), {}, DASH},
        {"equal times only", toolbar_samples_at({7, 7, 7}), {}, DASH},
        {"1 ms apart", toolbar_samples_at({0, 1000, 2000}), {}, "Resolution 1.00 ms"},
        {"1 s apart", toolbar_samples_at({0, 1'000'000}), {}, "Resolution 1.00 s"},
        {"1.5 s apart", toolbar_samples_at({0, 1'500'000}), {}, "Resolution 1.50 s"},
        {"250 us apart", toolbar_samples_at({0, 250, 500}), {}, "Resolution 250 \xC2\xB5s"},
        {"999.6 us stays in us", toolbar_samples_at({0, 999, 1999, 2999, 3998, 4998}), {}, "Resolution 1000 \xC2\xB5s"},
        {"equal pairs are skipped", toolbar_samples_at({0, 0, 500, 500, 1000}), {}, "Resolution 500 \xC2\xB5s"},
        {"an earlier capture is left out", toolbar_samples_at({0, 10, 20, 5000, 7000}), Segments{{0, 20, {}}, {5000, 7000, {}}},
         "Resolution 2.00 ms"},
        {"a new segment with one sample", toolbar_samples_at({0, 10, 20, 5000}), Segments{{0, 20, {}}, {5000, 5000, {}}}, DASH},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolution_readout_text(false, latest_average_interval_us(c.samples, c.segments)), c.want) << c.what;
}

TEST(ResolutionReadout, CountsOnlyTheLast4096Samples) {
    // 1,000 samples 1 s apart, then 4,096 samples 10 us apart: only the fine ones count.
    std::deque<model::HistorySample> samples;
    std::uint64_t t = 0;
    for (int i = 0; i < 1000; ++i, t += 1'000'000) samples.push_back({{}, {}, samples.size(), t});
    // The first of these samples lies 1 s after the last coarse one. The last 4,096 samples hold
    // 4,095 gaps of 10 us; a window one sample longer would take in that 1 s gap and raise the
    // average to about 254 us.
    for (int i = 0; i < 4096; ++i, t += 10) samples.push_back({{}, {}, samples.size(), t});
    const auto average = latest_average_interval_us(samples, {});
    // Stops the test here if there is no average, since the next line dereferences it.
    ASSERT_TRUE(average);
    EXPECT_DOUBLE_EQ(*average, 10.0);
    // Times near the top of the 64-bit range do not overflow the sum.
    const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    // Both gaps are 2^63 - 1 and their total, top - 1, still fits in 64 bits, while adding the
    // times themselves would not.
    EXPECT_DOUBLE_EQ(*latest_average_interval_us(toolbar_samples_at({0, top / 2, top - 1}), {}), static_cast<double>(top - 1) / 2);
}

// Name and USB ids are the same for every adapter built here, whatever its kind, so differences in
// the texts come from the serial number and the kind alone.
backends::AdapterDescriptor adapter(std::optional<std::string> serial, backends::AdapterKind kind = backends::AdapterKind::FtdiMpsse) {
    backends::AdapterDescriptor a;
    a.name = "Dual RS232-HS";
    a.serial_number = std::move(serial);
    a.vid = 0x0403;
    a.pid = 0x6010;
    a.kind = kind;
    return a;
}

TEST(CableAndDevice, AdapterAndDeviceTexts) {
    EXPECT_EQ(cable_adapter_text(false, std::nullopt), "Not connected");
    EXPECT_EQ(cable_adapter_text(false, adapter(std::nullopt)), "Dual RS232-HS");
    EXPECT_EQ(cable_adapter_text(false, adapter("FT1A2B")), "Dual RS232-HS [FT1A2B]");

    // The last argument matters for a demo device: at 0 it reads "No device", above that "Demo
    // device" in place of its own name. The BSDL device keeps its name even at 0.
    EXPECT_EQ(cable_device_text(false, "native-performance-fixture", "Benchmark", 0), "No device");
    EXPECT_EQ(cable_device_text(false, "native-performance-fixture", "Benchmark", 1), "Demo device");
    EXPECT_EQ(cable_device_text(false, "onboarding-demo", "Demo", 12), "Demo device");
    EXPECT_EQ(cable_device_text(false, "bsdl-5csema5", "5CSEMA5F31C6", 0), "5CSEMA5F31C6");

    const std::vector<backends::AdapterDescriptor> list = {adapter("FT1A2B"), adapter(std::nullopt, backends::AdapterKind::XilinxVivado)};
    EXPECT_EQ(adapter_selector_text(list, 0), "Dual RS232-HS [FT1A2B]  0403:6010");
    // The list has two entries, so index 2 is past the end; a stale selection reads the same as
    // none.
    EXPECT_EQ(adapter_selector_text(list, 2), "No USB adapter");
    EXPECT_EQ(adapter_selector_text(list, std::nullopt), "No USB adapter");
    EXPECT_EQ(adapter_entry_text(list[1]), "Dual RS232-HS (AMD/Xilinx via Vivado)");
    auto small_ids = adapter(std::nullopt);
    // The ids print as four upper-case hex digits, padded with zeros: 0x9 becomes 0009 and 0xABC
    // becomes 0ABC.
    small_ids.vid = 0x9;
    small_ids.pid = 0xABC;
    EXPECT_EQ(adapter_selector_text({small_ids}, 0), "Dual RS232-HS  0009:0ABC");
    EXPECT_EQ(usb_scan_log_line(0), "USB scan found 0 supported adapter(s).");
}

TEST(CableAndDevice, KindLabelsAndTheConnectionButton) {
    const std::pair<backends::AdapterKind, std::string_view> kinds[] = {
        {backends::AdapterKind::FtdiMpsse, "FTDI MPSSE"},
        {backends::AdapterKind::UsbBlaster, "USB-Blaster"},
        {backends::AdapterKind::Lattice, "Lattice USB"},
        {backends::AdapterKind::XilinxVivado, "AMD/Xilinx via Vivado"}};
    for (const auto& [kind, label] : kinds) EXPECT_EQ(adapter_kind_label(kind), label);

    constexpr std::string_view WAIT = "Wait for the device ID check to finish";
    constexpr std::string_view TIP = "Connect or disconnect the selected adapter";
    // The first argument alone picks the label. Either of the other two disables the button and
    // swaps the tooltip for the one that says to wait, so the label does not change while a check
    // runs.
    EXPECT_EQ(connection_button(false, false, false), (ButtonFace{"Connect", true, TIP}));
    EXPECT_EQ(connection_button(true, false, false), (ButtonFace{"Disconnect", true, TIP}));
    EXPECT_EQ(connection_button(true, true, false), (ButtonFace{"Disconnect", false, WAIT}));
    EXPECT_EQ(connection_button(false, false, true), (ButtonFace{"Connect", false, WAIT}));
}

}  // namespace
}  // namespace qv::app::view
