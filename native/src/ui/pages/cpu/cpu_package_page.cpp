// The CPU tab's drawing: the package panel (detection block, steps, waveform controls, trace,
// profile summary, snapshot), the engineering JTAG trace and the package waveform view.
#include "ui/pages/cpu/cpu_package_page.h"

#include "app/cpu/cpu_waveform_strips.h"
#include "app/view/cpu_jtag_trace_view.h"
#include "app/view/cpu_package_panel.h"
#include "app/view/cpu_package_waveform.h"
#include "base/utf8.h"
#include "i18n/translate.h"
#include "ui/pages/waveform_view/vertical_layout.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "waveform/capture_status.h"
#include "waveform/record.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace qv::ui::pages::cpu {
namespace {

namespace view = app::view;
using widgets::tr;

// Draws the CPU tab in Dear ImGui's immediate mode: each frame it reads the controller's state,
// asks the view functions for texts, colours and enabled flags, and hands clicks back to the
// controller. The page either shows the waveform view alone or stacks the detection frame, step
// buttons, waveform buttons, trace, profile summary, waveform view and snapshot in one scroll
// area. The small text and cell helpers at the top serve all these parts, and every style, font or
// wrap push in them is popped before they return. The waveform view's rectangle is passed back up
// through the calls, and many items are registered under "cpu." names as they are drawn.
ImU32 colour(view::Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// Takes text that is already translated, unlike `heading`. A wrap position of 0 makes ImGui wrap
// at the right edge of the window's content area, so long notes grow downwards instead of being
// cut off.
void small_text(const shell::UiFonts& fonts, std::string_view text) {
    ImGui::PushFont(fonts.small);
    ImGui::PushTextWrapPos(0.0f);
    widgets::text_view(text);
    ImGui::PopTextWrapPos();
    ImGui::PopFont();
}

// Without a colour the current text colour stays in force. The push and the pop test the same
// optional, which keeps ImGui's style stack balanced on both paths.
void wrapped(std::optional<ImU32> c, std::string_view text) {
    if (c) ImGui::PushStyleColor(ImGuiCol_Text, *c);
    ImGui::PushTextWrapPos(0.0f);
    widgets::text_view(text);
    ImGui::PopTextWrapPos();
    if (c) ImGui::PopStyleColor();
}

// Sets no wrap position of its own, so monospace text stays on one line unless the caller has
// pushed one, as `detection_frame` does around its rows.
void mono(const shell::UiFonts& fonts, std::string_view text, std::optional<ImU32> c = std::nullopt) {
    ImGui::PushFont(fonts.monospace);
    if (c) widgets::coloured_text(*c, text);
    else widgets::text_view(text);
    ImGui::PopFont();
}

// Translates its argument itself, so callers pass the English source text; handing it a string
// that has already been through `tr` would look that up a second time.
void heading(const shell::UiFonts& fonts, std::string_view english) {
    ImGui::PushFont(fonts.heading);
    widgets::text_view(tr(english));
    ImGui::PopFont();
}

// A button that shows its hover text only while enabled; true on a click.
bool gated_button(std::string_view label, std::string_view id, std::string_view name, bool enabled, std::string_view hover) {
    ImGui::BeginDisabled(!enabled);
    // ImGui shows only the part before "##" but hashes the whole string, so the suffix keeps
    // buttons with equal labels apart. The translated label is part of the hash too, which means
    // the widget's ID changes with the language.
    const bool clicked = ImGui::Button((tr(label) + "##" + std::string(id)).c_str());
    ImGui::EndDisabled();
    // The registered name carries the enabled state: "cpu.stop-waveform" becomes
    // "cpu.stop-waveform.disabled" while the button is greyed out. This must directly follow the
    // button, since it names the last item.
    widgets::name_last_item(enabled ? std::string(name) : std::string(name) + ".disabled");
    // The text goes through "%s" because SetTooltip takes a format string; a percent sign in a
    // translation would otherwise be read as a conversion.
    if (enabled && !hover.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr(hover).c_str());
    return clicked && enabled;
}

// A row's value in its colour (the text colour without one), monospace where asked.
void value_text(const view::LabelledValue& row, const shell::UiFonts& fonts) {
    // Converts the view layer's colour to ImGui's packed form once, so that the monospace and the
    // proportional branch share it and an absent colour stays absent.
    const std::optional<ImU32> c = row.colour ? std::optional<ImU32>(colour(*row.colour)) : std::nullopt;
    if (row.monospace) mono(fonts, row.value, c);
    else if (c) widgets::coloured_text(*c, row.value);
    else widgets::text_view(row.value);
}

void labelled_grid(const char* id, const std::vector<view::LabelledValue>& rows, const shell::UiFonts& fonts, float row_spacing) {
    // Cell padding applies above and below each cell, so half the wanted spacing goes on each
    // side. With a spacing of 4, each row gets 2 above and 2 below, which leaves 4 between the
    // text of neighbouring rows.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9, row_spacing * 0.5f));
    // EndTable may be called only when BeginTable returned true, while the style variable is
    // popped on either path.
    if (ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit)) {
        for (const auto& row : rows) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            widgets::text_view(row.label);
            ImGui::TableNextColumn();
            value_text(row, fonts);
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

// ---- the waveform view ----

void activity_strip(app::CpuController& cpu, const app::CpuCaptureStore& store, std::size_t signal, float height) {
    // The strip takes whatever width is left on the row, so it has to be the row's last cell. The
    // lower bounds keep it drawable in a narrow window: at least 160 wide and 18 high. A 28-point
    // row gives a strip of 24.
    const float width = std::max(ImGui::GetContentRegionAvail().x, 160.0f);
    const float h = std::max(height - 4.0f, 18.0f);
    const ImVec2 min = ImGui::GetCursorScreenPos(), max(min.x + width, min.y + h);
    // The draw-list calls below do not move the layout cursor, so this empty item reserves the
    // strip's space. It comes before the early returns so that a strip with no data takes up the
    // same room.
    ImGui::Dummy(ImVec2(width, h));
    auto* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(min, max, IM_COL32(17, 17, 17, 255), 2.0f);
    // With nothing retained there is no level to show, so a grey line is drawn through the middle,
    // where neither a high nor a low trace runs. Rounding down and adding 0.5 puts the one-pixel
    // line on a pixel centre.
    if (store.retained == 0) {
        const float mid = std::floor((min.y + max.y) * 0.5f) + 0.5f;
        draw->AddLine(ImVec2(min.x, mid), ImVec2(max.x, mid), IM_COL32(70, 70, 70, 255), 1.0f);
        return;
    }
    // Asks for about one column per point of width, with the fraction dropped: a width of 600.7
    // requests 600 columns. An empty answer leaves just the dark background.
    const auto& columns = cpu.activity_strip(signal, static_cast<std::uint32_t>(width), std::chrono::steady_clock::now());
    if (columns.empty()) return;
    const ImU32 trace = IM_COL32(56, 189, 248, 255);
    const float high_y = min.y + 4, low_y = max.y - 4;
    // Columns are spread by the number actually returned, not the number requested, so the trace
    // fills the strip either way. With 4 columns over a width of 200, column 1 runs from 50 to
    // 100.
    const float u = static_cast<float>(columns.size());
    auto y_of = [&](bool high) { return high ? high_y : low_y; };
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const float left = min.x + static_cast<float>(c) * width / u;
        // The last column ends exactly at the right edge instead of at a computed position that
        // rounding could put slightly off it.
        const float right = c + 1 == columns.size() ? max.x : min.x + static_cast<float>(c + 1) * width / u;
        const std::uint8_t col = columns[c];
        const bool first = col & app::STRIP_FIRST_HIGH, last = col & app::STRIP_LAST_HIGH;
        // A change of level can fall between two columns, where neither one contains it. The
        // vertical edge is drawn when the previous column ended on a different level from the one
        // this column starts on; column 0 has no predecessor to compare with.
        if (c > 0) {
            const bool previous_last = columns[c - 1] & app::STRIP_LAST_HIGH;
            if (previous_last != first) draw->AddLine(ImVec2(left, y_of(previous_last)), ImVec2(left, y_of(first)), trace, 1.25f);
        }
        // A column that saw both levels is drawn as its first level up to the middle, a
        // full-height stroke, then its last level. This keeps short pulses visible: a column that
        // starts high, dips low and ends high has equal first and last levels, and would look flat
        // if only those were compared.
        const bool both = (col & app::STRIP_SAW_LOW) && (col & app::STRIP_SAW_HIGH);
        if (!both) {
            draw->AddLine(ImVec2(left, y_of(first)), ImVec2(right, y_of(first)), trace, 1.25f);
        } else {
            const float middle = (left + right) * 0.5f;
            draw->AddLine(ImVec2(left, y_of(first)), ImVec2(middle, y_of(first)), trace, 1.25f);
            draw->AddLine(ImVec2(middle, low_y), ImVec2(middle, high_y), trace, 1.25f);
            draw->AddLine(ImVec2(middle, y_of(last)), ImVec2(right, y_of(last)), trace, 1.25f);
        }
    }
}

// Draws one table cell of exact size by hand, so that rows keep the fixed height the list clippers
// rely on. It ends with SameLine, leaving the cursor on the same row; the caller must finish the
// row with an ordinary item or NewLine.
void fixed_cell(float width, float height, std::string_view text, std::optional<ImU32> c = std::nullopt) {
    const ImVec2 min = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width, height));
    auto* draw = ImGui::GetWindowDrawList();
    // Cuts off a long signal name at the cell's edge so it can't run into the next column. Passing
    // true intersects with the current clip rectangle, which keeps half-scrolled rows inside their
    // child window.
    draw->PushClipRect(min, ImVec2(min.x + width, min.y + height), true);
    // Centres the text vertically: a line height of 14 in a 28-point cell starts 7 points down.
    const float y = min.y + (height - ImGui::GetTextLineHeight()) * 0.5f;
    draw->AddText(ImVec2(min.x, y), c.value_or(ImGui::GetColorU32(ImGuiCol_Text)), text.data(), text.data() + text.size());
    draw->PopClipRect();
    ImGui::SameLine();
}

