// Judging one board-control run from its output: the transcript reader, the NOT_SENT proof that
// retires a request, and the settling of a request by fresh correlated replies. Every other
// outcome leaves the request pending.
#include "board/de1/de1_evidence.h"
#include "board/de1/de1_plan.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qv::board::de1;

namespace {

// Builds a reply frame. The opcode comes first here but fifth in SessionFrame, so the arguments
// must not be passed on in the order they arrive.
SessionFrame from_board(std::uint8_t op, std::uint64_t session, std::uint64_t tag, std::uint32_t value,
                        std::uint32_t sequence) {
    return {session, tag, value, sequence, op, Direction::FromBoard};
}

// Writes one transcript row as the script prints it. For a one-digit index the text before the hex
// is 16 characters long, which is why the tests below cut with substr(16).
std::string row(std::size_t index, const SessionFrame& frame) {
    return "QM_DE1_V2_ROW=" + std::to_string(index) + "," + encode_frame(frame).value() + "\n";
}

// How a healthy design answers each query of a plan; `status` is the READ_STATUS result.
std::vector<SessionFrame> healthy_replies(const De1Plan& plan, std::uint32_t status = 0x025A) {
    // In a recover plan the request is the original one still pending, so the replies below
    // acknowledge that command and not the recover.
    const SessionFrame& r = plan.request;
    std::vector<SessionFrame> replies;
    for (const De1Step& step : plan.steps) {
        // A shift is not a query and prints no row; giving it a reply would move every later
        // index.
        if (step.kind == De1Step::Kind::Shift) continue;
        if (!step.expected.empty()) {
            // Where the plan lists the replies it accepts, the last one is taken. Tests that need
            // another alternative replace the entry afterwards.
            replies.push_back(step.expected.back());
        } else if (step.frame.opcode == opcode::State) {
            // A STATE query without listed replies is the final check: value 1 is healthy and
            // idle, and the sequence must be that of the request.
            replies.push_back(from_board(opcode::State, r.session, step.frame.tag, 1, r.sequence));
        } else if (r.opcode == opcode::Initialize) {
            // The answer to an initialize carries the bare reply bit, with value and sequence both
            // 0.
            replies.push_back(from_board(opcode::ReplyBit, r.session, step.frame.tag, 0, 0));
        } else {
            const std::uint32_t value = r.opcode == opcode::WriteControl ? (r.value & 0xFF)
                                        : r.opcode == opcode::ReadStatus ? status
                                                                         : 0;
            // The tag is that of the query and not of the request, since each query is matched to
            // its own answer.
            replies.push_back(from_board(opcode::ReplyBit | r.opcode, r.session, step.frame.tag, value, r.sequence));
        }
    }
    return replies;
}

std::string transcript(const std::vector<SessionFrame>& replies, std::string_view end = "QM_DE1_V2_DONE=1\n") {
    // Opens with a line of ordinary tool output, which the reader has to skip. The rows are
    // numbered from 0 in the order given.
    std::string text = "Info: Running Quartus Prime Signal Tap\n";
    for (std::size_t i = 0; i < replies.size(); ++i) text += row(i, replies[i]);
    return text + std::string(end);
}

const qv::board::De1TransportSelection kTransport{"DE-SoC [1-3]", "DE-SoC", "DE1SOC-7716", "09FB:6010", 6, true, 1};

// A session at sequence 3 that owns control 0xE3. A request planned from it carries sequence 4, so
// a 3 after a run means that nothing was settled.
De1Session confirmed_session() {
    De1Session s;
    s.binding = kTransport;
    s.session = 0x1122334455667788;
    s.sequence = 3;
    s.confirmed = true;
    s.owned_control = kControlAfterInitialize;
    return s;
}

// What the runner does before the tool starts: the request becomes pending and launched.
De1Plan launch(De1Session& s, De1Action action, std::uint8_t control = 0) {
    auto plan = plan_de1_action(s, action, control);
    EXPECT_TRUE(plan) << (plan ? "" : plan.error());
    // A recover leaves the binding, the session and the pending request as they are, because it
    // asks about the earlier command. The other actions record their own request before the tool
    // could run.
    if (!plan->recover) {
        s.binding = kTransport;
        s.session = plan->request.session;
        s.pending = plan->request;
    }
    s.unknown_after_launch = true;
    return *plan;
}

}  // namespace

