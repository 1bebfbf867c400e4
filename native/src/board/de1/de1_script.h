#pragma once
// The Tcl script of one board-control run: a fixed template that checks the cable and the
// DE1-SoC chain, opens and locks the FPGA, and a body that shifts the planned frames through the
// FPGA's virtual JTAG instance, printing each reply as a transcript row and one closing marker.

#include "base/result.h"
#include "board/de1/de1_session.h"
#include "board/de1/session_frame.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::board::de1 {

// One frame to shift. A query's reply becomes a transcript row (and must be one of `expected`
// when that list is not empty); a plain shift's capture is not used.
struct De1Step {
    enum class Kind : std::uint8_t { Query, Shift };
    Kind kind = Kind::Query;
    SessionFrame frame;
    std::vector<SessionFrame> expected;
    bool operator==(const De1Step&) const = default;
};

struct De1Plan {
    std::vector<De1Step> steps;
    SessionFrame request;
    std::uint64_t previous_session = 0;
    bool recover = false;
    bool was_confirmed = false;  // an INITIALIZE made while a session was confirmed
};

// "DE1 session-v2 evidence rejected (<error>); pending retained, no write retry."
std::string evidence_rejected_text(FrameError error);

Result<std::string, std::string> build_de1_script(const De1Plan& plan, std::string_view cable_name);

// A new file "quellmar_de1_<32 hex digits>.tcl" in the private temporary folder, created only if
// no file of that name exists; the caller deletes it after the run.
Result<std::filesystem::path, std::string> write_de1_script(std::string_view script);
Result<std::filesystem::path, std::string> write_de1_script(std::string_view script, RandomFill random);

}  // namespace qv::board::de1
