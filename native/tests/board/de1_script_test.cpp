// The generated board-control script: the body lines per step, the filled template, and the
// owned script file.
#include "board/de1/de1_plan.h"
#include "board/de1/de1_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace qv::board::de1;

namespace {

// Blank lines are kept, but a newline at the very end adds no extra line, because getline finds
// nothing after it.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Cuts out the step lines: collecting starts after the line that sets the deadline and stops at a
// closing brace and bracket in the first column. Blank lines are dropped, so the indexes used in
// the tests count only real commands. If the template loses the deadline line, the result is empty
// and the size check reports it.
std::vector<std::string> body_lines(const std::string& script) {
    const auto lines = lines_of(script);
    std::vector<std::string> body;
    bool in_body = false;
    for (const std::string& line : lines) {
        if (line.starts_with("    set deadline ")) {
            in_body = true;
            continue;
        }
        if (in_body && line == "}]") break;
        if (in_body && !line.empty()) body.push_back(line);
    }
    return body;
}

// Session past its set-up, with a session number, a running sequence and control already owned.
// The plans for reading status and writing control start from it, while Initialize is planned from
// a default session.
De1Session confirmed() {
    De1Session s;
    s.session = 0xABCDEF0123456789;
    s.sequence = 7;
    s.confirmed = true;
    s.owned_control = kControlAfterInitialize;
    return s;
}

}  // namespace

TEST(De1Script, BodyShiftsEachStepAndNumbersOnlyQueries) {
    De1Session s = confirmed();
    const De1Plan plan = plan_de1_action(s, De1Action::ReadStatus, 0).value();
    const auto body = body_lines(build_de1_script(plan, "DE-SoC [1-3]").value());
    const std::string request = encode_frame(plan.request).value();
    // The 14 lines are three each for DISCOVER and the first STATE (query, check, row), two for
    // the command (flag, shift), and two each for the closing STATE, RESULT and STATE, which have
    // no check: 3 + 3 + 2 + 2 + 2 + 2.
    ASSERT_EQ(body.size(), 14u) << ::testing::PrintToString(body);
    EXPECT_TRUE(body[0].starts_with("    set value [query256 0 C74A0200"));  // DISCOVER
    EXPECT_TRUE(body[1].starts_with("    if {$value ni {4AC70200"));
    EXPECT_EQ(body[2], "    puts \"QM_DE1_V2_ROW=0,$value\"");
    EXPECT_TRUE(body[3].starts_with("    set value [query256 1 C74A0201"));  // STATE before the command
    EXPECT_EQ(body[5], "    puts \"QM_DE1_V2_ROW=1,$value\"");
    // The flag goes up before the shift, so a failure in the middle of the shift already finds it
    // at 1. The shift itself prints no row, which is why the next query is row 2.
    EXPECT_EQ(body[6], "    set may_have_sent 1");
    EXPECT_EQ(body[7], "    shift256 3 " + request);
    // STATE, RESULT, STATE: no expected replies, so no check lines.
    EXPECT_TRUE(body[8].starts_with("    set value [query256 1 "));
    EXPECT_EQ(body[9], "    puts \"QM_DE1_V2_ROW=2,$value\"");
    EXPECT_TRUE(body[10].starts_with("    set value [query256 5 "));
    EXPECT_EQ(body[13], "    puts \"QM_DE1_V2_ROW=4,$value\"");

    De1Session fresh;
    const De1Plan init = plan_de1_action(fresh, De1Action::Initialize, 0).value();
    const auto init_body = body_lines(build_de1_script(init, "x").value());
    // Initialize from a fresh session has no STATE query ahead of it: its flag follows directly
    // after the three DISCOVER lines. The command is also a query here, so its reply is kept in
    // value instead of being shifted blind.
    EXPECT_EQ(init_body[3], "    set may_have_sent 1");
    EXPECT_EQ(init_body[4], "    set value [query256 11 " + encode_frame(init.request).value() + "]");
}

TEST(De1Script, TemplateCarriesCableAttemptAndRecoveryFlag) {
    De1Session s = confirmed();
    const De1Plan plan = plan_de1_action(s, De1Action::WriteControl, 0x10).value();
    const std::string script = build_de1_script(plan, "AB").value();
    // The cable name travels as hex bytes, so A and B become 41 and 42. Brackets, spaces or quotes
    // in a real name such as DE-SoC [1-3] then mean nothing to Tcl.
    EXPECT_NE(script.find("[binary format H* 4142]]"), std::string::npos);
    EXPECT_NE(script.find("set may_have_sent 0\n"), std::string::npos);
    EXPECT_NE(script.find("puts \"QM_DE1_V2_NOT_SENT=" + tag_hex(plan.request.tag) + "\""), std::string::npos);
    EXPECT_NE(script.find("regexp {^@1:[[:space:]]+SOCVHPS[[:space:]]+\\(0X4BA00477\\)$} $hps"), std::string::npos);
    // find returns the first match, so a placeholder left anywhere ahead of the HPS pattern would
    // give a smaller position and break the equality.
    EXPECT_EQ(script.find('@'), script.find("@1:"));  // no placeholder left; only the patterns' device numbers
    EXPECT_NE(build_de1_script(plan, "DE-SoC \xE6\xB8\xAC").value().find("H* 44452d536f4320e6b8ac]"), std::string::npos);

    // With a command still pending, the recovery script starts with the flag at 1: that command
    // may already have reached the board, so this run must not begin by assuming that nothing was
    // sent.
    s.pending = plan.request;
    const De1Plan recover = plan_de1_action(s, De1Action::Recover, 0).value();
    EXPECT_NE(build_de1_script(recover, "AB").value().find("set may_have_sent 1\nproc shift256"), std::string::npos);

    De1Plan broken = plan;
    broken.steps[0].expected[0].value = 0;  // not the identity: no valid DISCOVER reply
    EXPECT_EQ(build_de1_script(broken, "AB").error(),
              "DE1 session-v2 evidence rejected (Semantics); pending retained, no write retry.");
}

namespace {
bool same_bytes(std::span<unsigned char> out) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<unsigned char>(0xA0 + i);
    return true;
}
bool no_bytes(std::span<unsigned char>) { return false; }
}  // namespace

TEST(De1Script, ScriptFileIsNewAndNeverOverwritten) {
    auto path = write_de1_script("puts hi\n", same_bytes);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(path->filename(), "quellmar_de1_a0a1a2a3a4a5a6a7a8a9aaabacadaeaf.tcl");
    std::ifstream in(*path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "puts hi\n");
    // The same bytes give the same name while the first file still exists, so the second write has
    // to fail rather than replace it. The file is removed only after this check.
    EXPECT_EQ(write_de1_script("other", same_bytes).error(), "Cannot create owned DE1 script.");
    std::filesystem::remove(*path);
    EXPECT_EQ(write_de1_script("x", no_bytes).error(), "Cannot create unique DE1 script name.");

    // Without a source argument the names come from the default one and must differ. The files
    // stay on disk until the caller deletes them, hence the two removals.
    auto a = write_de1_script("a");
    auto b = write_de1_script("b");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    std::filesystem::remove(*a);
    std::filesystem::remove(*b);
}
