#pragma once
// The reader of a record member chosen by the member's type, for field tables whose members
// take the plain scalar rules.

#include "base/json/json_record_reader.h"

#include <optional>
#include <string>
#include <type_traits>

namespace qv::base::json {

template <auto Member, typename Record>
std::unique_ptr<ValueReader> read_member(Record& record) {
    auto* value = &(record.*Member);
    using T = std::remove_pointer_t<decltype(value)>;
    if constexpr (std::is_same_v<T, std::string>) return read_text(value);
    else if constexpr (std::is_same_v<T, std::optional<std::string>>) return read_optional_text(value);
    else if constexpr (std::is_same_v<T, bool>) return read_bool(value);
    else if constexpr (std::is_same_v<T, std::uint32_t>) return read_u32(value);
    else if constexpr (std::is_same_v<T, std::optional<std::uint32_t>>) return read_optional_u32(value);
    else if constexpr (std::is_same_v<T, std::uint64_t>) return read_u64(value);
    else if constexpr (std::is_same_v<T, std::optional<std::uint64_t>>) return read_optional_u64(value);
    else static_assert(sizeof(T) == 0, "no scalar rule for this member type");
}

}  // namespace qv::base::json
