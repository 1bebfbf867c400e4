// The Terminal page: the serial terminal's preferences and whether its log runs.
#include "app/terminal/terminal_controller.h"
#include "ui/pages/settings/settings_pages.h"
#include "ui/pages/settings/settings_widgets.h"
#include "ui/widgets/widget_names.h"

namespace qv::ui::pages::settings {
namespace {

// The widget name serves both as the id suffix and as the name under which the state is published.
// The checkbox writes into the caller's variable, so the published 1 or 0 already includes a click
// made in this frame.
void check_box(std::string_view english, std::string_view widget, bool& value) {
    const std::string label = widgets::tr(english) + "##" + std::string(widget);
    ImGui::Checkbox(label.c_str(), &value);
    widgets::name_last_item(widget);
    widgets::name_value(widget, value ? 1 : 0);
}

}  // namespace

void terminal_settings_page(app::TerminalController& terminal, const shell::UiFonts& fonts) {
    heading(fonts, "Terminal");
    // Bound by reference, so the checkboxes edit the controller's own form; a copy would lose each
    // change at the end of the frame.
    auto& form = terminal.form();
    check_box("Tera Term compatible format", "settings.terminal.tera_term", form.tera_term_compatible);
    check_box("Enable macros", "settings.terminal.macros", form.macro_enabled);
    check_box("Show timestamps", "settings.terminal.timestamps", form.show_timestamps);
    check_box("Show what I send (local echo)", "settings.terminal.local_echo", form.local_echo);
    const auto& state = terminal.state();
    // The path is optional even while logging: with one the line shows it, without one it reads
    // "Terminal log: active". Logging is only reported here, not switched.
    if (state.logging)
        widgets::text_view("Terminal log: " + (state.log_path ? state.log_path->string() : std::string("active")));
    else
        widgets::text_view(widgets::tr("Terminal log: stopped (use the Terminal tab to start)"));
}

}  // namespace qv::ui::pages::settings
