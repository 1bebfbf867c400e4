/*
 * Writes the cells of the JTAG trace table. The profile, observed IDs, adapter and clock are first
 * gathered into one set of frame values, and each event's stage, direction and result then choose
 * a sentence that is filled from that set. The event ring is consulted only for the received
 * IDCODE text, which needs the outcome of a later stage.
 */
#include "app/view/cpu_jtag_trace_view.h"

#include "app/cpu/cpu_pairing.h"
#include "app/view/cable_device_panel.h"
#include "app/view/cpu_package_panel.h"

#include <cstdio>

namespace qv::app::view {
namespace {

// Two records read as "REC1=0x…/0x…, REC2=0x…/0x…", value before mask and numbered from 1. The
// longest item, with a 20-digit index, takes 48 bytes with its terminator, so 64 is enough.
std::string expected_records_text(const cpu_models::CpuIdcodeRule& rule) {
    // A loaded profile without ID records reads "none", which stays distinct from the "not loaded"
    // shown without a profile.
    if (rule.entries.empty()) return "none";
    std::string text;
    for (std::size_t i = 0; i < rule.entries.size(); ++i) {
        char item[64];
        std::snprintf(item, sizeof item, "%sREC%zu=0x%08X/0x%08X", i == 0 ? "" : ", ", i + 1,
                      static_cast<unsigned>(rule.entries[i].value), static_cast<unsigned>(rule.entries[i].mask));
        text += item;
    }
    return text;
}

std::string n(std::uint64_t value) { return std::to_string(value); }

// Only Started gives the opening line with the attempt's setup; each other result is written as
// the end of the attempt.
std::string session_text(const CpuJtagEvent& event, const TraceFrameValues& v) {
    if (event.result == CpuJtagResult::Started) {
        return "begin read-only JTAG attempt; BSDL=" + v.bsdl + "; entity=" + v.entity +
               "; adapter=" + std::string(v.adapter_family.value_or("not connected")) + "; TCK=" + v.tck;
    }
    return "end JTAG attempt: " + std::string(result_text(event.result));
}

// Uses the ID match outcome to explain why no IDCODE was decoded. With at least one decoded ID the
// ring is not searched.
std::string idcode_rx_text(const TraceFrameValues& v, const std::deque<CpuJtagEvent>& ring) {
    if (v.id_count == 0) {
        // Walks from the back, where the newest event is expected, and stops at the first ID match
        // event whatever its result. An Active result from an older attempt therefore cannot
        // colour the text of the present one.
        for (auto it = ring.rbegin(); it != ring.rend(); ++it) {
            if (it->stage != CpuJtagStage::IdMatch) continue;
            if (it->result == CpuJtagResult::Active)
                return "TDO stream has mixed physical activity; no standard IDCODE record was exposed";
            break;
        }
    }
    return "TDO IDCODE stream; decoded TDO order: " + v.actual;
}

}  // namespace

// Without a profile the counts stay 0 and the texts keep their "not loaded" defaults, so rows can
// be written before a BSDL is imported.
TraceFrameValues trace_frame_values(const cpu_models::CpuProfile* profile, std::span<const std::uint32_t> observed,
                                    std::optional<backends::AdapterKind> adapter, std::optional<std::uint32_t> tck_hz,
                                    std::uint64_t sample_frames) {
    TraceFrameValues v;
    if (profile) {
        // Composite records describe one TAP each, while the records of other rules are
        // alternatives for a single TAP: three records mean three TAPs in the first case and one
        // in the second.
        const bool composite = profile->id_rule.kind == cpu_models::CpuIdcodeRuleKind::Composite;
        v.expected_tap_count = composite ? profile->id_rule.entries.size() : 1;
        v.ir_bits = profile->ir_len;
        v.bsr_bits = profile->bsr_len;
        v.observable_io = profile->observable_io.size();
        v.bsdl = profile->source_file_name.empty() ? "unnamed local BSDL" : profile->source_file_name;
        v.entity = profile->entity_name;
        v.expected_records = expected_records_text(profile->id_rule);
    }
    v.actual = format_idcode_list(observed);
    v.id_count = observed.size();
    if (tck_hz) v.tck = tck_text(*tck_hz);
    // This is a view, not a copy, so the label's storage must outlive the frame values.
    if (adapter) v.adapter_family = adapter_kind_label(*adapter);
    v.sample_frames = sample_frames;
    return v;
}

std::string trace_count_text(std::size_t events) {
    return std::to_string(events) + " / " + std::to_string(CPU_JTAG_EVENT_CAPACITY) + " events";
}

// 1,234 µs reads "+    1.234 ms". The width of 9 is a minimum that lines up the decimal points;
// longer times widen the text, and even the largest 64-bit value fits the buffer.
std::string event_time_text(std::uint64_t time_us) {
    char text[48];
    std::snprintf(text, sizeof text, "+%9.3f ms", static_cast<double>(time_us) / 1000.0);
    return text;
}

// A step that carries no bit count gets the dash, while a count of zero is printed as "0".
std::string event_bits_text(std::optional<std::uint32_t> bits) { return bits ? std::to_string(*bits) : std::string("\u2014"); }

// Chooses by stage first, then usually by direction: Tx tells what is sent, Rx what is read, and
// the remaining line of a stage gives its outcome. The order of the tests matters, since a Tx or
// Rx event returns before its result is looked at.
std::string operation_text(const CpuJtagEvent& event, const TraceFrameValues& v, const std::deque<CpuJtagEvent>& ring) {
    const CpuJtagDirection dir = event.direction;
    const bool passed = event.result == CpuJtagResult::Passed;
    switch (event.stage) {
        case CpuJtagStage::Session: return session_text(event, v);
        case CpuJtagStage::AdapterSetup:
            // A passed setup without a connected adapter at drawing time still names a family,
            // because the values are those of the present frame.
            if (passed) return "adapter=" + std::string(v.adapter_family.value_or("FTDI MPSSE")) + " / actual TCK=" + v.tck;
            return "acquire/configure native FTDI MPSSE handle";
        case CpuJtagStage::Idcode:
            if (dir == CpuJtagDirection::Tx) return "TAP Reset -> Shift-DR; clock TDI=1 to request IDCODE chain";
            if (dir == CpuJtagDirection::Rx) return idcode_rx_text(v, ring);
            return "decoded " + n(v.id_count) + " IDCODE(s); TDO order: " + v.actual;
        case CpuJtagStage::IdMatch:
            // Active here means that no standard IDCODE was available and the other checks go on.
            // Other results, a failure included, show actual and expected side by side.
            if (event.result == CpuJtagResult::Active)
                return "standard IDCODE unavailable; continue read-only TAP/IR/Capture-IR route attestation";
            return "actual: " + v.actual + "; expected value/mask: " + v.expected_records;
        case CpuJtagStage::TapTopology:
            if (dir == CpuJtagDirection::Tx) return "Shift-IR BYPASS marker probe; expected TAP count=" + n(v.expected_tap_count);
            if (dir == CpuJtagDirection::Rx) return "read BYPASS marker position from TDO";
            // The number printed as measured is the profile's expected count, as the frame values
            // hold no separate measurement. If the profile changes later, this old row changes
            // with it.
            if (passed) {
                return "measured TAP count=" + n(v.expected_tap_count) + "; " +
                       (v.id_count > 0 ? "IDCODE count=" + n(v.id_count) + " (match)" : std::string("physical route match; IDCODE unavailable"));
            }
            return "expected TAP count=" + n(v.expected_tap_count) + "; topology probe did not match";
        case CpuJtagStage::IrLength:
            if (dir == CpuJtagDirection::Tx) return "Shift-IR marker/flush/cleanup transaction; expected aggregate IR=" + n(v.ir_bits) + " bits";
            if (dir == CpuJtagDirection::Rx) return "read IR marker position from TDO";
            // As with the TAP count, the printed length is the profile's and stands for the
            // measured one on a pass.
            if (passed) return "measured aggregate IR=" + n(v.ir_bits) + " bits (match)";
            return "expected aggregate IR=" + n(v.ir_bits) + " bits; marker probe did not match";
        case CpuJtagStage::CaptureIr:
            if (dir == CpuJtagDirection::Tx) return "Capture-IR request; shift " + n(v.ir_bits) + " TDI bits";
            if (dir == CpuJtagDirection::Rx) return "read and verify " + n(v.ir_bits) + " Capture-IR TDO bits";
            return "Capture-IR length/pattern gate for " + n(v.expected_tap_count) + " TAP(s), aggregate IR=" + n(v.ir_bits);
        case CpuJtagStage::Sample:
            if (dir == CpuJtagDirection::Tx) return "select read-only SAMPLE; IR=" + n(v.ir_bits) + " bits, DR=" + n(v.bsr_bits) + " bits/frame";
            if (dir == CpuJtagDirection::Rx)
                return "capture boundary TDO; BSR=" + n(v.bsr_bits) + " bits/frame, observable I/O=" + n(v.observable_io);
            return "SAMPLE stream; frames=" + n(v.sample_frames) + ", BSR=" + n(v.bsr_bits) + " bits/frame, observable I/O=" + n(v.observable_io);
        case CpuJtagStage::Recovery:
            if (dir == CpuJtagDirection::Tx) return "drive TMS/TDI recovery sequence";
            if (dir == CpuJtagDirection::Rx) return "drain/verify recovery response";
            return "TAP Reset -> Run-Test/Idle; release adapter";
    }
    // Each case returns, so only a stage value without a case gets here and yields an empty cell.
    return {};
}

}  // namespace qv::app::view