// Dereferences the package waveform and the CPU profile without checking them, so both must be
// present. `cpu_package_waveform_panel` gets here only through the Activity choice, which is made
// from the presence of those same objects.
void activity_display(app::CpuController& controller, bool chinese, const shell::UiFonts& fonts) {
    const app::CpuState& cpu = controller.state();
    const app::CpuCaptureStore& store = *cpu.package.waveform;
    const auto& io = cpu.cpu_profile->observable_io;
    mono(fonts, view::statistics_line(cpu.package.scan_stats, store));
    small_text(fonts, view::store_summary_text(store, chinese));
    widgets::text_view(tr("Filter I/O"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(280);
    widgets::text_field("##cpu-waveform-filter", tr("signal substring").c_str(), controller.waveform_filter());
    widgets::name_last_item("cpu.waveform-filter");
    // The listing is built anew each frame from the filter text in the state, and its row count
    // sizes the scroll area and the clipper below.
    const view::SignalListing listing = view::list_cpu_signals(io, &store, cpu.cpu_waveform_filter);
    small_text(fonts, view::showing_text(listing, io.size(), chinese));
    widgets::name_value("cpu.waveform-listed", static_cast<double>(listing.rows.size()));

    // The header sits outside the scrolling child so it stays put while the rows move. Its widths
    // of 58, 260, 42 and 72 have to match the cells in the row loop, or titles and values drift
    // apart. The final title is plain text, which ends the line.
    ImGui::PushFont(fonts.heading);
    fixed_cell(58, 18, tr("Cell"));
    fixed_cell(260, 18, "I/O");
    fixed_cell(42, 18, tr("Now"));
    fixed_cell(72, 18, tr("Transitions"));
    widgets::text_view(tr("Recent host-timed samples"));
    ImGui::PopFont();

    constexpr float kRow = 28.0f;
    // The distance between row tops is the row height plus the style's item spacing. With a
    // spacing of 4 that is 32, so 5 rows need 162 points, while 10 rows would need 322 and are
    // held to 320 and scrolled.
    const float pitch = kRow + ImGui::GetStyle().ItemSpacing.y;
    const float height = std::min(320.0f, pitch * static_cast<float>(listing.rows.size()) + 2.0f);
    // ImGui takes a child height of 0 to mean all the remaining space, so the height is kept at 1
    // or more.
    ImGui::BeginChild("cpu-composite-waveform-rows", ImVec2(0, std::max(height, 1.0f)), false);
    ImGuiListClipper clipper;
    // Giving the clipper the pitch spares it from measuring a row, but the pitch must then equal
    // the real row advance. Only rows in view are laid out, so `activity_strip` asks for columns
    // just for those.
    clipper.Begin(static_cast<int>(listing.rows.size()), pitch);
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const view::ListedSignal& row = listing.rows[static_cast<std::size_t>(i)];
            fixed_cell(58, kRow, std::to_string(row.cell));
            fixed_cell(260, kRow, row.name);
            // `i` is a position in the listing, whereas `row.index` is the signal's own index.
            // Lookups in the store need the latter, because a filtered listing doesn't line up
            // with the store.
            const view::NowCell now = view::now_cell(store, row.index);
            fixed_cell(42, kRow, now.text, colour(now.colour));
            fixed_cell(72, kRow, std::to_string(row.transitions));
            activity_strip(controller, store, row.index, kRow);
        }
    }
    clipper.End();
    ImGui::EndChild();
}

