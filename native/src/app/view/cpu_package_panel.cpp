/*
 * Decides which CPU package buttons act and what the panel's rows and colours say, working only on
 * an input snapshot and the event log. The steps build on each other: reading IDs enables
 * importing a BSDL, and a profile with IDs enables verification, while snapshots and waveforms add
 * conditions of their own. For the rows, the event log is first reduced to an attempt summary,
 * which is then weighed against the IDs, the chain and the profile.
 */
#include "app/view/cpu_package_panel.h"

#include "app/cpu/cpu_pairing.h"
#include "base/integer_text.h"
#include "board/de1_preflight.h"
#include "i18n/translate.h"

#include <cstdio>

namespace qv::app::view {
namespace {

bool composite(const cpu_models::CpuProfile& profile) {
    return profile.id_rule.kind == cpu_models::CpuIdcodeRuleKind::Composite;
}

// A composite rule lists one record per TAP; any other rule lists alternatives for one TAP. Two
// records therefore mean two TAPs or one, depending on the kind.
std::size_t expected_tap_count(const cpu_models::CpuProfile& profile) {
    return composite(profile) ? profile.id_rule.entries.size() : 1;
}

// Pads to at least two digits: 3 gives "03" and 100 stays "100". The buffer holds the 20 digits of
// the largest 64-bit size.
std::string two_digits(std::size_t n) {
    char text[24];
    std::snprintf(text, sizeof text, "%02zu", n);
    return text;
}

// The newest event of `stage`, if any.
const CpuJtagEvent* newest(const std::deque<CpuJtagEvent>& events, CpuJtagStage stage) {
    // Relies on events being appended at the back. The returned pointer refers into the deque, so
    // it must not be kept after that event is removed.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->stage == stage) return &*it;
    }
    return nullptr;
}

// Judges only the latest event of the stage: a Failed followed by a Started no longer counts as
// failed. A stage without events gives false.
bool newest_has(const std::deque<CpuJtagEvent>& events, CpuJtagStage stage, CpuJtagResult result) {
    const CpuJtagEvent* event = newest(events, stage);
    return event && event->result == result;
}

// The shared condition for steps that use the adapter: it must be connected and neither a capture,
// a chain scan nor a CPU operation may be running.
bool hardware_free(const CpuPanelInputs& in) {
    return in.adapter_connected && !in.capture_running && !in.chain_scan_running && !cpu_operation_running(in);
}

}  // namespace

Rgba result_colour(CpuJtagResult result) {
    switch (result) {
        case CpuJtagResult::Started:
        case CpuJtagResult::Active: return CPU_LIGHT_BLUE;
        case CpuJtagResult::Passed: return CPU_LIGHT_GREEN;
        case CpuJtagResult::Failed: return CPU_LIGHT_RED;
        case CpuJtagResult::Stopped: return CPU_GRAY;
    }
    // Reached only by a value without a case above, which then looks neutral.
    return CPU_GRAY;
}

// Choosing a BSDL counts as an operation although it is not a transfer, so the steps that depend
// on the profile stay disabled while it may be about to change.
bool cpu_operation_running(const CpuPanelInputs& in) {
    return in.bsdl_selection_running || in.validation_running || in.waveform_running;
}

// Needs neither a profile nor earlier IDs, because this step supplies the IDs that importing and
// verifying wait for.
StepButton read_id_step(const CpuPanelInputs& in) {
    return {in.id_discovery_running ? "1. Reading CPU ID..." : "1. Read CPU JTAG ID", in.release_enabled && hardware_free(in),
            "No BSDL needed first: resets the TAP and reads the IDCODE of the whole JTAG chain"};
}

