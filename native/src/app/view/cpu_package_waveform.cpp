/*
 * Decides what the CPU waveform area shows and builds its texts from a profile's observable I/O
 * and a capture store. A caller picks the display first, and only the cases without a display have
 * a message. The listing is built next, and its row count and filter flag then feed the "Showing"
 * text. The functions keep no state and only read the store, so each result is a picture of the
 * moment of the call.
 */
#include "app/view/cpu_package_waveform.h"

#include "app/view/cpu_package_panel.h"
#include "base/ascii_text.h"
#include "base/unicode_text.h"
#include "i18n/translate.h"

#include <algorithm>
#include <cstdio>

namespace qv::app::view {
namespace {

// Tries each start position where the needle still fits: a text of 5 characters and a needle of 3
// give starts 0, 1 and 2.
bool contains_ascii_nocase(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size()) return false;
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
        if (base::equals_ascii_nocase(text.substr(i, needle.size()), needle)) return true;
    }
    return false;
}

// A missing store and an index past its counters both read as 0 transitions, so a filtered listing
// works before any capture exists.
std::uint64_t transitions_of(const CpuCaptureStore* store, std::size_t index) {
    return store && index < store->transitions.size() ? store->transitions[index] : 0;
}

}  // namespace

// The order of the tests matters. An imported waveform shows even with no profile paired, and a
// single-TAP profile gets its own message whether or not a store exists.
CpuWaveformDisplay cpu_waveform_display(bool imported, const cpu_models::CpuProfile* profile, bool store_present) {
    if (imported) return CpuWaveformDisplay::Imported;
    if (!profile) return CpuWaveformDisplay::NoProfile;
    if (profile->id_rule.kind == cpu_models::CpuIdcodeRuleKind::SingleTap) return CpuWaveformDisplay::SingleTap;
    if (!store_present) return CpuWaveformDisplay::NoData;
    return CpuWaveformDisplay::Activity;
}

std::string_view cpu_waveform_message(CpuWaveformDisplay display) {
    switch (display) {
        case CpuWaveformDisplay::NoProfile: return "Read the hardware ID and pair a BSDL first; then the CPU waveform area is created.";
        case CpuWaveformDisplay::SingleTap:
            return "This is a single-TAP snapshot profile; the coarse continuous waveform is only for composite CPU chains.";
        case CpuWaveformDisplay::NoData: return "No CPU waveform data yet; toggling I/O appear after the CPU waveform starts.";
        case CpuWaveformDisplay::Imported:
        case CpuWaveformDisplay::Activity: return {};
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new case is left out.
    return {};
}

// Rows hold views of the I/O names, so a listing must not outlive the characters those names refer
// to.
SignalListing list_cpu_signals(std::span<const cpu_models::CpuObservableIo> io, const CpuCaptureStore* store,
                               std::string_view filter) {
    SignalListing listing;
    const std::string_view needle = base::trim_unicode_space(filter);
    if (!needle.empty()) {
        listing.filtered = true;
        // This branch applies neither the row limit nor the toggle test, so a search also finds
        // pins that never moved.
        for (std::size_t i = 0; i < io.size(); ++i) {
            if (contains_ascii_nocase(io[i].name, needle)) listing.rows.push_back({io[i].name, io[i].cell, i, transitions_of(store, i)});
        }
        return listing;
    }
    for (std::size_t i = 0; i < io.size(); ++i) {
        const std::uint64_t transitions = transitions_of(store, i);
        if (transitions > 0) listing.rows.push_back({io[i].name, io[i].cell, i, transitions});
    }
    // The sort is not stable, so the index decides ties and rows keep their places between calls.
    // Counts 5, 9, 5 at indexes 0, 1, 2 list as 1, 0, 2.
    std::ranges::sort(listing.rows, [](const ListedSignal& a, const ListedSignal& b) {
        return a.transitions != b.transitions ? a.transitions > b.transitions : a.index < b.index;
    });
    // Cutting after the sort keeps the busiest signals. The size test is needed because resize
    // would otherwise pad a short list with blank rows.
    if (listing.rows.size() > CPU_WAVEFORM_UNFILTERED_ROWS) listing.rows.resize(CPU_WAVEFORM_UNFILTERED_ROWS);
    return listing;
}

std::string showing_text(const SignalListing& listing, std::size_t observable_count, bool chinese) {
    return i18n::translate_fill(chinese, "Showing {filtered} / {observable_count} observable I/O{filter}",
                                {{"filtered", listing.rows.size()},
                                 {"observable_count", observable_count},
                                 {"filter", listing.filtered ? " (name filter)" : " (sorted by toggles in this session)"}});
}

// The casts match %llu whatever type the platform uses for 64-bit counts. Memory is divided by
// 1048576, so 1572864 bytes print as 1.50 MiB.
std::string statistics_line(const CpuScanStats& stats, const CpuCaptureStore& store) {
    char text[320];
    std::snprintf(text, sizeof text, "scan/s %.0f  buffer %llu/%llu  dropped %llu  ring %zu/%zu  overwritten %llu  RAM %.2f MiB",
                  stats.rate, static_cast<unsigned long long>(stats.buffered), static_cast<unsigned long long>(stats.capacity),
                  static_cast<unsigned long long>(stats.dropped), store.retained, store.ring_capacity,
                  static_cast<unsigned long long>(store.overwritten), static_cast<double>(store.memory_bytes()) / 1048576.0);
    return text;
}

std::string store_summary_text(const CpuCaptureStore& store, bool chinese) {
    std::uint64_t span = 0, scan = 0;
    // Span and scan number stay 0 when the store has no newest slot. The oldest slot is
    // dereferenced unchecked, which relies on the store having one whenever it has a newest.
    if (const auto newest = store.newest_slot(); newest && *newest < store.host_us.size()) {
        const std::size_t oldest = *store.oldest_slot();
        // The times are unsigned, so a newest time before the oldest would wrap to a huge span; it
        // leaves 0 instead. Times 1000 and 4500 give 3500 us.
        if (oldest < store.host_us.size() && store.host_us[*newest] >= store.host_us[oldest])
            span = store.host_us[*newest] - store.host_us[oldest];
        if (*newest < store.scan_numbers.size()) scan = store.scan_numbers[*newest];
    }
    return i18n::translate_fill(chinese, "signals {signals}  received {received}  host span {span} us  latest scan #{scan}",
                                {{"signals", store.signal_count()}, {"received", store.received}, {"span", span}, {"scan", scan}});
}

// A lane state other than 0 or 1, or a signal past the lanes, shows a grey dash, so an unknown
// level is not mistaken for a low one.
NowCell now_cell(const CpuCaptureStore& store, std::size_t signal) {
    if (signal < store.lane_state.size()) {
        if (store.lane_state[signal] == 1) return {"1", CPU_LIGHT_GREEN};
        if (store.lane_state[signal] == 0) return {"0", CPU_LIGHT_BLUE};
    }
    return {"\u2014", CPU_GRAY};
}

}  // namespace qv::app::view
