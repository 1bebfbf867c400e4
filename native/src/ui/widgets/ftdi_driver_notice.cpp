/*
 * Stacks a translated amber heading, the notice's text as given, wrapped at the window's right
 * edge, and a link that opens the notice's driver page.
 */
#include "ui/widgets/ftdi_driver_notice.h"

#include "app/window/web_page.h"
#include "ui/widgets/link_button.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::widgets {

void ftdi_driver_notice(const app::view::FtdiDriverNotice& notice) {
    coloured_text(IM_COL32(251, 191, 36, 255), tr(notice.heading));
    ImGui::PushTextWrapPos(0);
    text_view(notice.text);
    ImGui::PopTextWrapPos();
    if (link_button(tr("Get the FTDI driver"), "ftdi-driver-link")) app::open_web_page(notice.driver_page);
    // Must directly follow the link, whose rectangle it reads.
    name_last_item("ftdi_driver_notice.link");
}

}  // namespace qv::ui::widgets
