/*
 * Turns a JSON body into typed steps and then into runner steps, in two separate stages. Decoding
 * settles shape, member names, types and defaults; validation applies the limits on counts,
 * lengths and times. An empty text or a zero delay therefore decodes without error and is refused
 * later. The object form and the positional form of a step meet in one member decoder, so both
 * follow the same rules. Both stages return at the first failure, which makes the order of the
 * checks part of the visible result.
 */
#include "terminal/workflow_request.h"

#include "base/saturating.h"

#include <nlohmann/json.hpp>

namespace qv::terminal {
namespace {

using nlohmann::json;

// How the JSON reader names a value it did not expect.
std::string unexpected(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
        case json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
        case json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
        case json::value_t::number_float: return "floating point `" + v.dump() + "`";
        // dump() keeps the JSON quotes and escapes, so the text ab is reported as string "ab".
        case json::value_t::string: return "string " + v.dump();
        case json::value_t::array: return "sequence";
        case json::value_t::object: return "map";
        default: return "value";
    }
}

// The sentence for a value of the wrong JSON kind: 5 where text is wanted gives "invalid type:
// integer `5`, expected a string".
std::string invalid_type(const json& v, std::string_view expected) {
    return "invalid type: " + unexpected(v) + ", expected " + std::string(expected);
}

// Parsed non-negative integers are stored as unsigned, so the second branch is where a parsed
// negative lands: -5 gives "invalid value: integer `-5`, expected u64". The unsigned test has to
// come first because is_number_integer() is true for both kinds. A float is refused as a wrong
// type even when it is whole, such as 5.0.
Result<std::uint64_t, std::string> read_u64(const json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) return err("invalid value: " + unexpected(v) + ", expected u64");
    return err(invalid_type(v, "u64"));
}

Result<std::string, std::string> read_text(const json& v) {
    if (!v.is_string()) return err(invalid_type(v, "a string"));
    return v.get<std::string>();
}

Result<bool, std::string> read_bool(const json& v) {
    if (!v.is_boolean()) return err(invalid_type(v, "a boolean"));
    return v.get<bool>();
}

// Held apart from the step structs because the kind decides which member names are legal before a
// step can be built.
enum class StepKind { Send, Delay, Expect };

// The match is exact, so "Send" is an unknown variant.
Result<StepKind, std::string> read_tag(const json& v) {
    if (!v.is_string()) return err(invalid_type(v, "variant identifier"));
    const std::string tag = v.get<std::string>();
    if (tag == "send") return StepKind::Send;
    if (tag == "delay") return StepKind::Delay;
    if (tag == "expect") return StepKind::Expect;
    return err("unknown variant `" + tag + "`, expected one of `send`, `delay`, `expect`");
}

// The members of one variant, by name, in the order given.
Result<AgentTerminalStep, std::string> decode_members(StepKind kind, const std::vector<std::pair<std::string, const json*>>& members) {
    // An empty optional means the member was not given; that is how required members and defaults
    // are told apart after the loop.
    std::optional<std::string> text;
    std::optional<bool> newline;
    // One slot serves both `milliseconds` and `timeout_ms`, since no kind accepts both.
    std::optional<std::uint64_t> number;
    for (const auto& [name, value] : members) {
        // Each test ties a name to the kinds that own it, so `newline` on an expect step ends in
        // the unknown field error.
        const bool is_text = name == "text" && kind != StepKind::Delay;
        const bool is_newline = name == "newline" && kind == StepKind::Send;
        const bool is_number = (name == "milliseconds" && kind == StepKind::Delay) || (name == "timeout_ms" && kind == StepKind::Expect);
        if (is_text) {
            auto t = read_text(*value);
            if (!t.ok()) return err(t.error());
            text = std::move(t.value());
        } else if (is_newline) {
            auto b = read_bool(*value);
            if (!b.ok()) return err(b.error());
            newline = b.value();
        } else if (is_number) {
            auto n = read_u64(*value);
            if (!n.ok()) return err(n.error());
            number = n.value();
        } else {
            const char* expected = kind == StepKind::Send ? "`text` or `newline`" : kind == StepKind::Delay ? "`milliseconds`" : "`text` or `timeout_ms`";
            return err("unknown field `" + name + "`, expected " + expected);
        }
    }
    // Missing members are looked for after the given ones have passed, so a send step with just a
    // member `x` is told about `x`, not about the missing `text`.
    switch (kind) {
        case StepKind::Send:
            if (!text) return err(std::string("missing field `text`"));
            return AgentTerminalStep{AgentSendStep{*text, newline.value_or(true)}};
        case StepKind::Delay:
            if (!number) return err(std::string("missing field `milliseconds`"));
            return AgentTerminalStep{AgentDelayStep{*number}};
        case StepKind::Expect:
            if (!text) return err(std::string("missing field `text`"));
            // Without `timeout_ms` the wait is 30000 ms, and it counts in full towards the total
            // checked in validation.
            return AgentTerminalStep{AgentExpectStep{*text, number.value_or(kWorkflowExpectDefaultMs)}};
    }
    // Each kind returns inside the switch; this gives the function a result on the path after it.
    return err(std::string("missing field `type`"));
}

