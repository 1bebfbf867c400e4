// What a workspace keeps of the serial terminal: the form's rate, line ending, echo and
// timestamp switches and the macro with its switches.
#include "app/terminal/terminal_controller.h"

namespace qv::app {
namespace {

// The workspace file and the terminal name the same four endings by the same numbers.
static_assert(static_cast<int>(formats::workspace::LineEnding::CrLf) == static_cast<int>(terminal::LineEnding::CrLf));
static_assert(static_cast<int>(formats::workspace::LineEnding::Lf) == static_cast<int>(terminal::LineEnding::Lf));
static_assert(static_cast<int>(formats::workspace::LineEnding::Cr) == static_cast<int>(terminal::LineEnding::Cr));
static_assert(static_cast<int>(formats::workspace::LineEnding::None) == static_cast<int>(terminal::LineEnding::None));

}  // namespace

formats::workspace::TerminalPreferences TerminalController::preferences() const {
    const TerminalForm& form = state_.form;
    return {.baud_rate = form.baud_rate,
            .macro_enabled = form.macro_enabled,
            .tera_term_compatible = form.tera_term_compatible,
            .macro_text = form.macro_text,
            .line_ending = static_cast<formats::workspace::LineEnding>(form.line_ending),
            .show_timestamps = form.show_timestamps,
            .local_echo = form.local_echo};
}

void TerminalController::apply_preferences(const formats::workspace::TerminalPreferences& prefs) {
    TerminalForm& form = state_.form;
    form.baud_rate = prefs.baud_rate;
    form.macro_enabled = prefs.macro_enabled;
    form.tera_term_compatible = prefs.tera_term_compatible;
    form.macro_text = prefs.macro_text;
    form.line_ending = static_cast<terminal::LineEnding>(prefs.line_ending);
    form.show_timestamps = prefs.show_timestamps;
    form.local_echo = prefs.local_echo;
}

}  // namespace qv::app
