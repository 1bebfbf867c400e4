// The Waveform page: how the capture store uses RAM and the disk cache, its live figures, and
// which traces the waveform view draws.
#include <string>

#include "app/view/waveform_settings.h"
#include "capture/waveform_history.h"
#include "i18n/translate.h"
#include "ui/pages/settings/settings_pages.h"
#include "ui/pages/settings/settings_widgets.h"
#include "ui/widgets/widget_names.h"
#include "ui/widgets/text_colours.h"

namespace qv::ui::pages::settings {
namespace {

namespace view = app::view;
using capture::HistoryStorageMode;

constexpr ImU32 kEstimateGreen = IM_COL32(74, 222, 128, 255);

// Pairs a storage mode with its English text, which is translated when drawn. The view needs text
// that outlives it; the table below uses string literals.
struct ModeChoice {
    HistoryStorageMode mode;
    std::string_view text;
};
// Sets the order of the combo's entries. The first one is also the fallback of mode_text, so
// moving it changes what an unlisted mode is shown as.
constexpr ModeChoice kModes[] = {{HistoryStorageMode::AutoDisk, "Auto disk cache"},
                                 {HistoryStorageMode::DiskAlways, "Disk cache always"},
                                 {HistoryStorageMode::MemoryOnly, "Memory only (rolling)"}};

// Searches the table in order. A mode without an entry gets the text "Auto disk cache" rather than
// an empty label.
std::string_view mode_text(HistoryStorageMode mode) {
    for (const auto& choice : kModes)
        if (choice.mode == mode) return choice.text;
    return kModes[0].text;
}

// Edits a local copy and hands it to the store after the combo is closed, so picking the mode
// already in use makes no call.
void mode_combo(capture::WaveformHistory& store) {
    HistoryStorageMode chosen = store.storage_mode();
    ImGui::SetNextItemWidth(220);
    if (ImGui::BeginCombo("##history-storage-mode", widgets::tr(mode_text(chosen)).c_str())) {
        for (const auto& choice : kModes)
            if (ImGui::Selectable(widgets::tr(choice.text).c_str(), choice.mode == chosen)) chosen = choice.mode;
        ImGui::EndCombo();
    }
    widgets::name_last_item("settings.waveform.mode");
    if (chosen != store.storage_mode()) store.choose_storage_mode(chosen);
}

// Draws the size between its two buttons, then applies the clicks. The text therefore shows the
// size from before a click, and the new one appears on the next frame.
void ram_buffer_row(const shell::UiFonts& fonts, capture::WaveformHistory& store) {
    widgets::text_view(widgets::tr("RAM buffer size"));
    ImGui::SameLine();
    // The "##ram-minus" suffix keeps this button's ID apart from the storage row's, which has the
    // same visible label in the same window.
    const bool minus = ImGui::Button("\xE2\x88\x92##ram-minus");
    widgets::name_last_item("settings.waveform.ram_minus");
    ImGui::SameLine();
    ImGui::PushFont(fonts.monospace);
    char text[48];
    // The store counts in MiB: 1536 / 1024.0 prints as "1.50 GB".
    std::snprintf(text, sizeof text, "%.2f GB", static_cast<double>(store.ram_buffer_mib()) / 1024.0);
    widgets::text_view(text);
    ImGui::PopFont();
    ImGui::SameLine();
    const bool plus = ImGui::Button("+##ram-plus");
    widgets::name_last_item("settings.waveform.ram_plus");
    // Every frame the row is drawn, so the budget holds while the page shows.
    store.resize_ram_buffer(view::ram_buffer_after(store.ram_buffer_mib(), minus, plus));
    // Read back after the resize, so the reported value already includes this frame's click,
    // unlike the text drawn above.
    widgets::name_value("settings.waveform.ram_buffer_mib", static_cast<double>(store.ram_buffer_mib()));
    // Follows the resize so that spilling works with the new budget, not the old one.
    store.spill_to_disk();
}

// Drag and buttons work on one local `limit`, which reaches the store at the end of the row. Pins,
// rate, ratio and free space serve the tooltip alone.
void storage_limit_row(const app::CaptureController& capture_controller, bool chinese, capture::WaveformHistory& store,
                       std::uint64_t pins, double rate, double ratio, std::optional<std::uint64_t> free_bytes) {
    widgets::text_view(widgets::tr("Recording storage limit"));
    ImGui::SameLine();
    std::uint64_t limit = store.storage_limit_gib();
    const bool minus = ImGui::Button("\xE2\x88\x92##storage-minus");
    ImGui::SameLine();
    // Dear ImGui reads the value and both bounds through untyped pointers, so all three must be
    // 64-bit unsigned to match ImGuiDataType_U64.
    const std::uint64_t low = view::kStorageLimitMinGib, high = view::kStorageLimitMaxGib;
    ImGui::SetNextItemWidth(120);
    // AlwaysClamp holds typed values to the bounds too, not just dragged ones. The drag writes
    // into `limit` straight away, so the tooltip below describes the value being dragged.
    const bool dragged = ImGui::DragScalar("##storage-limit", ImGuiDataType_U64, &limit, 1.0f, &low, &high, "%llu GB",
                                           ImGuiSliderFlags_AlwaysClamp);
    // Must come directly after the drag field, since the hover test refers to the last item. The
    // text goes through "%s" so that a percent sign in a translation isn't taken as a format code.
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", view::storage_limit_hover(chinese, limit, free_bytes, pins,
                                                          capture_controller.settings().sample_interval_us, rate, ratio).c_str());
    ImGui::SameLine();
    const bool plus = ImGui::Button("+##storage-plus");
    // The buttons step from the value the drag left, so both kinds of input can count in one
    // frame.
    limit = view::storage_limit_after(limit, minus, plus);
    if (dragged || limit != store.storage_limit_gib()) store.limit_storage(limit);
    widgets::name_value("settings.waveform.storage_limit_gib", static_cast<double>(store.storage_limit_gib()));
}

