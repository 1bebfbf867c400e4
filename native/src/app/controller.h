#pragma once
// A subsystem's controller: it owns its subsystem's state, offers the few operations others call,
// and takes its turn in each frame. MainApp keeps the controllers in frame order and holds only
// the roads between them; a controller never reaches into another's state.

namespace qv::app {

class FrameContext;

class Controller {
public:
    Controller() = default;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;
    virtual ~Controller() = default;

    // The subsystem's phase of a frame: takes its workers' results without blocking.
    virtual void poll(FrameContext& /*ctx*/) {}
    // While true the next frame comes at the fast pace (a worker, channel or run is active).
    virtual bool wants_fast_frames() const { return false; }
    // Once, after the last frame: stops the subsystem's workers and closes what it has open.
    virtual void on_exit() {}
};

}  // namespace qv::app
