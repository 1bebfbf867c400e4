/*
 * Judges the output of one quartus_stp run and updates the session by what it proves.
 * evaluate_de1_evidence first looks for proof that a failed run sent nothing, in which case the
 * request is retired. Otherwise parse_de1_transcript turns stdout into frames, which are compared
 * with the plan's query steps, and the last three decide the outcome. Errors on that second path
 * return before the session is changed, so the request stays pending for a recover; success
 * updates the session and clears the request through settle.
 */
#include "board/de1/de1_evidence.h"

#include "base/ascii_trim.h"

#include <charconv>

namespace qv::board::de1 {
namespace {

constexpr std::string_view kDoneMarker = "QM_DE1_V2_DONE=1";
constexpr std::string_view kRowPrefix = "QM_DE1_V2_ROW=";
constexpr std::string_view kMarkerPrefix = "QM_DE1";

// Lines split at line feeds, a carriage return before one dropped, each trimmed.
template <typename Visit>
void for_each_line(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a line feed end is npos and substr takes the rest, after which the loop breaks;
        // text ending in a feed yields no extra empty line.
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(base::trim_ascii_whitespace(line));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

bool is_initialize_plan(const De1Plan& plan) { return plan.request.opcode == opcode::Initialize; }

bool matches_any(const SessionFrame& row, const std::vector<SessionFrame>& expected) {
    for (const SessionFrame& candidate : expected)
        if (candidate == row) return true;
    return false;
}

// The pointers lead into plan.steps, so the plan must outlive the result.
std::vector<const De1Step*> query_steps(const De1Plan& plan) {
    std::vector<const De1Step*> queries;
    for (const De1Step& step : plan.steps)
        if (step.kind == De1Step::Kind::Query) queries.push_back(&step);
    return queries;
}

// Exactly one NOT_SENT line for this attempt, and rows that only the pre-send queries could have
// given, each one of its step's expected replies.
bool not_sent_proven(const De1Plan& plan, const StpRunOutput& output) {
    const std::string marker = "QM_DE1_V2_NOT_SENT=" + tag_hex(plan.request.tag);
    int count = 0;
    for_each_line(output.stdout_text, [&](std::string_view line) { count += line == marker; });
    if (count != 1) return false;
    // Swapping in the completion marker lets the normal parser check the rows, with true passed in
    // place of the failed exit. A row after the marker, or a real completion line beside it, is
    // then refused.
    std::string replaced = output.stdout_text;
    replaced.replace(replaced.find(marker), marker.size(), kDoneMarker);
    auto rows = parse_de1_transcript(true, replaced, output.stderr_text);
    if (!rows) return false;
    std::vector<const De1Step*> pre_send;
    // Steps ahead of the first shift or Initialize frame come before the send. Fewer rows than
    // steps are accepted, as a guard may stop the script partway; more rows would mean it went
    // further.
    for (const De1Step& step : plan.steps) {
        if (step.kind == De1Step::Kind::Shift || step.frame.opcode == opcode::Initialize) break;
        pre_send.push_back(&step);
    }
    if (rows->size() > pre_send.size()) return false;
    for (std::size_t i = 0; i < rows->size(); ++i)
        if (!matches_any((*rows)[i], pre_send[i]->expected)) return false;
    return true;
}

void settle(De1Session& session, std::uint32_t sequence) {
    session.sequence = sequence;
    session.pending.reset();
    session.unknown_after_launch = false;
}

}  // namespace

Result<std::vector<SessionFrame>, std::string> parse_de1_transcript(bool exit_success, std::string_view stdout_text,
                                                                    std::string_view stderr_text) {
    if (!exit_success || stdout_text.size() > kToolOutputCap || stderr_text.size() > kToolOutputCap)
        return err(std::string("DE1 tool failed/output exceeded bound; pending retained."));
    std::optional<std::string> failure;
    for_each_line(stderr_text, [&](std::string_view line) {
        if (!failure && (line.find(kMarkerPrefix) != std::string_view::npos || output_reports_error(line)))
            failure = "DE1 error or misplaced transcript on stderr.";
    });
    if (failure) return err(std::move(*failure));

    bool done = false;
    std::vector<SessionFrame> rows;
    for_each_line(stdout_text, [&](std::string_view line) {
        // for_each_line cannot be stopped from here, so later lines are skipped once a failure is
        // set and the first one is reported.
        if (failure) return;
        if (line == kDoneMarker) {
            if (done) failure = "Duplicate DE1 completion marker.";
            done = true;
            return;
        }
        if (line.size() >= kRowPrefix.size() && line.starts_with(kRowPrefix)) {
            if (done) {
                failure = "DE1 row after completion marker.";
                return;
            }
            const std::string_view rest = line.substr(kRowPrefix.size());
            const std::size_t comma = rest.find(',');
            if (comma == std::string_view::npos) {
                failure = "Malformed DE1 row.";
                return;
            }
            // The row number must equal the count of rows so far: after row 0, "1" is accepted
            // while "0", "2" and "01" are refused.
            if (rest.substr(0, comma) != std::to_string(rows.size())) {
                failure = "Duplicate/reordered DE1 row.";
                return;
            }
            auto frame = parse_frame_hex(rest.substr(comma + 1));
            if (!frame) {
                failure = evidence_rejected_text(frame.error());
                return;
            }
            rows.push_back(*frame);
            return;
        }
        // Other tool messages are let through unless they mention a marker or report an error.
        if (line.find(kMarkerPrefix) != std::string_view::npos || output_reports_error(line))
            failure = "DE1 contradictory/error output.";
    });
    if (failure) return err(std::move(*failure));
    if (!done) return err(std::string("Missing DE1 completion marker; pending retained."));
    return rows;
}

Status<std::string> retire_pending_outcome(De1Session& session, const De1Plan& plan) {
    // Retiring claims that nothing was sent, so it demands the very request that is pending and
    // refuses a recover, whose earlier send is in doubt.
    if (plan.recover || !session.pending || *session.pending != plan.request)
        return err(std::string("DE1 cannot retire another or uncertain recovery request."));
    if (is_initialize_plan(plan)) {
        // Undoes what was recorded before launch: a session confirmed earlier gets its id back,
        // while a first initialize returns to unbound with id 0.
        if (plan.was_confirmed) {
            session.session = plan.previous_session;
        } else {
            session.binding.reset();
            session.session = 0;
        }
    }
    session.pending.reset();
    session.unknown_after_launch = false;
    return ok_unit();
}

Result<De1ControlAck, std::string> evaluate_de1_evidence(De1Session& session, const De1Plan& plan,
                                                         const StpRunOutput& output) {
    // NOT_SENT is weighed for a failed exit outside a recover; without proof the parser below
    // rejects the failed exit and the request stays pending.
    if (!output.exit_success && !plan.recover && not_sent_proven(plan, output)) {
        if (auto retired = retire_pending_outcome(session, plan); !retired) return err(std::move(retired.error()));
        return err(std::string(
            "DE1 command NOT_SENT: pre-send guard/setup refused; cleanup confirmed. No automatic retry performed."));
    }
    auto rows = parse_de1_transcript(output.exit_success, output.stdout_text, output.stderr_text);
    if (!rows) return err(std::move(rows.error()));
    const SessionFrame& request = plan.request;
    if (!session.pending || *session.pending != request) return err(std::string("DE1 pending request changed."));
    const auto queries = query_steps(plan);
    // The code below reads the last three rows; with fewer, size() - 3 would wrap around.
    if (queries.size() != rows->size() || rows->size() < 3)
        return err(std::string("DE1 incomplete transcript; outcome remains pending."));
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const SessionFrame& row = (*rows)[i];
        const De1Step& step = *queries[i];
        if (!validate_frame(row)) return err(std::string("DE1 malformed response semantics."));
        // A row must answer its own step: same tag, an expected reply where the step lists some,
        // and the request's session unless the step is a Discover.
        const bool correlated = row.direction == Direction::FromBoard && row.tag == step.frame.tag &&
                                (step.expected.empty() || matches_any(row, step.expected)) &&
                                (step.frame.opcode == opcode::Discover || row.session == request.session);
        if (!correlated) return err(std::string("DE1 response correlation/precondition failed; outcome remains pending."));
    }
    const SessionFrame& r1 = (*rows)[rows->size() - 3];
    const SessionFrame& r2 = (*rows)[rows->size() - 2];
    const SessionFrame& r3 = (*rows)[rows->size() - 1];
    // The final State frame must be idle and carry the request's sequence; otherwise the board may
    // still be working or have moved on.
    if (r3.opcode != opcode::State || (r3.value & kStateBusy) || r3.sequence != request.sequence)
        return err(std::string("DE1 final health/sequence changed or busy; outcome remains pending."));

