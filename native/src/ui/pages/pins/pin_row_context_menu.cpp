/*
 * Builds a pin row's context menu and hands back at most one chosen action per frame; nothing here
 * changes a pin. A fixed pin gets a short list that leaves as soon as an entry is clicked. Other
 * pins get the long list, which is drawn to its end while the choice is remembered. The drawing
 * has to happen inside an open popup, which the Name cell provides.
 */
#include "ui/pages/pins/pin_row_context_menu.h"

#include "app/pins/pin_order.h"
#include "i18n/translate.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

#include <string>

namespace qv::ui::pages::pins {
namespace {

using app::PinRowAction;
using app::PinRowActionKind;

// One menu entry; `name` is the GUI tests' name for it.
bool item(const std::string& text, const char* name) {
    // ImGui derives the entry's id from its translated text, so two entries of one menu must not
    // translate to the same words.
    const bool chosen = ImGui::Selectable(text.c_str(), false);
    widgets::name_last_item(name);
    return chosen;
}

std::optional<PinRowAction> short_form(const shell::UiFonts& fonts) {
    ImGui::TextDisabled("%s", widgets::tr("Fixed pin (power / ground / NC)").c_str());
    ImGui::PushFont(fonts.small);
    ImGui::TextDisabled("%s", widgets::tr("Kept after the usable pins; not captured.").c_str());
    ImGui::PopFont();
    ImGui::Separator();
    if (item(widgets::tr("Rename..."), "pins.menu.rename")) return PinRowAction::of(PinRowActionKind::Rename);
    if (item(widgets::tr("Copy name"), "pins.menu.copy")) return PinRowAction::of(PinRowActionKind::CopyNames);
    return std::nullopt;
}

// The choice is stored rather than returned at once, so the calls that follow still run, above all
// the EndDisabled that must pair with BeginDisabled.
std::optional<PinRowAction> full_form(const model::Pin& pin, std::size_t target_count) {
    // With 3 targets "Show in waveform{scope}" becomes "Show in waveform (3 pins)"; with 0 or 1
    // the placeholder is filled with nothing.
    const std::string scope =
        target_count >= 2 ? widgets::tr_fill(" ({target_count} pins)", {{"target_count", target_count}}) : std::string();
    const auto scoped = [&](const char* templ) { return widgets::tr_fill(templ, {{"scope", scope}}); };

    std::optional<PinRowAction> chosen;
    if (item(widgets::tr("Rename..."), "pins.menu.rename")) chosen = PinRowAction::of(PinRowActionKind::Rename);
    ImGui::BeginDisabled(!pin.custom_name.has_value());
    if (item(widgets::tr("Restore original name"), "pins.menu.restore")) chosen = PinRowAction::of(PinRowActionKind::RestoreName);
    ImGui::EndDisabled();
    // EndDisabled adds no item, so the hover test still refers to the restore entry.
    if (pin.custom_name && ImGui::IsItemHovered()) {
        const std::string tip = widgets::tr_fill("Back to the BSDL name {name}", {{"name", pin.name}});
        ImGui::SetTooltip("%s", tip.c_str());
    }
    ImGui::Separator();
    if (item(scoped("Show in waveform{scope}"), "pins.menu.show")) chosen = PinRowAction::set_visible(true);
    if (item(scoped("Hide from waveform{scope}"), "pins.menu.hide")) chosen = PinRowAction::set_visible(false);
    if (item(scoped("Show only these{scope}"), "pins.menu.show_only")) chosen = PinRowAction::of(PinRowActionKind::ShowOnly);
    ImGui::Separator();
    if (item(scoped("Move to top{scope}"), "pins.menu.top")) chosen = PinRowAction::of(PinRowActionKind::MoveToTop);
    if (item(scoped("Move to bottom{scope}"), "pins.menu.bottom")) chosen = PinRowAction::of(PinRowActionKind::MoveToBottom);
    ImGui::Separator();
    if (item(widgets::tr("Use as trigger"), "pins.menu.trigger")) chosen = PinRowAction::of(PinRowActionKind::UseAsTrigger);
    // Only the label depends on the count; the test name stays the same.
    if (item(widgets::tr(target_count >= 2 ? "Copy names" : "Copy name"), "pins.menu.copy"))
        chosen = PinRowAction::of(PinRowActionKind::CopyNames);
    if (chosen) ImGui::CloseCurrentPopup();
    return chosen;
}

}  // namespace

std::optional<app::PinRowAction> pin_row_context_menu(const model::Pin& pin, std::size_t target_count, const shell::UiFonts& fonts) {
    if (app::is_fixed_pin(pin)) return short_form(fonts);
    return full_form(pin, target_count);
}

}  // namespace qv::ui::pages::pins