TEST(De1Transcript, ReadsRowsStrictly) {
    const SessionFrame state = from_board(opcode::State, 9, 5, 1, 0);
    const std::string good_row = row(0, state);
    // A carriage return after the completion marker and an Info line on stderr are both accepted.
    EXPECT_EQ(parse_de1_transcript(true, good_row + "QM_DE1_V2_DONE=1\r\n", "Info: fine\n").value(),
              std::vector<SessionFrame>{state});
    // Each case breaks one rule of the transcript. Indexes are compared as written, so "00" is
    // refused although it equals 0, and a space before the hex is not skipped. Output over the cap
    // fails even with a successful exit, and so does a NOT_SENT marker in a run that exited 0.
    const struct {
        const char* what;
        bool exit_success;
        std::string out;
        std::string err;
        std::string text;
    } cases[] = {
        {"exit 2 with the ERROR marker", false, "QM_DE1_V2_ERROR=outcome_unknown_recover_only\n", "",
         "DE1 tool failed/output exceeded bound; pending retained."},
        {"stdout over the cap", true, std::string(65'537, 'x'), "", "DE1 tool failed/output exceeded bound; pending retained."},
        {"an Error line on stderr", true, "QM_DE1_V2_DONE=1\n", "Error (12345): no\n", "DE1 error or misplaced transcript on stderr."},
        {"a marker on stderr", true, "QM_DE1_V2_DONE=1\n", "x QM_DE1 y\n", "DE1 error or misplaced transcript on stderr."},
        {"two completion markers", true, "QM_DE1_V2_DONE=1\nQM_DE1_V2_DONE=1\n", "", "Duplicate DE1 completion marker."},
        {"a row after completion", true, "QM_DE1_V2_DONE=1\n" + good_row, "", "DE1 row after completion marker."},
        {"no comma", true, "QM_DE1_V2_ROW=0\n", "", "Malformed DE1 row."},
        {"index 00", true, "QM_DE1_V2_ROW=00," + good_row.substr(16), "", "Duplicate/reordered DE1 row."},
        {"index 0 then 2", true, good_row + row(2, state), "", "Duplicate/reordered DE1 row."},
        {"a space after the comma", true, "QM_DE1_V2_ROW=0, " + good_row.substr(16), "",
         "DE1 session-v2 evidence rejected (Hex); pending retained, no write retry."},
        {"NOT_SENT in a run that exited 0", true, "QM_DE1_V2_NOT_SENT=0000000000000001\nQM_DE1_V2_DONE=1\n", "",
         "DE1 contradictory/error output."},
        {"an error line in stdout", true, "Error: something\nQM_DE1_V2_DONE=1\n", "", "DE1 contradictory/error output."},
        {"no completion marker", true, good_row, "", "Missing DE1 completion marker; pending retained."},
    };
    for (const auto& c : cases) {
        auto rows = parse_de1_transcript(c.exit_success, c.out, c.err);
        ASSERT_FALSE(rows) << c.what;
        EXPECT_EQ(rows.error(), c.text) << c.what;
    }
}

TEST(De1Evidence, HealthyRunsSettleEachAction) {
    // A first initialize.
    De1Session s;
    De1Plan plan = launch(s, De1Action::Initialize);
    // The evidence is stdout, then whether the tool exited successfully, then stderr.
    auto ack = evaluate_de1_evidence(s, plan, {transcript(healthy_replies(plan)), true, ""});
    ASSERT_TRUE(ack) << ack.error();
    EXPECT_EQ(ack->action, "initialize");
    // Settling sets `confirmed` and clears both the request and the launch mark; one of them left
    // behind would block the next action.
    EXPECT_TRUE(s.confirmed && !s.pending && !s.unknown_after_launch);
    EXPECT_EQ(s.owned_control, 0xE3);
    EXPECT_EQ(ack->session, tag_hex(plan.request.session));
    EXPECT_EQ(ack->selected_adapter_serial, std::optional<std::string>("DE1SOC-7716"));

    // write_control whose final STATE shows the error flag: settled, but not healthy.
    s = confirmed_session();
    plan = launch(s, De1Action::WriteControl, 0x5A);
    auto replies = healthy_replies(plan);
    // 5 is the healthy value 1 plus 4, the error flag. The RESULT row still proves that the byte
    // was taken, so the request settles.
    replies.back().value = 5;
    ack = evaluate_de1_evidence(s, plan, {transcript(replies), true, ""});
    ASSERT_TRUE(ack) << ack.error();
    EXPECT_EQ(ack->acknowledged_control, std::optional<std::uint8_t>(0x5A));
    EXPECT_FALSE(ack->transport_healthy);
    // The number moves from 3 to 4 only now that the write is acknowledged; launching alone did
    // not change it.
    EXPECT_EQ(s.sequence, 4u);
    EXPECT_EQ(s.owned_control, 0x5A);
    EXPECT_FALSE(s.pending);

    // read_status after initialize (control 0xE3): reset_n low, I/O released.
    s = confirmed_session();
    plan = launch(s, De1Action::ReadStatus);
    // The low byte 0x5A becomes core_status. The 0x0200 above it has to agree with the control
    // byte the session owns, here still 0xE3.
    ack = evaluate_de1_evidence(s, plan, {transcript(healthy_replies(plan, 0x0200 | 0x5A)), true, ""});
    ASSERT_TRUE(ack) << ack.error();
    EXPECT_EQ(ack->snapshot->core_status, 0x5A);
    EXPECT_EQ(ack->action, "read_status");

    // clear_errors from the error state: its pre-check accepts STATE 5, the final STATE shows 1.
    s = confirmed_session();
    plan = launch(s, De1Action::ClearErrors);
    replies = healthy_replies(plan);
    // Names the reply for the error state outright, so the test does not depend on which
    // alternative healthy_replies picks.
    replies[1] = plan.steps[1].expected.back();
    EXPECT_EQ(replies[1].value, 5u);
    ack = evaluate_de1_evidence(s, plan, {transcript(replies), true, ""});
    ASSERT_TRUE(ack) << ack.error();
    // The clear counts as effective because the error flag was there before the command (5) and is
    // gone in the final STATE (1).
    EXPECT_EQ(ack->clear_effective, std::optional<bool>(true));
}

// Each case alters one detail of a healthy write of 0x5A. In these replies index 3 is the RESULT
// and the last entry is the final STATE.
TEST(De1Evidence, EveryOtherRunLeavesTheRequestPending) {
    const std::string correlation = "DE1 response correlation/precondition failed; outcome remains pending.";
    const struct {
        const char* what;
        std::function<std::string(const De1Plan&)> out;
        std::string text;
    } cases[] = {
        {"a row missing",
         [](const De1Plan& p) {
             auto r = healthy_replies(p);
             r.pop_back();
             return transcript(r);
         },
         "DE1 incomplete transcript; outcome remains pending."},
        {"the RESULT carries a stale tag",
         [](const De1Plan& p) {
             auto r = healthy_replies(p);
             // This is the tag of the earlier STATE query: a well-formed answer, but to another
             // question, as a leftover reply would be.
             r[3].tag = p.steps[1].frame.tag;
             return transcript(r);
         },
         correlation},
        {"the RESULT carries another session",
         [](const De1Plan& p) {
             auto r = healthy_replies(p);
             // One flipped bit is enough, as the session must match exactly.
             r[3].session ^= 1;
             return transcript(r);
         },
         correlation},
        {"the final STATE is busy",
         [](const De1Plan& p) {
             auto r = healthy_replies(p);
             // 3 is the healthy 1 plus 2, the busy flag, so the design has not finished.
             r.back().value = 3;
             return transcript(r);
         },
         "DE1 final health/sequence changed or busy; outcome remains pending."},
        {"the final STATE shows the old sequence",
         [](const De1Plan& p) {
             auto r = healthy_replies(p);
             // The write was number 4; a design still at 3 has not counted it.
             r.back().sequence = 3;
             return transcript(r);
         },
         "DE1 final health/sequence changed or busy; outcome remains pending."},
        {"the RESULT is of the previous command",
         [](const De1Plan& p) {
             auto r = healthy_replies(p);
             // The frame answers the right query but reports command 3, the one before this write,
             // so it says nothing about the outcome.
             r[3].sequence = 3;
             return transcript(r);
         },
         "DE1 session-v2 evidence rejected (NotCompleted); pending retained, no write retry."},
        {"the design acknowledges another byte",
         [](const De1Plan& p) {
             auto r = healthy_replies(p);
             // 0x5B against the 0x5A that was sent: an acknowledgement counts only for the exact
             // byte.
             r[3].value = 0x5B;
             return transcript(r);
         },
         "DE1 session-v2 evidence rejected (NotCompleted); pending retained, no write retry."},
    };
    for (const auto& c : cases) {
        De1Session s = confirmed_session();
        const De1Plan plan = launch(s, De1Action::WriteControl, 0x5A);
        auto ack = evaluate_de1_evidence(s, plan, {c.out(plan), true, ""});
        ASSERT_FALSE(ack) << c.what;
        EXPECT_EQ(ack.error(), c.text) << c.what;
        // The whole request is compared, because a recover needs its tag, sequence and value
        // unchanged to ask about this very command.
        EXPECT_EQ(s.pending, plan.request) << c.what;
        EXPECT_TRUE(s.unknown_after_launch) << c.what;
        // Sequence and owned control keep the values from before the write until a reply proves
        // it.
        EXPECT_EQ(s.sequence, 3u) << c.what;
        EXPECT_EQ(s.owned_control, 0xE3) << c.what;
    }

    De1Session s = confirmed_session();
    const De1Plan plan = launch(s, De1Action::ReadStatus);
    // After an initialize the snapshot should carry 0x0200, as in the healthy read above. 0x0100
    // says otherwise, so a correctly tagged reply is still refused.
    auto ack = evaluate_de1_evidence(s, plan, {transcript(healthy_replies(plan, 0x0100)), true, ""});
    EXPECT_EQ(ack.error(), "DE1 snapshot contradicts owned control; outcome remains pending.");
    EXPECT_TRUE(s.pending);
}

TEST(De1Evidence, OnlyAnExactNotSentProofRetires) {
    const std::string not_sent_text =
        "DE1 command NOT_SENT: pre-send guard/setup refused; cleanup confirmed. No automatic retry performed.";
    const std::string failed_text = "DE1 tool failed/output exceeded bound; pending retained.";
    // A run retires its request only if it failed, printed the marker once with this request's
    // tag, and showed no rows beyond the expected pre-send replies. For an initialize the DISCOVER
    // row is the only one of these.
    const struct {
        const char* what;
        std::function<std::string(const De1Plan&)> out;
        bool retired;
    } cases[] = {
        {"the marker alone", [](const De1Plan& p) { return "QM_DE1_V2_NOT_SENT=" + tag_hex(p.request.tag) + "\n"; }, true},
        {"the marker after a matching DISCOVER row",
         [](const De1Plan& p) {
             return row(0, p.steps[0].expected[0]) + "QM_DE1_V2_NOT_SENT=" + tag_hex(p.request.tag) + "\n";
         },
         true},
        {"another attempt's tag", [](const De1Plan& p) { return "QM_DE1_V2_NOT_SENT=" + tag_hex(p.request.tag + 1) + "\n"; }, false},
        {"the marker twice",
         [](const De1Plan& p) {
             const std::string line = "QM_DE1_V2_NOT_SENT=" + tag_hex(p.request.tag) + "\n";
             return line + line;
         },
         false},
        {"rows past the pre-send queries",
         [](const De1Plan& p) {
             const auto r = healthy_replies(p);
             return row(0, r[0]) + row(1, r[1]) + "QM_DE1_V2_NOT_SENT=" + tag_hex(p.request.tag) + "\n";
         },
         false},
    };
    for (const auto& c : cases) {
        De1Session s;
        const De1Plan plan = launch(s, De1Action::Initialize);
        // The exit is reported as failed because the marker belongs to a failed run; with exit 0
        // it would be contradictory output.
        auto ack = evaluate_de1_evidence(s, plan, {c.out(plan), false, ""});
        ASSERT_FALSE(ack) << c.what;
        EXPECT_EQ(ack.error(), c.retired ? not_sent_text : failed_text) << c.what;
        EXPECT_EQ(s.pending.has_value(), !c.retired) << c.what;
        // A retired first initialize counts as never attempted.
        EXPECT_EQ(s.binding.has_value(), !c.retired) << c.what;
        // A retired initialize takes its new session number back to 0, while one left pending
        // keeps it so that a recover can use it.
        EXPECT_EQ(s.session == 0, c.retired) << c.what;
    }

    // Before a command, the pre-send queries are DISCOVER and STATE; their rows must be the
    // expected replies exactly.
    for (const std::uint32_t discover_sequence : {3u, 9u}) {
        De1Session s = confirmed_session();
        const De1Plan plan = launch(s, De1Action::WriteControl, 1);
        SessionFrame discover = plan.steps[0].expected[0];
        discover.sequence = discover_sequence;
        const std::string out = row(0, discover) + row(1, plan.steps[1].expected[0]) + "QM_DE1_V2_NOT_SENT=" +
                                tag_hex(plan.request.tag) + "\n";
        auto ack = evaluate_de1_evidence(s, plan, {out, false, ""});
        const bool retired = discover_sequence == 3;
        EXPECT_EQ(ack.error(), retired ? not_sent_text : failed_text) << discover_sequence;
        EXPECT_EQ(s.pending.has_value(), !retired) << discover_sequence;
        EXPECT_TRUE(s.binding && s.confirmed) << "a retired command leaves the session as it was";
        // Holds in both cases: a retired write gives its number back, and a pending one has not
        // been counted yet.
        EXPECT_EQ(s.sequence, 3u);
    }

    // A recover never claims that nothing was sent.
    De1Session s = confirmed_session();
    const De1Plan write = launch(s, De1Action::WriteControl, 1);
    const De1Plan recover = launch(s, De1Action::Recover);
    // The marker even names the right tag, that of the pending write. It is refused all the same,
    // since the earlier run may have sent the write before this recover began.
    auto ack = evaluate_de1_evidence(s, recover, {"QM_DE1_V2_NOT_SENT=" + tag_hex(write.request.tag) + "\n", false, ""});
    EXPECT_EQ(ack.error(), failed_text);
    EXPECT_EQ(s.pending, write.request);
    // The direct call refuses too, so the rule does not depend on how the output was judged.
    EXPECT_EQ(retire_pending_outcome(s, recover).error(), "DE1 cannot retire another or uncertain recovery request.");
}

TEST(De1Evidence, RetiringAReinitializePutsThePreviousSessionBack) {
    De1Session s = confirmed_session();
    const De1Plan plan = launch(s, De1Action::Reinitialize);
    // Launching replaced the session number with a new one, so the old one has to be kept
    // somewhere until the request is settled or retired.
    EXPECT_NE(s.session, 0x1122334455667788u);
    ASSERT_TRUE(retire_pending_outcome(s, plan));
    EXPECT_EQ(s.session, 0x1122334455667788u);
    EXPECT_TRUE(s.confirmed && s.binding && !s.pending && !s.unknown_after_launch);
    // The first call cleared the request, so the same plan no longer matches anything pending.
    EXPECT_EQ(retire_pending_outcome(s, plan).error(), "DE1 cannot retire another or uncertain recovery request.");
}

TEST(De1Evidence, ARecoverSettlesAnExecutedCommand) {
    De1Session s = confirmed_session();
    const De1Plan write = launch(s, De1Action::WriteControl, 0x81);
    // The run was lost; the design did execute the write (sequence 4).
    const De1Plan recover = launch(s, De1Action::Recover);
    ASSERT_EQ(recover.steps.size(), 4u);
    // The first query accepts two replies because the outcome is open: the design may still be at
    // sequence 3 or already at 4.
    EXPECT_EQ(recover.steps[0].expected.size(), 2u);
    for (const De1Step& step : recover.steps) EXPECT_NE(step.frame.opcode, opcode::WriteControl) << "a recover only queries";
    auto replies = healthy_replies(recover);
    // The second alternative is the design that executed the write, the first the one that did
    // not.
    replies[0] = recover.steps[0].expected[1];
    auto ack = evaluate_de1_evidence(s, recover, {transcript(replies), true, ""});
    ASSERT_TRUE(ack) << ack.error();
    EXPECT_TRUE(ack->recovered);
    EXPECT_EQ(ack->acknowledged_control, std::optional<std::uint8_t>(0x81));
    EXPECT_FALSE(s.pending);
    // The session moves to the number of the write, 4; the recover itself uses up none.
    EXPECT_EQ(s.sequence, write.request.sequence);

    // A recover of a write the design never saw: its final STATE still shows the old sequence.
    s = confirmed_session();
    launch(s, De1Action::WriteControl, 0x81);
    const De1Plan again = launch(s, De1Action::Recover);
    replies = healthy_replies(again);
    replies[0] = again.steps[0].expected[0];
    // The other replies still look as if the write had succeeded. The final STATE at 3 instead of
    // 4 is enough to refuse them.
    replies.back().sequence = 3;
    EXPECT_EQ(evaluate_de1_evidence(s, again, {transcript(replies), true, ""}).error(),
              "DE1 final health/sequence changed or busy; outcome remains pending.");
    // Even here the request stays pending: a recover that finds no sign of the write does not free
    // the session to send it again.
    EXPECT_TRUE(s.pending);
}
