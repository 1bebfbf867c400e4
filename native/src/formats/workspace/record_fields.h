#pragma once
// Value readers the workspace records share beyond the base JSON rules: a signed 32-bit integer,
// any JSON number as a double, and a name-valued enumeration (a string holding the name, or an
// object whose only key is the name and whose value is null), with its record field's reader
// and writer.

#include "base/json/json_events.h"
#include "base/json/json_writer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace qv::formats::workspace {

std::unique_ptr<base::json::ValueReader> read_i32(std::int32_t* out);
std::unique_ptr<base::json::ValueReader> read_f64(double* out);

template <typename Enum>
class NamedVariantReader final : public base::json::ValueReader {
public:
    using FromName = std::optional<Enum> (*)(std::string_view);
    NamedVariantReader(Enum* out, FromName from_name) : out_(out), from_name_(from_name) {}

    base::json::Step feed(const base::json::Event& event, std::string& error) override {
        using base::json::EventKind;
        using base::json::Step;
        switch (state_) {
            case State::Start:
                if (event.kind == EventKind::String) return take(event.text, error) ? Step::Done : Step::Failed;
                if (event.kind == EventKind::BeginObject) {
                    state_ = State::Key;
                    return Step::More;
                }
                error = base::json::invalid_type(event, "a variant name");
                return Step::Failed;
            case State::Key:
                if (event.kind != EventKind::Key || !take(event.text, error)) {
                    if (error.empty()) error = "expected a variant name";
                    return Step::Failed;
                }
                state_ = State::Value;
                return Step::More;
            case State::Value:
                if (event.kind != EventKind::Null) {
                    error = base::json::invalid_type(event, "unit");
                    return Step::Failed;
                }
                state_ = State::End;
                return Step::More;
            case State::End:
                if (event.kind != EventKind::EndObject) {
                    error = "expected one key in a variant object";
                    return Step::Failed;
                }
                return Step::Done;
        }
        return Step::Failed;
    }

private:
    enum class State { Start, Key, Value, End };

    bool take(std::string_view name, std::string& error) {
        const auto value = from_name_(name);
        if (!value) {
            error = "unknown variant `" + std::string(name) + "`";
            return false;
        }
        *out_ = *value;
        return true;
    }

    Enum* out_;
    FromName from_name_;
    State state_ = State::Start;
};

// The reader and the writer of a record field holding a name-valued enumeration: `FromName` reads
// the name, `Name` writes it.
template <typename Record, auto Member, auto FromName>
std::unique_ptr<base::json::ValueReader> read_named_member(Record& record) {
    using Enum = std::remove_cvref_t<decltype(record.*Member)>;
    return std::make_unique<NamedVariantReader<Enum>>(&(record.*Member), FromName);
}

template <typename Record, auto Member, auto Name>
void write_named_member(base::json::JsonWriter& writer, std::string_view key, const Record& record) {
    writer.key(key);
    writer.string_value(Name(record.*Member));
}

}  // namespace qv::formats::workspace
