// MainApp::on_exit and the clear colour.
#include "app/main_app.h"

#include "platform/zero_fill.h"

namespace qv::app {

void MainApp::on_exit() {
    // The CPU package page's texts are overwritten before the state is dropped.
    platform::zero_fill(cpu_status);
    platform::zero_fill(cpu_waveform_filter);
    platform::zero_fill(cpu_waveform_status);
    // Worker threads (Agent Bridge, scan worker, terminal workflow and reader, recording save
    // and load) are stopped and joined here in that order by the subsystems that start them.
}

std::array<float, 4> MainApp::clear_color() {
    constexpr float grey = 20.0f / 255.0f;
    return {grey, grey, grey, 1.0f};
}

}  // namespace qv::app
