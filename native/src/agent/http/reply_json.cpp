/*
 * Writes JSON values as text through one shared helper, and rebuilds a parsed, input-ordered value
 * as the key-sorted type used in replies. The rebuild walks the tree with its own stack of source
 * and destination pointers, so nesting costs heap memory rather than call depth.
 */
#include "agent/http/reply_json.h"

#include "base/json/json_tree.h"
#include "base/json/json_writer.h"

namespace qv::agent::http {
namespace {

std::optional<std::string> text_of(const nlohmann::json& value, base::json::JsonStyle style) {
    std::string out;
    auto writer = base::json::JsonWriter::into(out, style);
    base::json::write_json_tree(writer, value);
    // Failure is asked for once, after the whole tree; the partial text in out is then dropped, so
    // a caller gets complete JSON or nothing.
    if (writer.failed()) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> compact_json_text(const nlohmann::json& value) { return text_of(value, base::json::JsonStyle::Compact); }
std::optional<std::string> pretty_json_text(const nlohmann::json& value) { return text_of(value, base::json::JsonStyle::Pretty); }

nlohmann::json to_reply_value(const nlohmann::ordered_json& root) {
    // Iterative as well: a body may nest up to the reader's depth limit.
    nlohmann::json out;
    struct Frame {
        const nlohmann::ordered_json* from;
        nlohmann::json* to;
    };
    std::vector<Frame> stack{{&root, &out}};
    while (!stack.empty()) {
        Frame frame = stack.back();
        stack.pop_back();
        const auto& from = *frame.from;
        // Unsigned is tested before integer below because is_number_integer() is true for unsigned
        // values too: 18446744073709551615 read as a signed number would turn into -1. Whatever
        // matches no branch becomes null.
        if (from.is_object()) {
            *frame.to = nlohmann::json::object();
            // Indexing creates the member as null, and its address goes on the stack to be filled
            // later. Inserting further keys leaves that address valid, because the object is a
            // node-based map.
            for (auto it = from.cbegin(); it != from.cend(); ++it) stack.push_back({&*it, &(*frame.to)[it.key()]});
        } else if (from.is_array()) {
            *frame.to = nlohmann::json::array();
            // The array gets its full size before element addresses are taken; growing it piece by
            // piece could move the elements and leave stacked pointers dangling.
            frame.to->get_ref<nlohmann::json::array_t&>().resize(from.size());
            for (std::size_t i = 0; i < from.size(); ++i) stack.push_back({&from[i], &(*frame.to)[i]});
        } else if (from.is_string()) {
            *frame.to = from.get<std::string>();
        } else if (from.is_boolean()) {
            *frame.to = from.get<bool>();
        } else if (from.is_number_unsigned()) {
            *frame.to = from.get<std::uint64_t>();
        } else if (from.is_number_integer()) {
            *frame.to = from.get<std::int64_t>();
        } else if (from.is_number_float()) {
            *frame.to = from.get<double>();
        } else {
            *frame.to = nullptr;
        }
    }
    return out;
}

}  // namespace qv::agent::http
