#pragma once
// The rules of each board-control action against the session state, and the frames its run
// shifts: DISCOVER, the INITIALIZE or the pre-command STATE and the command itself, then the
// read-only STATE, RESULT, STATE that every run ends with.

#include "base/result.h"
#include "board/de1/de1_script.h"
#include "board/de1/de1_session.h"

#include <cstdint>
#include <string>

namespace qv::board::de1 {

// The plan of `action` (a refusal when the session state does not allow it). Only `used_tags`
// changes: every tag the plan carries is drawn there.
Result<De1Plan, std::string> plan_de1_action(De1Session& session, De1Action action, std::uint8_t control);

}  // namespace qv::board::de1