// Requires IDs that were already read but not a free adapter, so a BSDL can be imported after
// disconnecting or while another capture runs.
StepButton import_bsdl_step(const CpuPanelInputs& in) {
    return {in.bsdl_selection_running ? "2. Selecting BSDL..." : "2. Import the BSDL for this ID",
            in.release_enabled && !in.observed_idcodes.empty() && !cpu_operation_running(in),
            "Only a local BSDL that matches the IDCODE just read is accepted; a mismatch never replaces the current setting"};
}

// Adds the profile and the observed IDs to the free adapter, since the check compares one with the
// other.
StepButton verify_topology_step(const CpuPanelInputs& in) {
    return {"3. Verify the paired BSDL / JTAG topology",
            in.release_enabled && in.profile && !in.observed_idcodes.empty() && hardware_free(in),
            "Reads the ID again and checks the TAP count and read-only scan conditions against the paired BSDL"};
}

// Asks for the single-TAP pairing, whereas the continuous waveform below is offered for composite
// profiles only.
StepButton snapshot_step(const CpuPanelInputs& in) {
    return {"Capture one I/O snapshot", in.release_enabled && in.profile && in.single_tap_paired && hardware_free(in),
            "Sends only the SAMPLE/SAMPLE-PRELOAD declared in the BSDL; no continuous scan"};
}

// Snapshot rows alone are enough, so leftovers can be cleared when no profile is loaded. A running
// operation blocks it, as it could still be using the data.
bool clear_local_data_enabled(const CpuPanelInputs& in) {
    return !cpu_operation_running(in) && (in.profile || in.snapshot_has_rows);
}

// Each line is a separate veto. The null test on the profile must stay first, because the tests
// after it dereference the profile.
bool start_waveform_enabled(const CpuPanelInputs& in) {
    if (!in.release_enabled || !in.profile || !composite(*in.profile) || in.observed_idcodes.empty()) return false;
    // The match is worked out again from the present IDs, so a profile paired with an earlier
    // chain does not enable the start after a different chain is read.
    if (!profile_matches_chain(in.profile->id_rule, in.observed_idcodes)) return false;
    // Stricter than the shared adapter condition: an active scan session blocks the start even
    // when no capture is running.
    if (!in.adapter_connected || in.capture_running || in.scan_session_active || in.chain_scan_running) return false;
    if (cpu_operation_running(in)) return false;
    // A profile that declares compliance patterns needs the user's confirmation; for one without
    // them the flag is not considered.
    return !in.profile->has_compliance_patterns || in.compliance_confirmed;
}

bool stop_waveform_enabled(const CpuPanelInputs& in) { return in.waveform_running; }

// Unlike clearing the local data, this stays available while a waveform runs, and observed IDs
// alone are enough to enable it.
bool clear_waveform_enabled(const CpuPanelInputs& in) {
    return in.waveform_running || in.waveform_present || in.imported_waveform_present || !in.observed_idcodes.empty();
}

// The order is the priority: an error stays red even if samples arrived before it, and a running
// capture is blue even when it already has samples.
Rgba waveform_status_colour(const CpuPanelInputs& in) {
    if (in.waveform_status_is_error) return CPU_LIGHT_RED;
    if (in.waveform_running) return CPU_LIGHT_BLUE;
    if (in.waveform_has_samples) return CPU_LIGHT_GREEN;
    return CPU_GRAY;
}

// Yellow is what remains when a profile is loaded but nothing runs and no snapshot has been taken.
Rgba step_message_colour(const CpuPanelInputs& in) {
    if (cpu_operation_running(in)) return CPU_LIGHT_BLUE;
    if (in.snapshot_has_rows) return CPU_LIGHT_GREEN;
    if (!in.profile) return CPU_GRAY;
    return CPU_YELLOW;
}

