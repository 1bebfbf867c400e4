/*
 * Forwards the main loop's calls to a single heap-held application object. Construction creates
 * that object before registering the modal-wait hook, and destruction clears the hook first, so
 * the raw pointer captured in the hook stays valid while it is registered.
 */
#include "app/startup/running_program.h"

#include "app/main_app.h"
#include "platform/modal_wait.h"

namespace qv::app {

RunningProgram::RunningProgram(const StartupInputs& inputs) : app_(std::make_unique<MainApp>(MainApp::create(inputs))) {
    // The application stays where it is for the program's life: the hook may point at it.
    platform::set_modal_wait_hook([app = app_.get()] { app->keep_capture_going(); });
}

// The body runs before members are destroyed, so the hook is gone before app_ is freed.
RunningProgram::~RunningProgram() { platform::set_modal_wait_hook({}); }

void RunningProgram::frame_started(const std::vector<FrameHook*>& hooks, FrameStart& start) {
    for (FrameHook* hook : hooks) hook->frame_started(*app_, start);
}

void RunningProgram::update(FrameContext& ctx, FramePainter& painter) { app_->update(ctx, painter); }

void RunningProgram::frame_ended(const std::vector<FrameHook*>& hooks, FrameEnd& end) {
    for (FrameHook* hook : hooks) hook->frame_ended(*app_, end);
}

i18n::UiLanguage RunningProgram::language() const { return app_->services().language(); }

void RunningProgram::on_exit(ExitCause cause) { app_->on_exit(cause); }

std::array<float, 4> RunningProgram::clear_color() { return MainApp::clear_color(); }

}  // namespace qv::app