// Gives the elements after the tag their member names by position: ["expect", "OK", 2000] becomes
// text = "OK" and timeout_ms = 2000. The names are listed with the required member first, so a
// shorter array can leave out just the optional one.
Result<AgentTerminalStep, std::string> decode_positional_step(const json& array) {
    if (array.empty()) return err(std::string("missing field `type`"));
    auto kind = read_tag(array[0]);
    if (!kind.ok()) return err(kind.error());
    const std::vector<std::string> names = kind.value() == StepKind::Send    ? std::vector<std::string>{"text", "newline"}
                                           : kind.value() == StepKind::Delay ? std::vector<std::string>{"milliseconds"}
                                                                             : std::vector<std::string>{"text", "timeout_ms"};
    // The tag is not counted: ["send"] reports length 0 with 2 elements expected, and ["delay", 5,
    // 6] reports length 2 with 1 expected.
    const std::size_t given = array.size() - 1;
    const std::size_t required = 1;
    if (given < required || given > names.size()) {
        return err("invalid length " + std::to_string(given) + ", expected " + std::to_string(names.size()) + " elements in sequence");
    }
    std::vector<std::pair<std::string, const json*>> members;
    // The pointers refer into `array`, which outlives the call below; the bound on `given` keeps
    // names[i] in range.
    for (std::size_t i = 0; i < given; ++i) members.emplace_back(names[i], &array[i + 1]);
    return decode_members(kind.value(), members);
}

// Stops at the first bad element, and its error carries no step number. An empty array passes here
// and is refused by validation.
Result<std::vector<AgentTerminalStep>, std::string> decode_steps(const json& v) {
    if (!v.is_array()) return err(invalid_type(v, "a sequence"));
    std::vector<AgentTerminalStep> steps;
    for (const json& element : v) {
        auto step = decode_agent_terminal_step(element);
        if (!step.ok()) return err(step.error());
        steps.push_back(std::move(step.value()));
    }
    return steps;
}

// Joins the parts with single spaces, as in "Step 2 delay must be between 1 and 300000 ms."; `n`
// counts from 1.
std::string step_limit(std::size_t n, std::string_view what, std::string_view tail) {
    return "Step " + std::to_string(n) + " " + std::string(what) + " " + std::string(tail);
}

}  // namespace

// An array is taken as the positional form, and an object has its tag found first. The result has
// the right shape and types, but its values have not been checked against the workflow limits.
Result<AgentTerminalStep, std::string> decode_agent_terminal_step(const json& value) {
    if (value.is_array()) return decode_positional_step(value);
    if (!value.is_object()) return err(invalid_type(value, "internally tagged enum AgentTerminalStep"));
    std::optional<StepKind> kind;
    // In ascending order `type` comes after `milliseconds`, `newline`, `text` and `timeout_ms`, so
    // the members must be held until the kind is known. A bad or missing tag is thus reported
    // ahead of a bad member.
    std::vector<std::pair<std::string, const json*>> others;
    for (auto it = value.begin(); it != value.end(); ++it) {  // names in ascending order
        if (it.key() == "type") {
            auto tag = read_tag(it.value());
            if (!tag.ok()) return err(tag.error());
            kind = tag.value();
        } else {
            others.emplace_back(it.key(), &it.value());
        }
    }
    if (!kind) return err(std::string("missing field `type`"));
    return decode_members(*kind, others);
}

