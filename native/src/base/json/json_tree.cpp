/*
 * Walks a value tree depth first and sends it to a JsonWriter. The `open` lambda writes a scalar
 * at once, or begins a container and pushes a frame; the loop takes one child at a time from the
 * top frame and closes its container when the children run out.
 */
#include "base/json/json_tree.h"

#include <vector>

namespace qv::base::json {

namespace {

void write_scalar(JsonWriter& writer, const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::boolean: writer.bool_value(v.get<bool>()); break;
        case nlohmann::json::value_t::number_unsigned: writer.u64_value(v.get<std::uint64_t>()); break;
        case nlohmann::json::value_t::number_integer: writer.i64_value(v.get<std::int64_t>()); break;
        case nlohmann::json::value_t::number_float: writer.float_value(v.get<double>()); break;
        case nlohmann::json::value_t::string: writer.string_value(v.get_ref<const std::string&>()); break;
        default: writer.null_value(); break;  // null, and binary values, which reports never hold
    }
}

}  // namespace

void write_json_tree(JsonWriter& writer, const nlohmann::json& root) {
    // Frames point into the caller's tree, which must not change during the walk.
    struct Frame {
        const nlohmann::json* value;
        nlohmann::json::const_iterator next;
    };
    std::vector<Frame> stack;
    auto open = [&](const nlohmann::json& v) {
        if (v.is_object()) {
            writer.begin_object();
            stack.push_back({&v, v.cbegin()});
        } else if (v.is_array()) {
            writer.begin_array();
            stack.push_back({&v, v.cbegin()});
        } else {
            write_scalar(writer, v);
        }
    };
    open(root);
    // A failed writer ends the walk early, leaving open containers unclosed.
    while (!stack.empty() && !writer.failed()) {
        Frame& top = stack.back();
        if (top.next == top.value->cend()) {
            top.value->is_object() ? writer.end_object() : writer.end_array();
            stack.pop_back();
            continue;
        }
        // Advance before `open`, which may push a frame, move the stack's storage and leave `top`
        // dangling.
        auto it = top.next++;
        if (top.value->is_object()) writer.key(it.key());
        open(*it);
    }
}

}  // namespace qv::base::json
