// The CPU package page's rules: the release switch and the other gates of its steps and
// controls, its message colours, the detection block read from the trace and the chain, the
// profile summary, the trace rows' texts, and the package waveform's listing and strips.
#include "app/cpu/cpu_waveform_strips.h"
#include "app/view/cpu_jtag_trace_view.h"
#include "app/view/cpu_package_panel.h"
#include "app/view/cpu_package_waveform.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

using cpu_models::CpuIdcodeRuleKind;
using D = CpuJtagDirection;
using R = CpuJtagResult;
using S = CpuJtagStage;

// The two IDCODEs of the test chain, in the order in which the composite profile lists them.
constexpr std::uint32_t kHps = 0x4BA00477;
constexpr std::uint32_t kFpga = 0x02D120DD;

// Builds a profile whose first ID record is kHps and every further one kFpga, each with a full
// mask so that all 32 bits must match. One port name is in lower case to exercise the name filter.
cpu_models::CpuProfile profile(CpuIdcodeRuleKind kind, std::size_t records) {
    cpu_models::CpuProfile p;
    p.id_rule.kind = kind;
    for (std::size_t i = 0; i < records; ++i) p.id_rule.entries.push_back({i == 0 ? kHps : kFpga, 0xFFFFFFFF});
    p.source_file_name = "soc.bsd";
    p.entity_name = "SOC";
    p.ir_len = 14;
    p.bsr_len = 600;
    p.port_bits = 900;
    p.observable_io = {{"GPIO_A", 0}, {"gpio_b", 3}, {"UART_TX", 6}};
    return p;
}

// Everything a Start of the composite CPU waveform needs, with the switch as given.
struct Ready {
    // Two records and two matching IDs in the same order: the pairing that Start requires.
    cpu_models::CpuProfile composite = profile(CpuIdcodeRuleKind::Composite, 2);
    std::vector<std::uint32_t> ids{kHps, kFpga};
    std::deque<CpuJtagEvent> events;
    // The result points at this object's profile and events, so the object must outlive it and
    // stay in place. In return, a later change to the profile shows through inputs already made.
    CpuPanelInputs inputs(bool release) {
        CpuPanelInputs in;
        in.release_enabled = release;
        in.profile = &composite;
        in.observed_idcodes = ids;
        in.adapter_connected = true;
        in.single_tap_paired = true;
        in.events = &events;
        return in;
    }
};

TEST(CpuPackagePanel, ReleaseSwitchOffDisablesEveryHardwareStep) {
    Ready ready;
    // Everything else is ready in both rounds, so the switch alone decides each hardware step.
    for (bool release : {false, true}) {
        SCOPED_TRACE(release ? "switch on" : "switch off");
        const CpuPanelInputs in = ready.inputs(release);
        EXPECT_EQ(read_id_step(in).enabled, release);
        EXPECT_EQ(import_bsdl_step(in).enabled, release);
        EXPECT_EQ(verify_topology_step(in).enabled, release);
        EXPECT_EQ(snapshot_step(in).enabled, release);
        EXPECT_EQ(start_waveform_enabled(in), release);
        // Not hardware: the same either way.
        EXPECT_TRUE(clear_local_data_enabled(in));
        EXPECT_TRUE(clear_waveform_enabled(in));
        // Stop stays off in both rounds because no capture is running, whatever the switch says.
        EXPECT_FALSE(stop_waveform_enabled(in));
    }
}

