// The General page: interface language and the workspace files.
#include "ui/pages/settings/settings_pages.h"
#include "ui/pages/settings/settings_widgets.h"
#include "ui/pages/settings/workspace_settings_section.h"
#include "ui/widgets/language_selector.h"

namespace qv::ui::pages::settings {

// Draws the language choice and then the workspace section, each by a function of its own; the
// page keeps no state and only passes the controllers on.
void general_page(app::SharedServices& services, app::WorkspaceController& workspace, const shell::UiFonts& fonts) {
    heading(fonts, "Language");
    widgets::language_selector(services);
    // heading and small_note translate the text they are given, so plain English is passed here.
    small_note(fonts, "English is the default. Switching only changes the text; layout and behaviour stay the same.");
    ImGui::Separator();
    heading(fonts, "Workspace");
    workspace_settings_section(workspace);
    // wrapped prints its text as it is, so the translation has to be done at the call.
    wrapped(widgets::tr("Workspace includes devices, pin names/types/visibility/order, Bus definitions, and capture "
                        "preferences. Waveform samples are stored separately as .qm recordings (.qmwave remains "
                        "loadable)."));
}

}  // namespace qv::ui::pages::settings
