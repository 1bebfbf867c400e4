#pragma once
// Errors as values. A module's error kinds are an enum class; one table gives every kind a stable
// snake_case code (what agents match on) and one fixed English sentence, where "{detail}" marks
// the place of the detail the kind carries (a path, a name, a limit). The module declares
// `std::span<const base::ErrorEntry<Kind>> error_entries(Kind)` beside its enum, returning its
// table through `base::ordered_entries` (base/error_table.h), which checks the enum's order, and
// names its error `base::CodedError<Kind>` or a record built on it.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace qv::base {

template <typename Kind>
struct ErrorEntry {
    Kind kind;
    std::string_view code;
    std::string_view sentence;
};

// True when row i of the table is kind i.
template <typename Kind, std::size_t N>
constexpr bool in_kind_order(const ErrorEntry<Kind> (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(table[i].kind) != i) return false;
    return true;
}

// The sentence with its "{detail}" replaced by the detail; a sentence without one is whole.
std::string fill_detail(std::string_view sentence, std::string_view detail);

template <typename Kind>
struct CodedError {
    Kind kind{};
    std::string detail;  // shown in the sentence's "{detail}" place
    std::string cause;   // operating-system, decoder or tool text kept for diagnostics; never shown

    CodedError() = default;
    CodedError(Kind error_kind, std::string error_detail = {}, std::string error_cause = {})
        : kind(error_kind), detail(std::move(error_detail)), cause(std::move(error_cause)) {}

    const ErrorEntry<Kind>& entry() const { return error_entries(kind)[static_cast<std::size_t>(kind)]; }
    std::string_view code() const { return entry().code; }
    // The text users see and the activity log holds.
    std::string message() const { return fill_detail(entry().sentence, detail); }

    bool operator==(const CodedError&) const = default;
};

}  // namespace qv::base
