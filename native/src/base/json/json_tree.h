#pragma once
// Writes a JSON value tree through the project's writer: objects in the tree's key order (byte
// order for nlohmann::json), floats in their shortest form with a fraction, non-finite floats as
// null. Iterative, so a deep tree cannot exhaust the stack.

#include "base/json/json_writer.h"

#include <nlohmann/json.hpp>

namespace qv::base::json {

void write_json_tree(JsonWriter& writer, const nlohmann::json& value);

}  // namespace qv::base::json
