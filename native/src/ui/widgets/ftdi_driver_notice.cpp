#include "ui/widgets/ftdi_driver_notice.h"

#include "platform/web_browser.h"
#include "ui/widgets/link_button.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::widgets {

void ftdi_driver_notice(const backends::ftdi_mpsse::FtdiDriverError& error) {
    namespace ftdi = backends::ftdi_mpsse;
    coloured_text(IM_COL32(251, 191, 36, 255), tr(ftdi::ftdi_driver_notice_heading(error)));
    ImGui::PushTextWrapPos(0);
    text_view(ftdi::ftdi_driver_error_text(error));
    ImGui::PopTextWrapPos();
    if (link_button(tr("Get the FTDI driver"), "ftdi-driver-link")) {
        (void)platform::open_in_web_browser(ftdi::kFtdiDriverPage);
    }
    name_last_item("ftdi_driver_notice.link");
}

}  // namespace qv::ui::widgets
