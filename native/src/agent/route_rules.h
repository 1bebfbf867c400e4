#pragma once
// The input rules the agent routes share: query numbers and flags, and the body members
// (booleans, local paths with and without a required extension, waveform targets, the
// reorder list, reply texts). Each body rule yields its value or the finished 400 reply.

#include "agent/agent_command.h"
#include "agent/http/agent_reply.h"
#include "base/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::agent {

using http::AgentReply;
using Body = nlohmann::ordered_json;

template <typename T>
using RuleResult = Result<T, AgentReply>;

// Query rules.
std::uint64_t parse_limit(std::string_view query);
std::optional<std::uint64_t> query_unsigned_value(std::string_view query, std::string_view key);
std::optional<bool> parse_visible_only(std::string_view query);

// A top-level member of an object body (nothing for other bodies or a missing member).
const Body* body_member(const Body& body, std::string_view key);
// A JSON integer 0..2^64-1 written without fraction or exponent.
std::optional<std::uint64_t> non_negative_integer(const Body* value);

RuleResult<std::optional<bool>> optional_bool_field(const Body& body, std::string_view key);
RuleResult<std::filesystem::path> required_local_path(const Body& body, std::string_view key, std::string_view code);
RuleResult<std::optional<std::filesystem::path>> optional_local_path(const Body& body, std::string_view key);
RuleResult<std::filesystem::path> required_path_with_extension(const Body& body, std::string_view extension,
                                                               std::string_view code);
RuleResult<WaveformTarget> parse_waveform_target(const Body& body);
RuleResult<std::vector<std::uint64_t>> parse_source_indices(const Body& body);

// The extension of a path text's final component ("" for none, "..", or a leading dot).
std::string_view path_extension(std::string_view path_text);
bool is_bounded_utf8_text(std::string_view text);

// Unwraps a rule's value or returns its reply from the enclosing route parser.
#define QV_TAKE(var, expr)                                     \
    auto var##_result = (expr);                                \
    if (!var##_result) return std::move(var##_result.error()); \
    auto var = std::move(var##_result.value())

}  // namespace qv::agent
