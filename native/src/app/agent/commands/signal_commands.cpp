/*
 * Answers the signal list, edge and timing requests for the selected device and carries out the
 * reorder. The three reading commands gather pins, selection or samples from the controllers and
 * pass them to a reply function that works on its arguments alone. Edge and timing reports come
 * back from the analysis as JSON text and are parsed again for the reply. A pin is identified by
 * its index in the model's pin list, while display_order only decides where it is shown.
 */
#include "app/agent/commands/command_handlers.h"
#include "app/model/model_controller.h"
#include "app/pins/pins_controller.h"
#include "app/shared_services.h"

#include "analysis/edges_report.h"
#include "analysis/timing_report.h"
#include "app/capture/capture_controller.h"
#include "app/pins/pin_order.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace qv::app::agent_commands {
namespace {

using nlohmann::json;

// Bounds the size of one reply. A larger limit is lowered to this without an error, and the caller
// goes on from next_offset.
constexpr std::uint64_t kMaxPageRows = 1000;

// The model list is never empty while the window runs; an empty one is read as a device
// without pins rather than indexed.
std::span<const model::Pin> selected_pins(const CommandTargets& to) {
    if (to.model.devices().empty()) return {};
    return to.model.selected_device().pins;
}

// Guards against an empty model list as selected_pins does, giving an empty name instead of
// reading a device that is not there.
std::string selected_model_name(const CommandTargets& to) {
    return to.model.devices().empty() ? std::string() : to.model.selected_device().name;
}

// Three numbers must not be mixed up: pin_index is the pin's place in the model, display_order its
// stored sort key, and display_position its place in the list being paged, which shifts when
// hidden pins are left out. A pin counts as observable exactly when it has a boundary-scan cell.
json signal_row(const model::Pin& pin, std::size_t pin_index, std::uint64_t position, bool selected) {
    return {{"bsr_cell", pin.bsr_cell ? json(*pin.bsr_cell) : json(nullptr)},
            {"direction", std::string(model::pin_direction_name(pin.direction))},
            {"display_order", pin.display_order},
            {"display_position", position},
            {"id", pin.id},
            {"name", pin.display_name()},
            {"observable", pin.bsr_cell.has_value()},
            {"pin_index", pin_index},
            {"pin_number", pin.number},
            {"port", pin.port},
            {"selected", selected},
            {"visible", pin.visible},
            {"waveform_capable", model::direction_is_signal(pin.direction)}};
}

// The analysis builders write compact JSON text; the reply carries it as a value.
AgentReply report_reply(const std::string& report) {
    // The false argument turns parse exceptions off, so unreadable text yields a discarded value,
    // which becomes an error reply and not a throw.
    json body = json::parse(report, nullptr, false);
    if (body.is_discarded()) return internal_error_reply("waveform_report_unreadable", "The analysis report could not be read back.");
    return {200, std::move(body)};
}

// For 5 pins the text says 0 through 4. The test for zero keeps the unsigned subtraction from
// wrapping to a huge number when there are no pins.
std::string out_of_range_message(std::size_t pin_count) {
    return "Every pin index must be inside the current model (0 through " + std::to_string(pin_count == 0 ? 0 : pin_count - 1) +
           ").";
}

}  // namespace

AgentReply run(const CommandTargets& to, const command::WaveformSignals& request, const CommandCall&) {
    return signals_reply(selected_pins(to), to.pins.state().selected_pins, selected_model_name(to), request);
}

// Filters, sorts and then pages, so offset and total count only the pins that pass visible_only.
// Indices are sorted, not the pins themselves, which leaves the model untouched and keeps each
// pin_index at hand for the row and the selection lookup.
AgentReply signals_reply(std::span<const model::Pin> pins, const std::set<std::size_t>& selected,
                         const std::string& model_name, const command::WaveformSignals& request) {
    std::vector<std::size_t> listed;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        if (!request.visible_only || pins[i].visible) listed.push_back(i);
    }
    // The stable sort keeps pins with equal display_order in model order, so pages of an unchanged
    // model fit together without gaps or repeats.
    std::stable_sort(listed.begin(), listed.end(),
                     [&](std::size_t a, std::size_t b) { return pins[a].display_order < pins[b].display_order; });

    const std::uint64_t total = listed.size();
    // Capping the offset at the total keeps total - offset from wrapping below zero. With 2500
    // pins, offset 2400 and limit 5000, the page is 1000, 100 rows are returned and next is 2500,
    // so next_offset is null. Offset 9000 becomes 2500 and gives an empty page, and a limit of 0
    // is raised to 1.
    const std::uint64_t offset = std::min(request.offset, total);
    const std::uint64_t page = std::clamp<std::uint64_t>(request.limit, 1, kMaxPageRows);
    const std::uint64_t returned = std::min(page, total - offset);

    json rows = json::array();
    for (std::uint64_t k = 0; k < returned; ++k) {
        const std::size_t pin = listed[offset + k];
        rows.push_back(signal_row(pins[pin], pin, offset + k, selected.contains(pin)));
    }
    const std::uint64_t next = offset + returned;
    return {200,
            {{"model", model_name},
             {"next_offset", next < total ? json(next) : json(nullptr)},
             {"offset", offset},
             {"ok", true},
             {"ordering_note", "Display order only. pin_index remains the stable scan/data index for the loaded model."},
             {"returned", returned},
             {"schema", "quellmar.waveform.signals.v1"},
             {"scope", "main_waveform"},
             {"signals", std::move(rows)},
             {"total", total},
             {"visible_only", request.visible_only}}};
}

