#pragma once
// An optional value as a JSON tree value: the value, or null where it is absent.

#include <nlohmann/json.hpp>

#include <optional>

namespace qv::base::json {

template <typename T>
nlohmann::json or_null(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace qv::base::json