// Reduces the log to the newest outcome of each stage that matters. When no task runs the summary
// stays empty, so old failures in the log do not reach the detection rows.
AttemptSummary attempt_summary(const std::deque<CpuJtagEvent>& events, bool task_running) {
    AttemptSummary summary;
    if (!task_running) return summary;
    if (const CpuJtagEvent* id = newest(events, CpuJtagStage::Idcode)) summary.identification = id->result;
    // Both parts are needed: the read itself passed, yet the ID match went on as Active instead of
    // comparing an ID.
    summary.no_standard_idcode = summary.identification == CpuJtagResult::Passed &&
                                 newest_has(events, CpuJtagStage::IdMatch, CpuJtagResult::Active);
    // The stages are listed in the order of the checks and the loop stops at the first failure. If
    // the newest ID match and Capture-IR events both failed, the ID match is reported as the
    // cause.
    for (CpuJtagStage stage : {CpuJtagStage::IdMatch, CpuJtagStage::TapTopology, CpuJtagStage::IrLength, CpuJtagStage::CaptureIr}) {
        if (newest_has(events, stage, CpuJtagResult::Failed)) {
            summary.failing_precheck = stage;
            break;
        }
    }
    // Kept apart from the pre-checks, since a transfer can fail after all of them passed; both
    // flags may then be set together.
    summary.sample_transfer_failed = newest_has(events, CpuJtagStage::Sample, CpuJtagResult::Failed);
    summary.precheck_passed = newest_has(events, CpuJtagStage::CaptureIr, CpuJtagResult::Passed);
    return summary;
}

// 15,000,000 reads "15.000 MHz (15000000 Hz)": the exact figure stays visible where three decimals
// would round it.
std::string tck_text(std::uint32_t hz) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f MHz (%u Hz)", static_cast<double>(hz) / 1e6, static_cast<unsigned>(hz));
    return text;
}

