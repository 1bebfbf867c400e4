/*
 * Works directly on MainApp's waveform_compare: a path chosen in the dialog starts a background
 * load, and the later polls collect its result for as long as the package is installed.
 */
#include "app/compare/compare_operations.h"

#include "app/frame/ui_waker.h"
#include "app/main_app.h"
#include "platform/open_dialog.h"

namespace qv::app {

void compare_load_dialog(MainApp& app, CompareSide side) {
    const auto path = platform::show_open_dialog({"Quellmar waveform", {"qm", "qmwave", "vcd", "json"}});
    if (!path) return;
    start_compare_load(app.waveform_compare.pane(side), *path, app.chinese(), [] { wake_ui(); });
}

void poll_compare_window_loads(MainApp& app) {
    if (!app.packages.installed(FeaturePackageId::WaveformCompare)) return;
    poll_compare_loads(app.waveform_compare, app.chinese());
}

}  // namespace qv::app
