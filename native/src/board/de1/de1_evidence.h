#pragma once
// What one run proved, judged from the tool's output alone: the transcript rows, the proof that a
// failed run sent nothing (which lets the host forget its pending request), and the settling of
// a pending request by fresh, correlated replies. Anything else leaves the request pending.

#include "base/result.h"
#include "board/de1/bounded_stp_run.h"
#include "board/de1/de1_script.h"
#include "board/de1/de1_session.h"

#include <string>
#include <string_view>
#include <vector>

namespace qv::board::de1 {

// The reply rows of a run that exited with 0 and printed its completion marker, in index order.
Result<std::vector<SessionFrame>, std::string> parse_de1_transcript(bool exit_success, std::string_view stdout_text,
                                                                    std::string_view stderr_text);

// Settles the pending request (and updates the session) or says why it stays pending.
Result<De1ControlAck, std::string> evaluate_de1_evidence(De1Session& session, const De1Plan& plan,
                                                         const StpRunOutput& output);

// Clears the pending request and restores what it replaced; refused for a recover or a request
// that is not the pending one.
Status<std::string> retire_pending_outcome(De1Session& session, const De1Plan& plan);

}  // namespace qv::board::de1
