/*
 * Writes each JSON event to the output string as it arrives, keeping only enough state to place
 * commas: one flag per open container and one for a key awaiting its value. Keys, scalars and
 * opening brackets go through separate() first; closing brackets do not.
 */
#include "base/json/json_event_copy.h"

#include "base/json/json_writer.h"

namespace qv::base::json {

void CompactCopy::separate() {
    // The colon already stands between key and value, and the key itself marked the object as
    // having items.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (open_has_items_.empty()) return;
    if (open_has_items_.back()) out_ += ',';
    open_has_items_.back() = true;
}

Step CompactCopy::feed(const Event& event, std::string&) {
    switch (event.kind) {
        case EventKind::Key:
            separate();
            append_json_string(out_, event.text);
            out_ += ':';
            after_key_ = true;
            return Step::More;
        case EventKind::BeginObject:
        case EventKind::BeginArray:
            // Must precede the push, so the comma belongs to the enclosing container: in [1,[2]]
            // the inner bracket gets one and the 2 does not.
            separate();
            out_ += event.kind == EventKind::BeginObject ? '{' : '[';
            open_has_items_.push_back(false);
            return Step::More;
        case EventKind::EndObject:
        case EventKind::EndArray:
            out_ += event.kind == EventKind::EndObject ? '}' : ']';
            if (!open_has_items_.empty()) open_has_items_.pop_back();
            return open_has_items_.empty() ? Step::Done : Step::More;
        case EventKind::Null: separate(); out_ += "null"; break;
        case EventKind::Boolean: separate(); out_ += event.boolean ? "true" : "false"; break;
        case EventKind::Integer: separate(); out_ += std::to_string(event.integer); break;
        case EventKind::Unsigned: separate(); out_ += std::to_string(event.unsigned_number); break;
        case EventKind::Float: separate(); out_ += event.text; break;
        case EventKind::String: separate(); append_json_string(out_, event.text); break;
    }
    return open_has_items_.empty() ? Step::Done : Step::More;
}

}  // namespace qv::base::json