Result<AgentTerminalWorkflowRequest, std::string> decode_terminal_workflow(const json& body) {
    AgentTerminalWorkflowRequest request;
    if (body.is_array()) {
        // The positional form needs the steps; with one element the timeout keeps its default of
        // 60000 ms.
        if (body.empty() || body.size() > 2) {
            return err("invalid length " + std::to_string(body.size()) + ", expected struct AgentTerminalWorkflowRequest with 2 elements");
        }
        auto steps = decode_steps(body[0]);
        if (!steps.ok()) return err(steps.error());
        request.steps = std::move(steps.value());
        if (body.size() == 2) {
            auto timeout = read_u64(body[1]);
            if (!timeout.ok()) return err(timeout.error());
            request.timeout_ms = timeout.value();
        }
        return request;
    }
    if (!body.is_object()) return err(invalid_type(body, "struct AgentTerminalWorkflowRequest"));
    // Tells an absent `steps` from an empty list, which decodes without error and would otherwise
    // look the same.
    bool saw_steps = false;
    // The name order also decides which error wins: `steps` sorts before `timeout_ms`, so a bad
    // step is reported before a bad timeout.
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() == "steps") {
            auto steps = decode_steps(it.value());
            if (!steps.ok()) return err(steps.error());
            request.steps = std::move(steps.value());
            saw_steps = true;
        } else if (it.key() == "timeout_ms") {
            auto timeout = read_u64(it.value());
            if (!timeout.ok()) return err(timeout.error());
            request.timeout_ms = timeout.value();
        } else {
            return err("unknown field `" + it.key() + "`, expected `steps` or `timeout_ms`");
        }
    }
    if (!saw_steps) return err(std::string("missing field `steps`"));
    return request;
}

// Checks the step count, then the overall timeout, then the steps in order, and last the sum of
// their times. The runner steps are returned once all checks pass, so a caller gets no partial
// list.
Result<std::vector<TerminalStep>, std::string> validate_terminal_workflow(const AgentTerminalWorkflowRequest& request) {
    if (request.steps.empty()) return err(std::string("Terminal workflow must contain at least one step."));
    if (request.steps.size() > kWorkflowMaxSteps) return err(std::string("Terminal workflow exceeds 64 steps."));
    if (request.timeout_ms == 0 || request.timeout_ms > kWorkflowMaxMs) {
        return err(std::string("Terminal workflow timeout must be between 1 and 300000 ms."));
    }
    const std::string ms_range = "must be between 1 and 300000 ms.";
    std::vector<TerminalStep> steps;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < request.steps.size(); ++i) {
        const std::size_t n = i + 1;
        const auto& step = request.steps[i];
        if (const auto* s = std::get_if<AgentSendStep>(&step)) {
            if (s->text.empty()) return err(step_limit(n, "send text", "must not be empty."));
            // The limit counts bytes, not characters: 1365 characters of three bytes each make
            // 4095 and fit, one more does not.
            if (s->text.size() > kWorkflowMaxTextBytes) return err(step_limit(n, "send text", "exceeds 4096 bytes."));
            steps.push_back(SendStep{s->text, s->newline});
        } else if (const auto* d = std::get_if<AgentDelayStep>(&step)) {
            if (d->milliseconds == 0 || d->milliseconds > kWorkflowMaxMs) return err(step_limit(n, "delay", ms_range));
            // Added after the range check, so at most 64 steps of 300000 ms can enter, 19200000 in
            // all.
            total = base::sat_add(total, d->milliseconds);
            steps.push_back(DelayStep{d->milliseconds});
        } else if (const auto* e = std::get_if<AgentExpectStep>(&step)) {
            if (e->text.empty()) return err(step_limit(n, "expect text", "must not be empty."));
            if (e->text.size() > kWorkflowMaxTextBytes) return err(step_limit(n, "expect text", "exceeds 4096 bytes."));
            if (e->timeout_ms == 0 || e->timeout_ms > kWorkflowMaxMs) return err(step_limit(n, "expect timeout", ms_range));
            total = base::sat_add(total, e->timeout_ms);
            // The runner's step takes the timeout before the text, the reverse of the decoded
            // step.
            steps.push_back(ExpectStep{e->timeout_ms, e->text});
        }
    }
    // Send steps add nothing, and a total equal to the timeout passes. Under the default 60000 ms,
    // two expect steps with the default wait fit exactly, while a third makes 90000 and fails.
    if (total > request.timeout_ms) {
        return err("Terminal workflow step timeouts total " + std::to_string(total) + " ms, exceeding the " +
                   std::to_string(request.timeout_ms) + " ms workflow timeout.");
    }
    return steps;
}

}  // namespace qv::terminal