// Expects an imported run and its waveform to exist, as both are dereferenced unchecked; the
// Imported choice in `cpu_package_waveform_panel` guards the call. `height` is the height of the
// enclosing child window, not of the plot.
void imported_display(app::CpuController& cpu, bool chinese, app::FrameContext& ctx, const shell::UiFonts& fonts, float height) {
    const app::CpuPackageRun& run = *cpu.state().cpu_package_run;
    capture::Waveform& shown = *cpu.imported_waveform();
    // The fallback device is a named local because `device` is a reference that may be bound to
    // it. A temporary could be gone before the pins are read further down.
    const model::JtagDevice none;
    const model::JtagDevice& device = shown.device(none);
    const std::uint64_t samples = waveform::retained_sample_count(shown.history());
    const std::size_t signals = shown.history().watched_pins().size();
    widgets::coloured_text(widgets::kTitleText, tr("Imported CPU package waveform"));
    widgets::name_last_item("cpu.imported-title");
    ImGui::SameLine();
    mono(fonts, i18n::translate_fill(chinese, "{samples} samples · {signals} signals", {{"samples", samples}, {"signals", signals}}));
    small_text(fonts, i18n::translate_fill(chinese,
                                           "Source: {path} ({source}) · file analysis only; this is not a live hardware scan result.",
                                           {{"path", base::to_utf8_lossy(run.path.string())}, {"source", shown.source()}}));
    // The cursor position is relative to the enclosing child, so the subtraction leaves what the
    // title and source lines did not use: 420 with the cursor at 60 gives 360. The plot keeps at
    // least 200 even when those lines wrap a lot.
    ImGui::BeginChild("cpu-package-imported-area", ImVec2(0, std::max(height - ImGui::GetCursorPosY(), 200.0f)), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    // Position and size are read while the child is the current window; after EndChild the same
    // calls would describe its parent.
    const ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    waveform_view::scroll_area_with_id(waveform::record_of(shown), device.pins, "cpu-package-imported-waveform", ctx, fonts);
    ImGui::EndChild();
    widgets::name_rect("cpu.imported-waveform", min, ImVec2(min.x + size.x, min.y + size.y));
}

// The package waveform view; `fill` makes it take the whole page (for the screenshot report).
app::Rect cpu_package_waveform_panel(app::CpuController& cpu, bool chinese, app::FrameContext& ctx, const shell::UiFonts& fonts,
                                     bool fill) {
    // Two rectangles are kept. This corner, above the separator and heading, starts the one
    // registered as "cpu.waveform", while the returned panel starts below the explanatory text.
    const ImVec2 top = ImGui::GetCursorScreenPos();
    ImGui::Separator();
    heading(fonts, "CPU Package Waveform — coarse I/O activity");
    small_text(fonts, tr("This area is managed by the CPU package and shows only sampling state and toggle overview; it never reads or "
                         "changes the regular waveform's trigger, time range, pin types or memory settings. Without a filter, at most 64 "
                         "toggling signals are listed so an agent can analyse them first."));
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // Inside the page's scroll area the view takes at least a usable height of its own.
    const float height = fill ? avail.y : std::max(avail.y, 420.0f);
    const app::Rect panel{min.x, min.y, min.x + avail.x, min.y + height};

    const app::CpuState& state = cpu.state();
    // The choice rests on three facts: whether a package run exists, which profile is loaded (null
    // for none) and whether a package waveform exists. The branches below depend on it before they
    // dereference anything.
    const view::CpuWaveformDisplay display = view::cpu_waveform_display(
        state.cpu_package_run.has_value(), state.cpu_profile ? &*state.cpu_profile : nullptr, state.package.waveform.has_value());
    switch (display) {
        case view::CpuWaveformDisplay::Imported:
            ImGui::BeginChild("cpu-package-waveform-view", ImVec2(0, height), false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
            imported_display(cpu, chinese, ctx, fonts, height);
            ImGui::EndChild();
            break;
        case view::CpuWaveformDisplay::Activity: activity_display(cpu, chinese, fonts); break;
        // Every other state draws no waveform, just a translated message chosen from the same
        // display value.
        default:
            widgets::coloured_text(colour(view::CPU_GRAY), tr(view::cpu_waveform_message(display)));
            widgets::name_last_item("cpu.waveform-message");
            break;
    }
    // The bottom comes from the last item drawn, so this rectangle follows the actual content,
    // whereas the returned panel uses the computed height.
    widgets::name_rect("cpu.waveform", top, ImVec2(top.x + avail.x, ImGui::GetItemRectMax().y));
    return panel;
}

// ---- the panel ----

void waveform_controls(app::CpuController& cpu, const app::CpuPackageContext& context, app::CpuCableOwner& cable,
                       const view::CpuPanelInputs& in) {
    // All three buttons are always drawn, and their enabled state comes from the same inputs, so
    // the row keeps its layout as the capture state changes. Stop and clear are also handed the
    // cable owner.
    if (gated_button("Start CPU Waveform", "cpu-waveform-start", "cpu.start-waveform", view::start_waveform_enabled(in),
                     "An isolated FTDI worker runs the TAP, ID and IR safety pre-check, then starts a bounded-RAM read-only SAMPLE scan")) {
        cpu.check_waveform_start(context.package_installed);
    }
    ImGui::SameLine();
    // The empty hover text means that this button shows no tooltip, even while enabled.
    if (gated_button("Stop CPU Waveform", "cpu-waveform-stop", "cpu.stop-waveform", view::stop_waveform_enabled(in), {})) {
        cpu.stop_waveform(tr("CPU waveform stopped normally; FTDI is available again."), cable);
    }
    ImGui::SameLine();
    if (gated_button("Clear CPU Waveform", "cpu-waveform-clear", "cpu.clear-waveform", view::clear_waveform_enabled(in),
                     "Stops the CPU waveform first, then clears the package's own RAM ring; hardware IDs already read are kept")) {
        cpu.clear_waveform(cable);
    }
}

// Label, enabled state and hover text of each step come together from the view layer, so the
// wording can vary with the state while the widget suffix and registered name stay fixed here.
void id_first_steps(app::CpuController& cpu, app::CpuCableOwner& cable, const view::CpuPanelInputs& in) {
    const view::StepButton read = view::read_id_step(in);
    if (gated_button(read.label, "cpu-read-id", "cpu.read-id", read.enabled, read.hover))
        cpu.report_unavailable();
    ImGui::SameLine();
    const view::StepButton import = view::import_bsdl_step(in);
    if (gated_button(import.label, "cpu-import-bsdl", "cpu.import-bsdl", import.enabled, import.hover))
        cpu.report_import_unavailable();
    ImGui::SameLine();
    // The string given to OpenPopup must match the one in BeginPopup below, and both calls must
    // sit at the same level of ImGui's ID stack, or the menu never appears.
    if (ImGui::Button((tr("More CPU tools") + "##cpu-more-tools").c_str())) ImGui::OpenPopup("cpu-more-tools-menu");
    widgets::name_last_item("cpu.more-tools");
    if (ImGui::BeginPopup("cpu-more-tools-menu")) {
        const view::StepButton verify = view::verify_topology_step(in);
        if (gated_button(verify.label, "cpu-verify", "cpu.verify-topology", verify.enabled, verify.hover)) {
            cpu.report_unavailable();
            // A plain button, unlike an ImGui menu item, does not close the popup it sits in, so
            // each action here closes it explicitly.
            ImGui::CloseCurrentPopup();
        }
        const view::StepButton snapshot = view::snapshot_step(in);
        if (gated_button(snapshot.label, "cpu-snapshot", "cpu.snapshot", snapshot.enabled, snapshot.hover)) {
            cpu.report_unavailable();
            ImGui::CloseCurrentPopup();
        }
        if (gated_button("Clear local CPU data", "cpu-clear-local", "cpu.clear-local-data", view::clear_local_data_enabled(in), {})) {
            ImGui::CloseCurrentPopup();
            cpu.stop_waveform_and_discard(cable);
        }
        ImGui::EndPopup();
    }
}

// The detection block: a framed group sized to its rows (label column, then the coloured value).
void detection_frame(bool chinese, const view::CpuPanelInputs& in, const shell::UiFonts& fonts) {
    // A validation or a waveform capture in progress both count as running when the attempt's
    // events are summed up.
    const view::AttemptSummary summary = view::attempt_summary(*in.events, in.validation_running || in.waveform_running);
    const auto rows = view::detection_rows(in, summary, chinese);
    // All labels are measured before any row is drawn, because the value column has to clear the
    // widest of them, and label widths change with the language.
    float label_width = 0;
    for (const auto& row : rows) label_width = std::max(label_width, ImGui::CalcTextSize(row.label.c_str()).x);

    auto* draw = ImGui::GetWindowDrawList();
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    // The frame's height is known only once its rows have been laid out and wrapped, yet its
    // background must lie beneath them. The rows therefore go into channel 1 first, the background
    // into channel 0 later, and the merge puts channel 0 underneath.
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(top.x + 6, top.y + 6));
    ImGui::BeginGroup();
    widgets::semibold_label(fonts, 13, tr("CPU JTAG detection"));
    ImGui::Dummy(ImVec2(0, 3));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 5));
    // ImGui expects the wrap position relative to the window, so the window's left edge is taken
    // off the screen coordinate. The 12 points keep wrapped values clear of the frame's right
    // border.
    ImGui::PushTextWrapPos(top.x + width - 12 - ImGui::GetWindowPos().x);
    // Worked out once from the widest label, so that every row's value starts in the same column.
    const float value_x = ImGui::GetCursorPosX() + label_width + 18;
    for (const auto& row : rows) {
        widgets::text_view(row.label);
        ImGui::SameLine(value_x);
        value_text(row, fonts);
    }
    ImGui::PopTextWrapPos();
    ImGui::PopStyleVar();
    ImGui::EndGroup();
    // Read straight after EndGroup, when the whole group counts as the last item. The 6 points
    // match the inset used at the top.
    const float bottom = ImGui::GetItemRectMax().y + 6;
    draw->ChannelsSetCurrent(0);
    const float rounding = ImGui::GetStyle().FrameRounding;
    draw->AddRectFilled(top, ImVec2(top.x + width, bottom), IM_COL32(28, 28, 28, 255), rounding);
    draw->AddRect(top, ImVec2(top.x + width, bottom), ImGui::GetColorU32(ImGuiCol_Border), rounding);
    draw->ChannelsMerge();
    widgets::name_rect("cpu.detection", top, ImVec2(top.x + width, bottom));
    // Moves layout to just below the frame's padding. The zero-height item that follows makes
    // ImGui register the new position and the full width, since moving the cursor alone doesn't
    // reliably extend the window's content.
    ImGui::SetCursorScreenPos(ImVec2(top.x, bottom));
    ImGui::Dummy(ImVec2(width, 0));
}

