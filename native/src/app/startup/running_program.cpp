#include "app/startup/running_program.h"

#include "app/main_app.h"

namespace qv::app {

RunningProgram::RunningProgram(const StartupInputs& inputs) : app_(std::make_unique<MainApp>(MainApp::create(inputs))) {}

RunningProgram::~RunningProgram() = default;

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