// Pushes and pops the font around one text, so callers can't leave the font stack unbalanced.
void monospace_line(const shell::UiFonts& fonts, const std::string& text) {
    ImGui::PushFont(fonts.monospace);
    widgets::text_view(text);
    ImGui::PopFont();
}

}  // namespace

// The mode is applied first, then the figures are worked out, then the two rows that can change
// the store are drawn. What follows reads the store again and so shows this frame's changes.
void waveform_settings_page(app::CaptureController& capture_controller, const app::ModelController& model, bool chinese,
                            const shell::UiFonts& fonts) {
    auto& store = capture_controller.waveform().history();
    auto& writer = store.cache_writer();
    heading(fonts, "Waveform history");
    mode_combo(store);

    // Each figure feeds the next: pins give the bytes per sample, these and the writer's totals
    // give the ratio, and the ratio with the sample interval gives the write rate.
    const std::uint64_t pins = view::selected_signal_pin_count(model.devices(), model.selected_index());
    const std::uint64_t sample_bytes = view::bytes_per_sample(pins);
    const double ratio = view::compression_ratio(writer.samples_written, writer.bytes_written, sample_bytes);
    const double rate = view::cache_write_rate(ratio, capture_controller.settings().sample_interval_us, sample_bytes);
    // Probed once per frame and shared by the tooltip and the capacity line, so the two can't
    // disagree.
    const auto free = writer.probe_free_space();
    // A failed probe becomes nullopt, which keeps "unknown" apart from a disk with 0 bytes free.
    const std::optional<std::uint64_t> free_bytes = free.ok ? std::optional(free.bytes) : std::nullopt;

    ram_buffer_row(fonts, store);
    storage_limit_row(capture_controller, chinese, store, pins, rate, ratio, free_bytes);
    wrapped(widgets::tr("There is no fixed waveform point limit. RAM is bounded; complete capture blocks are compressed "
                        "and written by a background SSD worker until the configured storage limit is reached."));
    char interval[32];
    // Microseconds to milliseconds: an interval of 250 is shown as "0.250".
    std::snprintf(interval, sizeof interval, "%.3f", static_cast<double>(capture_controller.settings().sample_interval_us) / 1000.0);
    monospace_line(fonts, i18n::translate_fill(chinese,
                                               "{pins} selected pins  |  {interval} ms/sample  |  {block} "
                                               "samples/compressed block  |  queue {queue}",
                                               {{"pins", pins}, {"interval", interval}, {"block", 1000},
                                                {"queue", writer.blocks_in_flight}}));

    // The figures are matched to their fields by position, so their order here must follow the
    // struct's. The RAM budget is the one the row above has just applied.
    const auto bar = view::ram_bar(chinese, {store.memory_samples().size(), store.watched_pins().size(),
                                                   store.total_change_words(), writer.samples_in_flight,
                                                   store.ram_buffer_mib(), writer.bytes_written});
    // A negative width stretches the bar to the right edge of the page; a height of 0 takes the
    // default.
    ImGui::ProgressBar(static_cast<float>(bar.fraction), ImVec2(-1, 0), bar.text.c_str());
    widgets::name_last_item("settings.waveform.ram_bar");

    // Blocks already cached keep the cache summary on screen even when spilling is not active; the
    // memory line appears when neither holds.
    const std::uint64_t writes = writer.cached_blocks.size();
    if (store.disk_spill_active() || writes > 0) {
        monospace_line(fonts, view::cache_summary_line(writer.samples_written, writer.samples_in_flight, store.block_samples(),
                                                       writes, writer.blocks_in_flight));
        // The path is printed only while the writer holds a cache directory.
        if (writer.cache_directory) monospace_line(fonts, writer.cache_directory->path().string());
    } else {
        monospace_line(fonts, i18n::translate_fill(chinese, "Memory: {retained} retained / {captured} captured samples",
                                                   {{"retained", store.memory_samples().size()},
                                                    {"captured", store.samples_appended()}}));
    }
    // Without a free space figure there is no estimate to give, so the line is left out. The limit
    // is read afresh and includes a change made in the row above.
    if (free_bytes) {
        const auto line = view::capacity_line(chinese, store.storage_limit_gib(), *free_bytes, rate, ratio);
        widgets::wrapped_coloured_text(line.enough_for_a_day ? kEstimateGreen : widgets::kNoticeAmber, line.text);
    }
    ImGui::Separator();
    heading(fonts, "Waveform traces");
    // Bound by reference because the checkboxes write straight into the waveform view's flags;
    // there is no separate apply step.
    auto& shown = capture_controller.waveform().view();
    const std::string input = widgets::tr("Input trace (blue)") + "##input-trace";
    const std::string output = widgets::tr("Output trace (red)") + "##output-trace";
    ImGui::Checkbox(input.c_str(), &shown.show_input_trace);
    ImGui::Checkbox(output.c_str(), &shown.show_output_trace);
}

}  // namespace qv::ui::pages::settings
