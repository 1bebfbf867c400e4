#pragma once
// The DE1-SoC board-control session of this run of the program: in memory only, lost at exit.
// Agent commands drive it on the UI thread; the status document reports it.

#include "app/controller.h"
#include "board/de1/de1_session.h"

namespace qv::app {

class BoardControlController final : public Controller {
public:
    board::de1::De1Session& session() { return session_; }
    const board::de1::De1Session& session() const { return session_; }

private:
    board::de1::De1Session session_;
};

}  // namespace qv::app