// Builds seven fixed rows in a fixed order, then one row for each observed ID. Most start with a
// grey "not known" text, and the first matching branch of an if-chain replaces it, so the order of
// the branches decides which evidence wins.
std::vector<LabelledValue> detection_rows(const CpuPanelInputs& in, const AttemptSummary& summary, bool chinese) {
    auto tr = [chinese](std::string_view text) { return std::string(i18n::translate(chinese, text)); };
    // This can be true only with a chain present, which is what lets the response row below read
    // in.chain without testing it again.
    const bool de1 = in.chain && board::is_de1_soc_chain(*in.chain);
    // The actual clock wins; the CPU attempt's own value is used only when no actual one is
    // reported.
    const std::optional<std::uint32_t> tck = in.actual_tck_hz ? in.actual_tck_hz : in.cpu_tck_hz;
    std::vector<LabelledValue> rows;

    LabelledValue adapter{tr("Adapter / TCK"), {}, CPU_GRAY};
    // The comma joins text and colour into one statement, which the unbraced else-if chain needs.
    // Splitting it at the comma without adding braces would break the chain.
    if (in.adapter_connected && tck) adapter.value = i18n::translate_fill(chinese, "Connected / {tck}", {{"tck", tck_text(*tck)}}), adapter.colour = CPU_LIGHT_GREEN;
    else if (in.adapter_connected) adapter.value = tr("Connected; actual TCK not reported yet"), adapter.colour = CPU_LIGHT_GREEN;
    else if (tck) adapter.value = i18n::translate_fill(chinese, "Disconnected; this attempt {tck}", {{"tck", tck_text(*tck)}}), adapter.colour = CPU_YELLOW;
    else adapter.value = tr("Not connected");
    rows.push_back(std::move(adapter));

    rows.push_back(de1 ? LabelledValue{tr("Engineering target"), tr("DE1-SoC / DE-SoC ARM HPS engineering validation target"), CPU_LIGHT_GREEN}
                       : LabelledValue{tr("Engineering target"), tr("Not identified from the physical JTAG chain yet"), CPU_GRAY});

    LabelledValue bsdl{tr("CPU I/O BSDL"), tr("Not loaded"), CPU_GRAY};
    // A loaded profile takes precedence over the board's own explanation, so an imported BSDL is
    // described even on that chain.
    if (in.profile) {
        const cpu_models::CpuProfile& p = *in.profile;
        bsdl.value = i18n::translate_fill(
            chinese, "{source_file_name} / {entity_name} / expected {expected_tap_count} TAP / IR {ir_len} / BSR {bsr_len} bits",
            {{"source_file_name", p.source_file_name.empty() ? tr("Unnamed local BSDL") : p.source_file_name},
             {"entity_name", p.entity_name},
             {"expected_tap_count", expected_tap_count(p)},
             {"ir_len", p.ir_len},
             {"bsr_len", p.bsr_len}});
        bsdl.colour = CPU_LIGHT_GREEN;
    } else if (de1) {
        bsdl.value = tr("The official HPS BSDL has only IDCODE/BYPASS; no readable I/O boundary cells");
        bsdl.colour = CPU_YELLOW;
    }
    rows.push_back(std::move(bsdl));

    const bool task_running = in.validation_running || in.waveform_running;
    LabelledValue response{tr("JTAG response"), tr("Not read yet"), CPU_GRAY};
    // IDs read by this panel come first, then the recognised chain, then what the running attempt
    // has shown so far. "Reading" therefore appears only when a task runs and none of the others
    // has anything to report.
    if (!in.observed_idcodes.empty()) {
        response.value = i18n::translate_fill(chinese, "Chain responds; read {count} IDCODE(s)", {{"count", in.observed_idcodes.size()}});
        response.colour = CPU_LIGHT_GREEN;
    } else if (de1) {
        response.value = i18n::translate_fill(chinese, "Both TAPs respond; HPS 0x{hps} / FPGA 0x{fpga}",
                                              {{"hps", in.chain->devices[0].idcode}, {"fpga", in.chain->devices[1].idcode}});
        response.colour = CPU_LIGHT_GREEN;
    } else if (summary.no_standard_idcode) {
        response.value = tr("TDO responds physically; no standard IDCODE shown");
        response.colour = CPU_YELLOW;
    } else if (summary.identification == CpuJtagResult::Failed) {
        response.value = tr("IDCODE read failed / no usable response");
        response.colour = CPU_LIGHT_RED;
    } else if (task_running) {
        response.value = tr("Reading");
        response.colour = CPU_LIGHT_BLUE;
    }
    rows.push_back(std::move(response));

    LabelledValue preflight{tr("Scan preflight"), tr("Not confirmed"), CPU_GRAY};
    // Tested before the pre-check result, because a failed transfer can follow a passed pre-check
    // and the row would otherwise turn green.
    if (summary.sample_transfer_failed) {
        preflight.value = tr("SAMPLE unlocked, but the first transfer failed");
        preflight.colour = CPU_LIGHT_RED;
    } else if (summary.failing_precheck) {
        preflight.value = i18n::translate_fill(chinese, "{stage} failed; SAMPLE stays locked", {{"stage", stage_text(*summary.failing_precheck)}});
        preflight.colour = CPU_LIGHT_RED;
    } else if (summary.precheck_passed) {
        preflight.value = tr("Read-only pre-check passed; ID / TAP / IR / Capture-IR all passed");
        preflight.colour = CPU_LIGHT_GREEN;
    } else if (de1) {
        preflight.value = tr("ARM base validation passed; both TAP IDs and roles confirmed, HPS SAMPLE/EXTEST stay locked");
        // IDs alone prove that the chain answers, not that the checks passed, so this stays
        // yellow.
        preflight.colour = CPU_LIGHT_GREEN;
    } else if (!in.observed_idcodes.empty()) {
        preflight.value = tr("Chain responds; the full ID / TAP / IR safety pre-check has not passed");
        preflight.colour = CPU_YELLOW;
    }
    rows.push_back(std::move(preflight));

    // The IR lengths 4 and 10 are constants presented as BSDL metadata, not values measured on the
    // chain.
    rows.push_back(de1 ? LabelledValue{tr("IR / HPS policy"),
                                       i18n::translate_fill(chinese,
                                                            "Official BSDL metadata: HPS IR {hps_ir} + FPGA IR {fpga_ir}; HPS allows only "
                                                            "IDCODE/BYPASS",
                                                            {{"hps_ir", 4}, {"fpga_ir", 10}}),
                                       CPU_YELLOW}
                       : LabelledValue{tr("IR / HPS policy"), tr("Not confirmed yet"), CPU_GRAY});
    // Yellow in both cases, since neither text names a CPU model.
    rows.push_back({tr("CPU model"),
                    de1 ? tr("Not in the official CPU model registry; marked as an engineering validation target only")
                        : tr("Undecided; the ID records alone cannot tell the loaded profiles apart"),
                    CPU_YELLOW});
    // TAP numbers start at 1 and follow the order in which the IDs were read: index 0 is shown as
    // TAP 1.
    for (std::size_t i = 0; i < in.observed_idcodes.size(); ++i) {
        rows.push_back({i18n::translate_fill(chinese, "TAP {index} (TDO order)", {{"index", i + 1}}), "0x" + base::upper_hex8(in.observed_idcodes[i]),
                        std::nullopt, true});
    }
    return rows;
}