TEST(CpuPackagePanel, StartNeedsEveryConditionWithTheSwitchOn) {
    struct Case {
        const char* what;
        // Each change gets both objects, since some conditions live in the profile or the ID list
        // and others in the inputs. The lambdas capture nothing, which lets them convert to plain
        // function pointers.
        void (*change)(Ready&, CpuPanelInputs&);
    } cases[] = {
        {"a single-TAP profile", [](Ready& r, CpuPanelInputs& in) { r.composite.id_rule.kind = CpuIdcodeRuleKind::SingleTap; (void)in; }},
        {"no ID read", [](Ready&, CpuPanelInputs& in) { in.observed_idcodes = {}; }},
        {"IDs of another chain", [](Ready& r, CpuPanelInputs& in) { r.ids = {kHps, 1}; in.observed_idcodes = r.ids; }},
        {"no adapter", [](Ready&, CpuPanelInputs& in) { in.adapter_connected = false; }},
        {"a capture runs", [](Ready&, CpuPanelInputs& in) { in.capture_running = true; }},
        {"a scan session is open", [](Ready&, CpuPanelInputs& in) { in.scan_session_active = true; }},
        {"a chain read runs", [](Ready&, CpuPanelInputs& in) { in.chain_scan_running = true; }},
        {"a BSDL selection runs", [](Ready&, CpuPanelInputs& in) { in.bsdl_selection_running = true; }},
        {"straps not confirmed", [](Ready& r, CpuPanelInputs&) { r.composite.has_compliance_patterns = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ready ready;
        CpuPanelInputs in = ready.inputs(true);
        // Start must be allowed before the change, or the refusal below could have another cause
        // than the one under test.
        ASSERT_TRUE(start_waveform_enabled(in));
        c.change(ready, in);
        EXPECT_FALSE(start_waveform_enabled(in));
    }
    Ready ready;
    // Compliance patterns in the profile add one more condition, the user's confirmation. With it
    // given, Start is allowed again; a profile without patterns needs none.
    ready.composite.has_compliance_patterns = true;
    CpuPanelInputs in = ready.inputs(true);
    in.compliance_confirmed = true;
    EXPECT_TRUE(start_waveform_enabled(in));
}

TEST(CpuPackagePanel, RunningOperationsAndClearGates) {
    Ready ready;
    CpuPanelInputs in = ready.inputs(true);
    // With both flags set, the first step's label turns into a progress text, and clearing local
    // data is blocked while the operation is still running.
    in.validation_running = true;
    in.id_discovery_running = true;
    EXPECT_FALSE(read_id_step(in).enabled);
    EXPECT_EQ(read_id_step(in).label, "1. Reading CPU ID...");
    EXPECT_FALSE(import_bsdl_step(in).enabled);
    EXPECT_FALSE(clear_local_data_enabled(in));
    // A running operation takes precedence over the yellow that a profile without a snapshot would
    // give.
    EXPECT_EQ(step_message_colour(in), CPU_LIGHT_BLUE);

    // Default inputs hold nothing to clear. A single IDCODE, or an imported waveform with no
    // profile at all, is then enough to enable clearing the waveform.
    CpuPanelInputs empty;
    EXPECT_FALSE(clear_waveform_enabled(empty));
    EXPECT_FALSE(clear_local_data_enabled(empty));
    const std::vector<std::uint32_t> ids{kHps};
    empty.observed_idcodes = ids;
    EXPECT_TRUE(clear_waveform_enabled(empty));
    CpuPanelInputs imported;
    imported.imported_waveform_present = true;
    EXPECT_TRUE(clear_waveform_enabled(imported));
}

TEST(CpuPackagePanel, MessageLineColours) {
    Ready ready;
    // The switch is off here and the colours still follow the profile and snapshot: yellow with a
    // profile alone, green once the snapshot has rows, gray with neither.
    CpuPanelInputs in = ready.inputs(false);
    EXPECT_EQ(step_message_colour(in), CPU_YELLOW);  // a profile, no snapshot
    in.snapshot_has_rows = true;
    EXPECT_EQ(step_message_colour(in), CPU_LIGHT_GREEN);
    EXPECT_EQ(step_message_colour(CpuPanelInputs{}), CPU_GRAY);

    // The rows go down in priority: an error hides a running capture, which hides samples already
    // held. Gray is left when none of the three applies.
    struct Case {
        bool error, running, samples;
        Rgba colour;
    } cases[] = {{true, true, true, CPU_LIGHT_RED}, {false, true, true, CPU_LIGHT_BLUE},
                 {false, false, true, CPU_LIGHT_GREEN}, {false, false, false, CPU_GRAY}};
    for (const Case& c : cases) {
        CpuPanelInputs w;
        w.waveform_status_is_error = c.error;
        w.waveform_running = c.running;
        w.waveform_has_samples = c.samples;
        EXPECT_EQ(waveform_status_colour(w), c.colour);
    }
}

// Returns the value of the first row with this label. A missing row gives a text naming the label,
// so the comparison fails with a readable message.
std::string row_value(const std::vector<LabelledValue>& rows, std::string_view label) {
    for (const auto& row : rows) {
        if (row.label == label) return row.value;
    }
    return "<no row " + std::string(label) + ">";
}

TEST(CpuPackagePanel, DetectionRowsReadTheTraceOnlyWhileATaskRuns) {
    // The response and the preflight are judged apart, so a failed ID match can change the second
    // while the first still says Reading. Among preflight outcomes, a failed SAMPLE comes before
    // another failed stage, and that before a passed pre-check.
    struct Case {
        const char* what;
        std::deque<CpuJtagEvent> events;
        bool running;
        std::string response, preflight;
    } cases[] = {
        {"nothing yet, a task reading", {}, true, "Reading", "Not confirmed"},
        {"nothing and idle", {}, false, "Not read yet", "Not confirmed"},
        {"ID read failed", {{32, 0, D::Rx, R::Failed, S::Idcode}}, true, "IDCODE read failed / no usable response", "Not confirmed"},
        {"no standard IDCODE", {{32, 0, D::Rx, R::Passed, S::Idcode}, {std::nullopt, 0, D::Check, R::Active, S::IdMatch}}, true,
         "TDO responds physically; no standard IDCODE shown", "Not confirmed"},
        {"a failing stage wins over a passed pre-check",
         {{std::nullopt, 0, D::Check, R::Failed, S::IdMatch}, {std::nullopt, 0, D::Check, R::Passed, S::CaptureIr}}, true, "Reading",
         "ID match failed; SAMPLE stays locked"},
        {"a failed SAMPLE wins over both",
         {{std::nullopt, 0, D::Check, R::Failed, S::IdMatch}, {std::nullopt, 0, D::Check, R::Passed, S::CaptureIr},
          {std::nullopt, 0, D::Rx, R::Failed, S::Sample}},
         true, "Reading", "SAMPLE unlocked, but the first transfer failed"},
        {"pre-check passed", {{std::nullopt, 0, D::Check, R::Passed, S::CaptureIr}}, true, "Reading",
         "Read-only pre-check passed; ID / TAP / IR / Capture-IR all passed"},
        {"the same trace while idle counts for nothing", {{std::nullopt, 0, D::Check, R::Passed, S::CaptureIr}}, false, "Not read yet",
         "Not confirmed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CpuPanelInputs in;
        in.validation_running = c.running;
        in.events = &c.events;
        // The trace is first reduced to a summary, and the rows are built from that. When no task
        // runs the summary counts no event, which is why the last case shows the idle texts for a
        // trace that passed.
        const auto rows = detection_rows(in, attempt_summary(c.events, c.running), false);
        EXPECT_EQ(row_value(rows, "JTAG response"), c.response);
        EXPECT_EQ(row_value(rows, "Scan preflight"), c.preflight);
        EXPECT_EQ(row_value(rows, "CPU I/O BSDL"), "Not loaded");
        // No case sets an adapter, so this row must not change with the trace.
        EXPECT_EQ(row_value(rows, "Adapter / TCK"), "Not connected");
    }
}

TEST(CpuPackagePanel, DetectionRowsOfTheDe1ChainAndOfIdsRead) {
    // The two-device chain alone selects the board-specific texts: no profile is loaded, no IDs
    // are passed and the trace is empty.
    backends::ChainScanReport de1;
    de1.devices = {{"4BA00477", "HPS", 1, true}, {"02D120DD", "FPGA", 2, false}};
    de1.capture_target = 1;
    const std::deque<CpuJtagEvent> none;
    CpuPanelInputs in;
    in.chain = &de1;
    in.events = &none;
    // The clock is given without a connected adapter, so the row says Disconnected and still
    // reports the rate of the attempt, in MHz with three decimals and in plain Hz.
    in.cpu_tck_hz = 6'000'000;
    auto rows = detection_rows(in, {}, false);
    EXPECT_EQ(row_value(rows, "Adapter / TCK"), "Disconnected; this attempt 6.000 MHz (6000000 Hz)");
    EXPECT_EQ(row_value(rows, "Engineering target"), "DE1-SoC / DE-SoC ARM HPS engineering validation target");
    EXPECT_EQ(row_value(rows, "CPU I/O BSDL"), "The official HPS BSDL has only IDCODE/BYPASS; no readable I/O boundary cells");
    EXPECT_EQ(row_value(rows, "JTAG response"), "Both TAPs respond; HPS 0x4BA00477 / FPGA 0x02D120DD");
    EXPECT_EQ(row_value(rows, "Scan preflight"),
              "ARM base validation passed; both TAP IDs and roles confirmed, HPS SAMPLE/EXTEST stay locked");
    EXPECT_EQ(row_value(rows, "IR / HPS policy"), "Official BSDL metadata: HPS IR 4 + FPGA IR 10; HPS allows only IDCODE/BYPASS");

    // The two records of a single-TAP profile are alternatives, so one TAP is expected although
    // three IDCODEs were read.
    const cpu_models::CpuProfile single = profile(CpuIdcodeRuleKind::SingleTap, 2);
    const std::vector<std::uint32_t> ids{kHps, kFpga, 1};
    CpuPanelInputs read;
    read.profile = &single;
    read.observed_idcodes = ids;
    read.adapter_connected = true;
    read.events = &none;
    rows = detection_rows(read, {}, false);
    EXPECT_EQ(row_value(rows, "Adapter / TCK"), "Connected; actual TCK not reported yet");
    EXPECT_EQ(row_value(rows, "CPU I/O BSDL"), "soc.bsd / SOC / expected 1 TAP / IR 14 / BSR 600 bits");
    EXPECT_EQ(row_value(rows, "JTAG response"), "Chain responds; read 3 IDCODE(s)");
    // IDs alone do not pass the preflight: with no passed stage in the trace, the row only
    // confirms that the chain answers.
    EXPECT_EQ(row_value(rows, "Scan preflight"), "Chain responds; the full ID / TAP / IR safety pre-check has not passed");
    EXPECT_EQ(row_value(rows, "TAP 1 (TDO order)"), "0x4BA00477");
    // TAP rows count from 1 and pad the IDCODE to eight hex digits, so the third value, 1, shows
    // all its leading zeros.
    EXPECT_EQ(row_value(rows, "TAP 3 (TDO order)"), "0x00000001");
}

TEST(CpuPackagePanel, ProfileSummaryRows) {
    const std::vector<std::uint32_t> ids{kHps, kFpga};
    // Both cases have two records. For a single TAP they are alternatives, giving 1 expected TAP
    // of 2 records; for a composite each stands for a TAP, giving 2 of 2. The label of the record
    // rows changes to match.
    struct Case {
        CpuIdcodeRuleKind kind;
        const char* layout;
        const char* counts;
        const char* record_label;
    } cases[] = {
        {CpuIdcodeRuleKind::SingleTap, "Single TAP / alternatives", "1 / 2", "Accepted IDCODE 02"},
        {CpuIdcodeRuleKind::Composite, "Composite ID records / hardware order unverified", "2 / 2", "BSDL ID record 02"},
    };
    for (const Case& c : cases) {
        cpu_models::CpuProfile p = profile(c.kind, 2);
        // An empty file name must give the placeholder instead of a blank value.
        p.source_file_name.clear();
        const auto rows = profile_summary_rows(p, ids, false);
        EXPECT_EQ(row_value(rows, "BSDL file"), "(unnamed local BSDL)");
        EXPECT_EQ(row_value(rows, "IR / BSR"), "14 / 600 bits");
        EXPECT_EQ(row_value(rows, "Declared port bits (all roles)"), "900");
        EXPECT_EQ(row_value(rows, "ID layout"), c.layout);
        EXPECT_EQ(row_value(rows, "Expected TAP count / BSDL ID records"), c.counts);
        EXPECT_EQ(row_value(rows, c.record_label), "02D120DD / FFFFFFFF");
        EXPECT_EQ(row_value(rows, "Observed IDCODE 2 (TDO order)"), "02D120DD");
    }
}

TEST(CpuJtagTraceView, CellsAndOperationTexts) {
    // The argument is in microseconds and is shown as milliseconds with three decimals,
    // right-aligned in nine characters after the plus sign: 1234 becomes 1.234.
    EXPECT_EQ(event_time_text(1234), "+    1.234 ms");
    EXPECT_EQ(event_time_text(0), "+    0.000 ms");
    EXPECT_EQ(event_bits_text(std::nullopt), "\u2014");
    EXPECT_EQ(event_bits_text(32), "32");
    EXPECT_EQ(trace_count_text(128), "128 / 128 events");

    const std::deque<CpuJtagEvent> ring;
    // Nothing known: no profile, no IDs, no adapter, no clock and no frames. It brings out the
    // "not loaded" and "unknown" wordings.
    const TraceFrameValues bare = trace_frame_values(nullptr, {}, std::nullopt, std::nullopt, 0);
    const cpu_models::CpuProfile composite = profile(CpuIdcodeRuleKind::Composite, 2);
    // Three alternative records, yet the texts below must speak of one TAP.
    const cpu_models::CpuProfile single = profile(CpuIdcodeRuleKind::SingleTap, 3);
    const std::vector<std::uint32_t> ids{kHps};
    // One IDCODE is read against two records, so a failed ID match lists a single actual value
    // beside both expected ones.
    const TraceFrameValues paired = trace_frame_values(&composite, ids, backends::AdapterKind::UsbBlaster, 6'000'000, 5);
    const TraceFrameValues single_values = trace_frame_values(&single, {}, std::nullopt, std::nullopt, 0);
    struct Case {
        CpuJtagEvent event;
        const TraceFrameValues* values;
        const char* text;
    } cases[] = {
        {{std::nullopt, 0, D::State, R::Started, S::Session}, &bare,
         "begin read-only JTAG attempt; BSDL=not loaded; entity=not loaded; adapter=not connected; TCK=unknown"},
        {{std::nullopt, 0, D::State, R::Started, S::Session}, &paired,
         "begin read-only JTAG attempt; BSDL=soc.bsd; entity=SOC; adapter=USB-Blaster; TCK=6.000 MHz (6000000 Hz)"},
        {{std::nullopt, 0, D::Tx, R::Stopped, S::Session}, &bare, "end JTAG attempt: stopped"},
        {{std::nullopt, 0, D::State, R::Passed, S::AdapterSetup}, &bare, "adapter=FTDI MPSSE / actual TCK=unknown"},
        {{std::nullopt, 0, D::Check, R::Passed, S::Sample}, &bare, "SAMPLE stream; frames=0, BSR=0 bits/frame, observable I/O=0"},
        {{std::nullopt, 0, D::Check, R::Passed, S::Sample}, &paired, "SAMPLE stream; frames=5, BSR=600 bits/frame, observable I/O=3"},
        {{std::nullopt, 0, D::Check, R::Failed, S::IdMatch}, &paired,
         "actual: TAP1=0x4BA00477; expected value/mask: REC1=0x4BA00477/0xFFFFFFFF, REC2=0x02D120DD/0xFFFFFFFF"},
        {{std::nullopt, 0, D::Tx, R::Started, S::TapTopology}, &paired, "Shift-IR BYPASS marker probe; expected TAP count=2"},
        {{std::nullopt, 0, D::Check, R::Passed, S::TapTopology}, &single_values,
         "measured TAP count=1; physical route match; IDCODE unavailable"},
        {{std::nullopt, 0, D::Check, R::Passed, S::CaptureIr}, &single_values, "Capture-IR length/pattern gate for 1 TAP(s), aggregate IR=14"},
        {{std::nullopt, 0, D::Check, R::Failed, S::IrLength}, &paired, "expected aggregate IR=14 bits; marker probe did not match"},
        {{32, 0, D::Rx, R::Passed, S::Idcode}, &bare, "TDO IDCODE stream; decoded TDO order: none"},
    };
    // The events hold no text of their own: each line is worked out from the event's stage and
    // result and the current values. The ring is empty here, so an IDCODE stream without IDs reads
    // "none".
    for (const Case& c : cases) EXPECT_EQ(operation_text(c.event, *c.values, ring), c.text);

    // No IDCODE read and the newest ID match step is active: the TDO showed no standard record.
    const std::deque<CpuJtagEvent> mixed{{std::nullopt, 0, D::Check, R::Active, S::IdMatch},
                                         {std::nullopt, 0, D::Check, R::Passed, S::Session}};
    EXPECT_EQ(operation_text({32, 0, D::Rx, R::Passed, S::Idcode}, bare, mixed),
              "TDO stream has mixed physical activity; no standard IDCODE record was exposed");
    // Once an IDCODE has been read, it is shown even though the ring still holds the active ID
    // match step.
    EXPECT_EQ(operation_text({32, 0, D::Rx, R::Passed, S::Idcode}, paired, mixed), "TDO IDCODE stream; decoded TDO order: TAP1=0x4BA00477");
}

// Makes an empty store with room for the given number of samples. Every per-signal list must have
// one entry for each signal and every per-sample list one for each ring slot, since they are
// indexed alike.
CpuCaptureStore store_of(std::size_t signals, std::size_t capacity) {
    CpuCaptureStore store;
    store.signal_cells.resize(signals);
    // One bit for each signal, rounded up to whole bytes: 101 signals take 13 bytes a row.
    store.row_bytes = (signals + 7) / 8;
    store.ring_capacity = capacity;
    store.sample_bits.assign(store.row_bytes * capacity, 0);
    store.host_us.assign(capacity, 0);
    store.scan_numbers.assign(capacity, 0);
    store.transitions.assign(signals, 0);
    // State 2 is neither low nor high, so the Now cell shows a dash until a level is set.
    store.lane_state.assign(signals, 2);
    return store;
}

// Appends one sample of signal 0's level to the ring.
void add_sample(CpuCaptureStore& store, bool high) {
    // Until the ring is full, the next free slot is the number retained; after that, the head
    // marks the oldest sample, which is overwritten. The slot must be worked out before either
    // counter moves.
    const std::size_t slot = store.retained < store.ring_capacity ? store.retained : store.ring_head;
    // Writes the whole first byte of the row, so signals 1 to 7 become low in this sample.
    store.sample_bits[slot * store.row_bytes] = high ? 1 : 0;
    if (store.retained < store.ring_capacity) ++store.retained;
    else store.ring_head = (store.ring_head + 1) % store.ring_capacity;
    // Counts overwritten samples too, so it keeps growing after the number retained has stopped at
    // the capacity.
    ++store.received;
}

TEST(CpuPackageWaveform, DisplayAndListing) {
    const cpu_models::CpuProfile composite = profile(CpuIdcodeRuleKind::Composite, 2);
    const cpu_models::CpuProfile single = profile(CpuIdcodeRuleKind::SingleTap, 1);
    // The choices are tried in order: an imported waveform wins even over a single-TAP profile,
    // then come no profile, a single TAP and no data. The activity view needs a composite profile
    // and data.
    EXPECT_EQ(cpu_waveform_display(false, nullptr, true), CpuWaveformDisplay::NoProfile);
    EXPECT_EQ(cpu_waveform_display(false, &single, true), CpuWaveformDisplay::SingleTap);
    EXPECT_EQ(cpu_waveform_display(true, &single, true), CpuWaveformDisplay::Imported);
    EXPECT_EQ(cpu_waveform_display(false, &composite, false), CpuWaveformDisplay::NoData);
    EXPECT_EQ(cpu_waveform_display(false, &composite, true), CpuWaveformDisplay::Activity);

    // 100 toggling signals: the 64 busiest, ties by index.
    std::vector<cpu_models::CpuObservableIo> io;
    CpuCaptureStore store = store_of(101, 4);
    for (std::uint32_t i = 0; i < 101; ++i) {
        io.push_back({"IO" + std::to_string(i), i});
        // Gives neighbours equal counts: 98 and 99 both get 50, the highest, so the lower index
        // must come first. Signal 100 never toggles.
        store.transitions[i] = i == 100 ? 0 : 1 + i / 2;
    }
    SignalListing listing = list_cpu_signals(io, &store, "");
    ASSERT_EQ(listing.rows.size(), 64u);
    EXPECT_EQ(listing.rows[0].index, 98u);
    EXPECT_EQ(listing.rows[1].index, 99u);
    EXPECT_EQ(showing_text(listing, io.size(), false), "Showing 64 / 101 observable I/O (sorted by toggles in this session)");

    // A filter lists every match in profile order, silent signals too.
    listing = list_cpu_signals(composite.observable_io, nullptr, "  gpio\t");
    // The filter is trimmed and ignores case, so both GPIO names match and UART_TX does not. It
    // works without a store.
    ASSERT_EQ(listing.rows.size(), 2u);
    EXPECT_EQ(listing.rows[0].name, "GPIO_A");
    EXPECT_EQ(listing.rows[1].name, "gpio_b");
    EXPECT_EQ(showing_text(listing, 3, false), "Showing 2 / 3 observable I/O (name filter)");

    EXPECT_EQ(now_cell(store, 0).text, "\u2014");
    store.lane_state[0] = 1;
    EXPECT_EQ(now_cell(store, 0).colour, CPU_LIGHT_GREEN);
    // An index past the last signal gives a dash instead of reading outside the list.
    EXPECT_EQ(now_cell(store, 500).text, "\u2014");
}

TEST(CpuPackageWaveform, StripColumnsAndRing) {
    CpuCaptureStore store = store_of(1, 4);
    EXPECT_TRUE(compute_activity_strip(store, 0, 100).empty());  // nothing retained
    EXPECT_TRUE(compute_activity_strip(store, 1, 100).empty());  // beyond the signals
    // Six samples go into four slots. The fifth and sixth overwrite slots 0 and 1 and leave the
    // head at 2, so reading starts at slot 2 and wraps. At a width of 100, each of the four
    // samples still gets only one column.
    for (bool high : {false, true, true, false, true, false}) add_sample(store, high);
    // Full ring: oldest first from the head, so the retained levels are 1 0 1 0.
    EXPECT_EQ(compute_activity_strip(store, 0, 100),
              (std::vector<std::uint8_t>{STRIP_FIRST_HIGH | STRIP_LAST_HIGH | STRIP_SAW_HIGH, STRIP_SAW_LOW,
                                         STRIP_FIRST_HIGH | STRIP_LAST_HIGH | STRIP_SAW_HIGH, STRIP_SAW_LOW}));
    // Two pixels: each column saw both levels, from high to low.
    const std::uint8_t both = STRIP_FIRST_HIGH | STRIP_SAW_LOW | STRIP_SAW_HIGH;
    // Each column covers two samples, 1 then 0. It starts high and ends low, so the flag for a
    // high last level must be absent.
    EXPECT_EQ(compute_activity_strip(store, 0, 2), (std::vector<std::uint8_t>{both, both}));
    // A buffer shorter than the ring ends the strip where the data ends.
    store.sample_bits.resize(3);
    // Three bytes leave slots 0 to 2. Reading starts at slot 2 and the next one, slot 3, is gone,
    // so one column remains and the strip does not skip on to slot 0.
    EXPECT_EQ(compute_activity_strip(store, 0, 100).size(), 1u);
}

TEST(CpuPackageWaveform, StripCacheRebuildsAtMostEvery100Ms) {
    CpuCaptureStore store = store_of(40, 8);
    add_sample(store, true);
    CpuStripCache cache;
    const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    // The address is kept to tell a reused entry from a rebuilt one. Times are passed in, so the
    // test never has to wait.
    const auto* first = &cached_activity_strip(cache, store, 0, 50, t0);
    EXPECT_EQ(cache.entries.size(), 1u);
    add_sample(store, false);
    // New data within 100 ms: the cached strip is kept.
    EXPECT_EQ(&cached_activity_strip(cache, store, 0, 50, t0 + std::chrono::milliseconds(50)), first);
    // Still one column: the second sample is in the store but not yet in the cached strip.
    EXPECT_EQ(cache.entries.front().columns.size(), 1u);
    // After the deadline the whole cache is rebuilt.
    EXPECT_EQ(cached_activity_strip(cache, store, 0, 50, t0 + std::chrono::milliseconds(150)).size(), 2u);
    // The rebuilt strip takes the place of the old one and is not added beside it.
    EXPECT_EQ(cache.entries.size(), 1u);
    // Unchanged data is never recomputed; a new width is a new entry, the 33rd evicts the oldest.
    for (std::uint32_t width = 1; width <= 32; ++width) cached_activity_strip(cache, store, 0, 50 + width, t0 + std::chrono::hours(1));
    // Widths 51 to 82 add 32 entries to the one for 50, which makes 33, so the oldest is dropped.
    // No sample arrived since the rebuild, so the hour that passed does not empty the cache.
    EXPECT_EQ(cache.entries.size(), 32u);
    EXPECT_EQ(cache.entries.front().width, 51u);
}

}  // namespace
}  // namespace qv::app::view