AgentReply run(const CommandTargets& to, const command::WaveformEdges& request, const CommandCall&) {
    capture::WaveformHistory& history = to.capture.waveform().history();
    // The collected samples are a temporary that lives until edges_reply returns, which is long
    // enough because the reply keeps its own JSON and no view of them.
    return edges_reply(selected_pins(to), history.collect_complete(), to.capture.waveform().source(), history.segments(), request);
}

AgentReply edges_reply(std::span<const model::Pin> pins, const Result<std::vector<model::HistorySample>, std::string>& samples,
                       std::string_view source, std::span<const model::CaptureSegment> segments, const command::WaveformEdges& request) {
    // Samples that cannot be had are a conflict with the present state, while a query the analysis
    // rejects is a bad request.
    if (!samples) return conflict_reply("waveform_samples_unavailable", samples.error());
    auto report = analysis::build_edges_report(pins, *samples, source, request.query, segments);
    if (!report) return bad_request_reply("waveform_edges_request_invalid", report.error().message());
    return report_reply(*report);
}

AgentReply run(const CommandTargets& to, const command::CheckTiming& request, const CommandCall&) {
    capture::WaveformHistory& history = to.capture.waveform().history();
    return timing_reply(selected_pins(to), history.collect_complete(), to.capture.waveform().source(), history.segments(), request);
}

AgentReply timing_reply(std::span<const model::Pin> pins, const Result<std::vector<model::HistorySample>, std::string>& samples,
                        std::string_view source, std::span<const model::CaptureSegment> segments, const command::CheckTiming& request) {
    if (!samples) return conflict_reply("waveform_samples_unavailable", samples.error());
    // An interval needs two samples, so an empty or one-sample history is refused here before any
    // check runs.
    if (samples->size() < 2) {
        return conflict_reply("waveform_samples_unavailable",
                              "Capture or load at least two waveform samples before checking timing.");
    }
    auto report = analysis::run_timing_checks(pins, *samples, source, request.checks, segments);
    if (!report) return bad_request_reply("timing_check_request_invalid", report.error().message());
    return report_reply(*report);
}

// All indices are checked before anything moves, so a refused request leaves order, selection and
// log as they were.
AgentReply run(const CommandTargets& to, const command::ReorderWaveformSignals& request, const CommandCall&) {
    const std::size_t pin_count = selected_pins(to).size();
    // With no pins every target is out of range. An empty source list passes this test; it then
    // clears the pin selection and is logged as 0 moved signals.
    const bool outside = request.target_index >= pin_count ||
                         std::any_of(request.source_indices.begin(), request.source_indices.end(),
                                     [&](std::uint64_t pin) { return pin >= pin_count; });
    if (outside) return bad_request_reply("waveform_signal_index_out_of_range", out_of_range_message(pin_count));

    // Every index is below the pin count now, so the device exists and the casts are exact.
    const std::vector<std::size_t> sources(request.source_indices.begin(), request.source_indices.end());
    const auto target = static_cast<std::size_t>(request.target_index);
    const bool after = request.placement == agent::SignalPlacement::After;
    // Changes the selected device's pins in place, so the steps after it already see the new
    // display order.
    move_pins_in_order(to.model.selected_device().pins, sources, target, after);

    // The moved pins become the selection and the pin table follows the waveform order again,
    // so the user sees what the agent moved.
    to.pins.select(std::set<std::size_t>(sources.begin(), sources.end()),
                      sources.empty() ? std::nullopt : std::optional<std::size_t>(sources.front()));
    to.pins.follow_waveform_order();
    // Drops the cached validation result, so none from before the move stays behind.
    to.capture.set_waveform_validation(std::nullopt);

    const char* placement = after ? "after" : "before";
    activity::push_activity_log(to.services.activity().activity_log, LogLevel::Info,
                                "Agent moved " + std::to_string(sources.size()) + " waveform signal(s) " + placement +
                                    " pin index " + std::to_string(target) +
                                    ". Display order changed; scan indices were preserved.");
    return {200,
            {{"guidance", "Call quellmar_waveform_signals to read the resulting display order."},
             {"moved_pin_indices", request.source_indices},
             {"ok", true},
             {"placement", placement},
             {"scan_indices_preserved", true},
             {"schema", "quellmar.waveform.signal-order.v1"},
             {"target_pin_index", request.target_index}}};
}

}  // namespace qv::app::agent_commands
