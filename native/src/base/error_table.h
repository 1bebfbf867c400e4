#pragma once
// The one way a module hands out its error table: `error_entries(Kind)` returns
// `ordered_entries(table)`, which also proves at compile time that row i is kind i.

#include <cstddef>
#include <span>

#include "base/coded_error.h"

namespace qv::base {

// The table as a span; a table whose rows do not follow the kind's order does not compile.
template <typename Kind, std::size_t N>
consteval std::span<const ErrorEntry<Kind>> ordered_entries(const ErrorEntry<Kind> (&table)[N]) {
    if (!in_kind_order(table)) throw "error table rows must follow the kind's order";
    return table;
}

}  // namespace qv::base
