/*
 * Reads the developer tools' environment variable and leaves the meaning of its value to the
 * device page's rule.
 */
#include "app/settings/developer_tools.h"

#include "app/view/device_page.h"
#include "platform/environment_variable.h"

namespace qv::app {

bool developer_tools_enabled_now() {
    return view::developer_tools_enabled(platform::environment_variable(view::DEVELOPER_TOOLS_VARIABLE));
}

}  // namespace qv::app