// Lists what the BSDL declares, then what the chain returned. It compares nothing, so a mismatch
// shows only as differing rows.
std::vector<LabelledValue> profile_summary_rows(const cpu_models::CpuProfile& profile, std::span<const std::uint32_t> observed,
                                                bool chinese) {
    auto tr = [chinese](std::string_view text) { return std::string(i18n::translate(chinese, text)); };
    auto row = [](std::string label, std::string value) { return LabelledValue{std::move(label), std::move(value), std::nullopt, true}; };
    const bool is_composite = composite(profile);
    std::vector<LabelledValue> rows;
    rows.push_back(row(tr("BSDL file"), profile.source_file_name.empty() ? tr("(unnamed local BSDL)") : profile.source_file_name));
    rows.push_back(row(tr("Entity"), profile.entity_name));
    rows.push_back(row(tr("IR / BSR"), i18n::translate_fill(chinese, "{ir} / {bsr} bits", {{"ir", profile.ir_len}, {"bsr", profile.bsr_len}})));
    rows.push_back(row(tr("Declared port bits (all roles)"), std::to_string(profile.port_bits)));
    rows.push_back(row(tr("Observable I/O (max 3,200)"), std::to_string(profile.observable_io.size())));
    rows.push_back(row(tr("ID layout"), is_composite ? tr("Composite ID records / hardware order unverified") : tr("Single TAP / alternatives")));
    // The two numbers differ for alternatives: three accepted IDCODEs on a single TAP read "1 /
    // 3", while three composite records read "3 / 3".
    rows.push_back(row(tr("Expected TAP count / BSDL ID records"),
                       std::to_string(expected_tap_count(profile)) + " / " + std::to_string(profile.id_rule.entries.size())));
    for (std::size_t i = 0; i < profile.id_rule.entries.size(); ++i) {
        const auto& record = profile.id_rule.entries[i];
        // The label tells whether the records apply together or as alternatives. The value comes
        // before its mask, in the same order as in the trace's expected records.
        rows.push_back(row((is_composite ? "BSDL ID record " : "Accepted IDCODE ") + two_digits(i + 1),
                           base::upper_hex8(record.value) + " / " + base::upper_hex8(record.mask)));
    }
    // These are numbered on their own and not paired with the records above, as the counts may
    // differ and the hardware order of composite records is unverified.
    for (std::size_t i = 0; i < observed.size(); ++i) {
        rows.push_back(row(i18n::translate_fill(chinese, "Observed IDCODE {index} (TDO order)", {{"index", i + 1}}), base::upper_hex8(observed[i])));
    }
    return rows;
}

}  // namespace qv::app::view
