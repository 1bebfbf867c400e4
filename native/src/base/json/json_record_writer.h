#pragma once
// Writing records from their field table (the one they are read with): each field that has a
// writer writes its member, in table order. The member writers here cover the usual values:
// texts, booleans, integers and nested records, an absent optional written as null or left out.

#include "base/json/json_record_reader.h"
#include "base/json/json_writer.h"

#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qv::base::json {

// Whether a member that is absent (an empty optional or list) is written as null or left out.
enum class Absent : std::uint8_t { Null, LeftOut };

template <typename Record>
void write_record(JsonWriter& writer, const Record& record, const RecordShape<Record>& shape) {
    writer.begin_object();
    for (const FieldSpec<Record>& field : shape.fields)
        if (field.write) field.write(writer, field.key, record);
    writer.end_object();
}

namespace detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsList : std::false_type {};
template <typename T>
struct IsList<std::vector<T>> : std::true_type {};

template <typename T>
bool is_absent(const T& value) {
    if constexpr (IsOptional<T>::value) return !value.has_value();
    else if constexpr (IsList<T>::value) return value.empty();
    else return false;
}

template <typename T>
void write_value(JsonWriter& writer, const T& value) {
    if constexpr (IsOptional<T>::value) {
        if (value) write_value(writer, *value);
        else writer.null_value();
    } else if constexpr (std::is_same_v<T, bool>) {
        writer.bool_value(value);
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        writer.u64_value(value);
    } else if constexpr (std::is_integral_v<T>) {
        writer.i64_value(value);
    } else {
        writer.string_value(value);
    }
}

template <typename T, typename Nested>
void write_nested(JsonWriter& writer, const T& value, const RecordShape<Nested>& shape) {
    if constexpr (IsOptional<T>::value) {
        if (value) write_nested(writer, *value, shape);
        else writer.null_value();
    } else if constexpr (IsList<T>::value) {
        writer.begin_array();
        for (const auto& item : value) write_nested(writer, item, shape);
        writer.end_array();
    } else {
        write_record(writer, value, shape);
    }
}

}  // namespace detail

// The member `Member` of the record under its key.
template <auto Member, Absent absent = Absent::Null, typename Record>
void write_member(JsonWriter& writer, std::string_view key, const Record& record) {
    const auto& value = record.*Member;
    if (absent == Absent::LeftOut && detail::is_absent(value)) return;
    writer.key(key);
    detail::write_value(writer, value);
}

// A member that holds a record of `Shape`, an optional one, or a list of them (an array).
template <auto Member, const auto& Shape, Absent absent = Absent::Null, typename Record>
void write_nested_member(JsonWriter& writer, std::string_view key, const Record& record) {
    const auto& value = record.*Member;
    if (absent == Absent::LeftOut && detail::is_absent(value)) return;
    writer.key(key);
    detail::write_nested(writer, value, Shape);
}

}  // namespace qv::base::json
