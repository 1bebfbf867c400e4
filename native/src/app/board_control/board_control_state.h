#pragma once
// The DE1-SoC board-control session of this run of the program: in memory only, lost at exit.
// Agent commands drive it on the UI thread; the status document reports it.

#include "board/de1/de1_session.h"

namespace qv::app {

struct BoardControlState {
    board::de1::De1Session session;
};

}  // namespace qv::app