// Called only when the snapshot has rows. Header widths of 55 and 300 mirror the cells in the loop
// and must be changed together with them.
void snapshot_table(const app::CpuController& cpu, const shell::UiFonts& fonts) {
    const auto& rows = cpu.state().package.io_snapshot;
    ImGui::Separator();
    heading(fonts, "Local I/O snapshot");
    ImGui::PushFont(fonts.heading);
    widgets::coloured_text(colour(view::CPU_LIGHT_GREEN), tr("Local single-device snapshot passed"));
    ImGui::PopFont();
    widgets::text_view(tr("This session only; not official support."));
    ImGui::PushFont(fonts.heading);
    fixed_cell(55, 18, tr("Cell"));
    fixed_cell(300, 18, "I/O");
    widgets::text_view(tr("Value"));
    ImGui::PopFont();
    constexpr float kRow = 20.0f;
    const float pitch = kRow + ImGui::GetStyle().ItemSpacing.y;
    // With an item spacing of 4 the pitch is 24, so 10 rows make the list 242 points high, and 15
    // rows would need 362 and scroll within 360.
    ImGui::BeginChild("cpu-io-snapshot-rows", ImVec2(0, std::min(360.0f, pitch * static_cast<float>(rows.size()) + 2)), false);
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(rows.size()), pitch);
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const app::CpuIoSnapshotRow& row = rows[static_cast<std::size_t>(i)];
            fixed_cell(55, kRow, std::to_string(row.cell));
            fixed_cell(300, kRow, row.name);
            fixed_cell(20, kRow, row.value ? "1" : "0", colour(row.value ? view::CPU_LIGHT_GREEN : view::CPU_LIGHT_BLUE));
            // Each `fixed_cell` leaves the cursor on its own line, so without this the next row
            // would carry on to the right. The line keeps its 20-point height, which the clipper's
            // pitch counts on.
            ImGui::NewLine();
        }
    }
    clipper.End();
    ImGui::EndChild();
}

