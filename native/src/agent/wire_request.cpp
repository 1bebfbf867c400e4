/*
 * Turns a parsed JSON value into a WireRequest, or into a one-line reason for refusing it.
 * read_wire_request branches on whether the value is an object or an array. Both branches resolve
 * the action through read_action first, and call read_control only when that action is
 * write_control. The first problem met ends the reading, so the order of the checks decides which
 * reason is reported.
 */
#include "agent/wire_request.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string_view>

namespace qv::agent {
namespace {

constexpr std::array<std::pair<std::string_view, WireAction>, 6> ACTIONS = {{
    {"initialize", WireAction::Initialize},
    {"reinitialize", WireAction::Reinitialize},
    {"recover", WireAction::Recover},
    {"read_status", WireAction::ReadStatus},
    {"write_control", WireAction::WriteControl},
    {"clear_errors", WireAction::ClearErrors},
}};

// The comparison is exact and case-sensitive, so "Recover" is an unknown action. The type test has
// to come first because get_ref throws on a value that is not a string.
Result<WireAction, std::string> read_action(const nlohmann::ordered_json& tag) {
    if (!tag.is_string()) return err(std::string("action must be a string"));
    for (const auto& [name, action] : ACTIONS)
        if (tag.get_ref<const std::string&>() == name) return action;
    return err("unknown action " + tag.get<std::string>());
}

Result<std::uint8_t, std::string> read_control(const nlohmann::ordered_json& value) {
    // The parser stores an integer literal without a minus sign as unsigned, so 5 gets through
    // while -1, 5.0 and "5" are refused. A value built in C++ from a signed int is refused too,
    // even when it is positive.
    if (!value.is_number_unsigned()) return err(std::string("control must be an integer 0 through 255"));
    const auto number = value.get<std::uint64_t>();
    // The range is tested on the 64-bit number before it is narrowed; a cast made first would turn
    // 256 into 0.
    if (number > 255) return err(std::string("control must be an integer 0 through 255"));
    return static_cast<std::uint8_t>(number);
}

}  // namespace

Result<WireRequest, std::string> read_wire_request(const nlohmann::ordered_json& value) {
    WireRequest request;
    if (value.is_object()) {
        const auto tag = value.find("action");
        if (tag == value.end()) return err(std::string("missing action"));
        auto action = read_action(*tag);
        if (!action) return err(action.error());
        request.action = action.value();
        const std::size_t expected_members = request.action == WireAction::WriteControl ? 2 : 1;
        if (request.action == WireAction::WriteControl) {
            const auto control = value.find("control");
            if (control == value.end()) return err(std::string("missing control"));
            auto byte = read_control(*control);
            if (!byte) return err(byte.error());
            request.control = byte.value();
        }
        // The expected members were all found above, so comparing sizes is enough to detect an
        // extra one: {"action": "recover", "control": 1} has two members where one is expected.
        if (value.size() != expected_members) return err(std::string("unknown member"));
        return request;
    }
    if (value.is_array()) {
        if (value.empty()) return err(std::string("empty request"));
        auto action = read_action(value[0]);
        if (!action) return err(action.error());
        request.action = action.value();
        if (request.action != WireAction::WriteControl) {
            if (value.size() != 1) return err(std::string("unexpected element"));
            return request;
        }
        // This test also guards value[1] below, since indexing a const array past its end is
        // undefined; ["write_control"] stops here.
        if (value.size() != 2) return err(std::string("write_control takes exactly one control byte"));
        auto byte = read_control(value[1]);
        if (!byte) return err(byte.error());
        request.control = byte.value();
        return request;
    }
    return err(std::string("the request must be an object or an array"));
}

}  // namespace qv::agent
