#pragma once
// The face of the application that the window's main loop drives: the test hooks at a frame's
// start and end, one frame at a time, the language the fonts must cover, and the exit. The loop
// sees nothing else of the application.

#include "app/frame/frame_context.h"
#include "app/frame/frame_hook.h"
#include "app/startup/startup_inputs.h"
#include "app/startup/termination_request.h"
#include "i18n/ui_language.h"

#include <array>
#include <memory>
#include <vector>

namespace qv::app {

class RunningProgram {
public:
    explicit RunningProgram(const StartupInputs& inputs);
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram();

    void frame_started(const std::vector<FrameHook*>& hooks, FrameStart& start);
    void update(FrameContext& ctx, FramePainter& painter);
    void frame_ended(const std::vector<FrameHook*>& hooks, FrameEnd& end);
    i18n::UiLanguage language() const;
    // Once, after the last frame.
    void on_exit(ExitCause cause);

    static std::array<float, 4> clear_color();

private:
    std::unique_ptr<MainApp> app_;
};

}  // namespace qv::app
