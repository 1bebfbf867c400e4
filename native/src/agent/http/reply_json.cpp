#include "agent/http/reply_json.h"

#include "base/json/json_writer.h"

namespace qv::agent::http {
namespace {

// Walks the tree with an explicit stack: request values may nest as deep as the reader allows.
void write_value(base::json::JsonWriter& writer, const nlohmann::json& root) {
    struct Frame {
        const nlohmann::json* value;
        nlohmann::json::const_iterator next;
    };
    auto scalar = [&writer](const nlohmann::json& v) {
        switch (v.type()) {
            case nlohmann::json::value_t::null: writer.null_value(); break;
            case nlohmann::json::value_t::boolean: writer.bool_value(v.get<bool>()); break;
            case nlohmann::json::value_t::number_unsigned: writer.u64_value(v.get<std::uint64_t>()); break;
            case nlohmann::json::value_t::number_integer: writer.i64_value(v.get<std::int64_t>()); break;
            case nlohmann::json::value_t::number_float: writer.float_value(v.get<double>()); break;
            case nlohmann::json::value_t::string: writer.string_value(v.get_ref<const std::string&>()); break;
            default: writer.null_value(); break;  // binary values never occur in replies
        }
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
            scalar(v);
        }
    };
    open(root);
    while (!stack.empty() && !writer.failed()) {
        Frame& top = stack.back();
        if (top.next == top.value->cend()) {
            top.value->is_object() ? writer.end_object() : writer.end_array();
            stack.pop_back();
            continue;
        }
        auto it = top.next++;
        if (top.value->is_object()) writer.key(it.key());
        open(*it);
    }
}

std::optional<std::string> text_of(const nlohmann::json& value, base::json::JsonStyle style) {
    std::string out;
    auto writer = base::json::JsonWriter::into(out, style);
    write_value(writer, value);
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
        if (from.is_object()) {
            *frame.to = nlohmann::json::object();
            for (auto it = from.cbegin(); it != from.cend(); ++it) stack.push_back({&*it, &(*frame.to)[it.key()]});
        } else if (from.is_array()) {
            *frame.to = nlohmann::json::array();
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