    De1ControlAck ack;
    if (is_initialize_plan(plan)) {
        // Confirmation needs the first State and the bit reply to show the new session at sequence
        // 0, and both State frames to read 1.
        const bool confirmed = r1.opcode == opcode::State && r1.session == request.session && r1.value == 1 &&
                               r1.sequence == 0 && r3.value == 1 && r2.opcode == opcode::ReplyBit &&
                               r2.session == request.session && r2.value == 0 && r2.sequence == 0;
        if (!confirmed) return err(std::string("DE1 initialization not confirmed; recover without rebinding."));
        settle(session, r3.sequence);
        session.confirmed = true;
        session.owned_control = kControlAfterInitialize;
        ack.action = plan.was_confirmed ? "reinitialize" : "initialize";
        ack.result = 0;
    } else {
        // The two rows before the final State carry the result; they are encoded again because
        // frame_matches takes encoded text.
        auto result = frame_matches(request, encode_frame(r1).value_or(""), r1.tag, encode_frame(r2).value_or(""), r2.tag);
        if (!result) return err(evidence_rejected_text(result.error()));
        ack.result = *result;
        if (request.opcode == opcode::ReadStatus) {
            auto snapshot = check_status_snapshot(*result);
            if (!snapshot) return err(std::move(snapshot.error()));
            // Bit 0 of owned_control holds reset, which is active low, and bit 1 releases the I/O.
            // With owned_control 2 the snapshot must show effective_reset_n and
            // effective_io_released both true; with 3, false and true.
            const bool reset_matches = snapshot->effective_reset_n == ((session.owned_control & 1) == 0);
            const bool release_matches = snapshot->effective_io_released == ((session.owned_control & 2) != 0);
            if (!reset_matches || !release_matches)
                return err(std::string("DE1 snapshot contradicts owned control; outcome remains pending."));
            ack.snapshot = *snapshot;
            ack.action = "read_status";
        } else if (request.opcode == opcode::WriteControl) {
            session.owned_control = static_cast<std::uint8_t>(*result);
            ack.acknowledged_control = static_cast<std::uint8_t>(*result);
            ack.action = "write_control";
        } else {
            ack.action = "clear_errors";
        }
        settle(session, request.sequence);
    }
    ack.session = tag_hex(session.session);
    ack.sequence = session.sequence;
    ack.protocol_acknowledged = true;
    // A final State value that is neither 1 nor busy still acknowledges a read, write or clear,
    // but reports the transport as unhealthy and, for a clear, clear_effective as false.
    ack.transport_healthy = r3.value == 1;
    if (request.opcode == opcode::ClearErrors) ack.clear_effective = ack.transport_healthy;
    ack.recovered = plan.recover;
    if (session.binding) ack.selected_adapter_serial = session.binding->serial_number;
    return ack;
}

}  // namespace qv::board::de1