app::Rect cpu_boundary_io_panel(app::CpuController& cpu, const app::CpuPackageContext& context, app::CpuCableOwner& cable,
                                app::FrameContext& ctx, const shell::UiFonts& fonts) {
    const bool chinese = context.chinese;
    // Gathered once at the top and passed to the detection frame, the step buttons and the
    // waveform buttons, so they don't each derive their own view of the state.
    const view::CpuPanelInputs in = cpu.panel_inputs(context);
    ImGui::PushFont(fonts.title);
    widgets::text_view(tr("CPU Boundary I/O Package"));
    ImGui::PopFont();
    widgets::name_last_item("cpu.panel");
    wrapped(std::nullopt, tr("This package reads the physical JTAG chain/IDCODE first, then pairs a local BSDL. The CPU waveform uses its "
                             "own coarse-state workspace and does not apply the regular pin waveform's types, triggers, display range or "
                             "memory settings. Every read and write is listed in the Engineering JTAG Trace below."));
    ImGui::Dummy(ImVec2(0, 6));
    detection_frame(chinese, in, fonts);
    ImGui::Dummy(ImVec2(0, 6));
    ImGui::Separator();
    heading(fonts, "CPU I/O Controls — ID first");
    id_first_steps(cpu, cable, in);
    // The confirmation appears only for a loaded profile that declares compliance patterns. The
    // checkbox edits the controller's flag in place, so no copy is held here.
    if (in.profile && in.profile->has_compliance_patterns) {
        ImGui::Dummy(ImVec2(0, 6));
        ImGui::Checkbox((tr("I have confirmed the compliance straps against the BSDL and the board design, and the target is not in "
                            "configuration/programming") + "##cpu-compliance").c_str(),
                        &cpu.compliance_confirmation());
        widgets::name_last_item("cpu.compliance");
        small_text(fonts, tr("This confirmation never shows or saves compliance pin names or values; confirm again after every load or "
                             "reconnect."));
    }
    waveform_controls(cpu, context, cable, in);
    wrapped(colour(view::waveform_status_colour(in)), cpu.state().cpu_waveform_status);
    widgets::name_last_item("cpu.waveform-status");

    // With "###" ImGui takes the ID only from what follows, so the section stays open or closed as
    // the user left it although the event count and the language change the visible title.
    const std::string section = i18n::translate_fill(chinese, "CPU JTAG local reads and writes (last / current attempt, {count})",
                                                     {{"count", cpu.state().package.trace.events.size()}}) + "###cpu-trace-section";
    // The Once condition opens the section the first time it is shown in a session and leaves
    // later clicks by the user alone.
    ImGui::SetNextItemOpen(true, ImGuiCond_Once);
    if (ImGui::CollapsingHeader(section.c_str())) cpu_jtag_events_panel(cpu, context, fonts, 190);
    ImGui::Dummy(ImVec2(0, 4));
    wrapped(colour(view::step_message_colour(in)), cpu.state().cpu_status);
    widgets::name_last_item("cpu.step-message");

    if (in.profile) {
        ImGui::Dummy(ImVec2(0, 6));
        labelled_grid("cpu-local-profile-summary", view::profile_summary_rows(*in.profile, in.observed_idcodes, chinese), fonts, 4);
        small_text(fonts, tr("Linkage roles (e.g. VCC, GND) in the BSDL PORT count toward all port bits but are not eligible for snapshots. "
                             "The physical package pin/ball count comes from PIN_MAP; snapshots keep only safe input/observe/bidir I/O, "
                             "up to 3,200 rows."));
        // These notes concern ID rules of the composite kind, where several ID records are
        // compared as a set, so other profiles do not show them.
        if (in.profile->id_rule.kind == cpu_models::CpuIdcodeRuleKind::Composite) {
            small_text(fonts, tr("A composite TAP's IDs are only pre-checked as an unordered set that keeps duplicates; the signal mapping "
                                 "between BSDL and physical TDO is still provisional. Identical ID records cannot be told apart by ID "
                                 "alone; this does not mean any model is officially supported."));
        }
    }
    // Passing false for `fill` gives the view its minimum height of 420, because the page around
    // it scrolls. The rectangle is kept until the end, as the snapshot table is drawn after it.
    const app::Rect panel = cpu_package_waveform_panel(cpu, chinese, ctx, fonts, false);
    if (!cpu.state().package.io_snapshot.empty()) snapshot_table(cpu, fonts);
    return panel;
}

}  // namespace

