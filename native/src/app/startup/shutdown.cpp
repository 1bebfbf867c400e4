// MainApp::on_exit and the clear colour.
#include "app/agent/agent_controller.h"
#include "app/adapters/cpu_cable_road.h"
#include "app/cpu/cpu_controller.h"
#include "app/main_app.h"
#include "app/recording/recording_controller.h"

#include "platform/zero_fill.h"

#include <cstdio>

namespace qv::app {

namespace {

void stop_capture_workers(MainApp& app) {
    app.capture().on_exit();
    app.adapters().forget_chain_read();
    app.recording().on_exit();
    app.adapters().on_exit();
}

}  // namespace

void MainApp::on_exit(ExitCause cause) {
    agent().close_store_reads();
    // An end request does not wait for a save: it stops, and no file takes the target's name.
    if (cause == ExitCause::EndRequest) {
        if (const auto save = recording_->save_job(); save && recording_->stop_save()) {
            std::fprintf(stderr, "Quellmar Vorn: the end request stopped the waveform save to %s; nothing was saved.\n",
                         save->path.string().c_str());
            std::fflush(stderr);
        }
    }
    updater_->on_exit();
    // The compare panes let their loads go and drop their recordings.
    compare_->reset();
    // The CPU package's waveform, trace, texts and profile are overwritten before the state is
    // dropped; a running CPU waveform worker is joined first.
    CpuCableRoad cable(*this);
    cpu_->wipe(cable);
    // Worker threads (Agent Bridge, the controllers' (terminal workflow and reader), scan worker,
    // recording save and load) are stopped and joined here in that order by their subsystems.
    agent().on_exit();
    for (Controller* controller : controllers_) controller->on_exit();
    stop_capture_workers(*this);
}

std::array<float, 4> MainApp::clear_color() {
    constexpr float grey = 20.0f / 255.0f;
    return {grey, grey, grey, 1.0f};
}

}  // namespace qv::app