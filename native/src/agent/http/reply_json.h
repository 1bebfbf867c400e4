#pragma once
// Reply bodies as text, written through the project's JSON writer: compact for the wire,
// pretty (two-space indentation) for the text content of a tool result. Objects come out in
// byte order of their keys because the value type keeps them so.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace qv::agent::http {

// Nothing when the value cannot be written (a writer failure).
std::optional<std::string> compact_json_text(const nlohmann::json& value);
std::optional<std::string> pretty_json_text(const nlohmann::json& value);

// A parsed request value (which keeps its members in input order) as a reply value.
nlohmann::json to_reply_value(const nlohmann::ordered_json& value);

}  // namespace qv::agent::http