// Takes the controller as const: it reads the trace and changes nothing. Count, dropped events and
// clock share the title line through SameLine, and the optional ones add themselves only when
// there is something to report.
void cpu_jtag_events_panel(const app::CpuController& controller, const app::CpuPackageContext& context, const shell::UiFonts& fonts,
                           float max_height) {
    const app::CpuState& cpu = controller.state();
    const app::CpuJtagTrace& trace = cpu.package.trace;
    widgets::semibold_label(fonts, 13, tr("Engineering JTAG Trace (complete record of normal and failed steps)"));
    ImGui::SameLine();
    ImGui::TextUnformatted("|");
    ImGui::SameLine();
    mono(fonts, view::trace_count_text(trace.events.size()));
    widgets::name_last_item("cpu.trace-count");
    if (trace.dropped > 0) {
        ImGui::SameLine();
        widgets::coloured_text(colour(view::CPU_YELLOW), i18n::translate_fill(context.chinese, "dropped {count} oldest", {{"count", trace.dropped}}));
    }
    if (cpu.package.tck_hz) {
        ImGui::SameLine();
        ImGui::TextUnformatted("|");
        ImGui::SameLine();
        mono(fonts, view::tck_text(*cpu.package.tck_hz));
    }
    small_text(fonts, tr("Lists the actual operations, TX/RX bit counts, IDCODE, expected value/mask, TAP, IR, BSR and TCK automatically; "
                         "no separate Debug button needed. File names and entities loaded on this computer are shown, I/O signal names "
                         "appear in the waveform and snapshot; a customer BSDL never becomes a built-in default model."));
    // Returning here means that an empty trace shows neither table nor scroll area, and
    // "cpu.trace-empty" is registered in place of "cpu.trace".
    if (trace.events.empty()) {
        widgets::coloured_text(colour(view::CPU_GRAY), tr("No JTAG trace yet. After Read ID or starting the CPU waveform, normal and failed "
                                                          "steps are listed in order."));
        widgets::name_last_item("cpu.trace-empty");
        return;
    }
    const std::optional<backends::AdapterKind> adapter = context.connected_adapter;
    // These values are the same for every event, so they are worked out once per frame ahead of
    // the row loop. A null profile pointer stands for no profile loaded.
    const view::TraceFrameValues values = view::trace_frame_values(cpu.cpu_profile ? &*cpu.cpu_profile : nullptr, cpu.cpu_observed_idcodes,
                                                                   adapter, cpu.package.tck_hz, cpu.package.sample_frames);
    // The child takes the full `max_height` however few events there are, and scrolls when they
    // need more.
    ImGui::BeginChild("cpu-local-jtag-events", ImVec2(0, max_height), false);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(7, 1.5f));
    if (ImGui::BeginTable("cpu-local-jtag-event-grid", 6, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        // The titles form an ordinary first row, not a frozen header, so they scroll away with the
        // events.
        ImGui::TableNextRow();
        ImGui::PushFont(fonts.heading);
        for (const char* title : {"Time", "Dir", "Stage", "Bits", "Result", "Operation / actual / expected"}) {
            ImGui::TableNextColumn();
            widgets::text_view(tr(title));
        }
        ImGui::PopFont();
        // There is no clipper here: every retained event is formatted and laid out each frame, so
        // the cost grows with the length of the trace.
        for (const app::CpuJtagEvent& event : trace.events) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            mono(fonts, view::event_time_text(event.time_us));
            ImGui::TableNextColumn();
            mono(fonts, app::direction_text(event.direction));
            ImGui::TableNextColumn();
            widgets::text_view(app::stage_text(event.stage));
            ImGui::TableNextColumn();
            mono(fonts, view::event_bits_text(event.bits));
            ImGui::TableNextColumn();
            widgets::coloured_text(colour(view::result_colour(event.result)), app::result_text(event.result));
            ImGui::TableNextColumn();
            // The formatter gets the whole event list along with the current event, so a row's
            // text can draw on other steps of the trace.
            mono(fonts, view::operation_text(event, values, trace.events));
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
    // After EndChild the whole scroll area is the last item, so the name covers the list and not
    // its final cell.
    widgets::name_last_item("cpu.trace");
}

app::Rect cpu_package_page(app::CpuController& cpu, const app::CpuPackageContext& context, app::CpuCableOwner& cable,
                           bool report_only, app::FrameContext& ctx, const shell::UiFonts& fonts) {
    // In report mode the view is drawn straight into the current window with `fill` set, so it
    // takes the height that is left with no 420-point minimum. None of the buttons are drawn on
    // this path.
    if (report_only) return cpu_package_waveform_panel(cpu, context.chinese, ctx, fonts, true);
    ImGui::BeginChild("cpu-models-workspace-scroll", ImVec2(0, 0), false);
    const app::Rect panel = cpu_boundary_io_panel(cpu, context, cable, ctx, fonts);
    // ImGui requires EndChild whatever BeginChild returned, so the panel is drawn without testing
    // that result.
    ImGui::EndChild();
    return panel;
}

}  // namespace qv::ui::pages::cpu
