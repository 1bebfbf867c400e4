#pragma once
// An optional value as a JSON tree value: the value, or null where it is absent.

#include <nlohmann/json.hpp>

#include <optional>

namespace qv::base::json {

// `Json` names the tree type where a document keeps its members in order (nlohmann::ordered_json).
template <typename Json = nlohmann::json, typename T>
Json or_null(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace qv::base::json
