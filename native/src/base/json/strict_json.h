#pragma once
// A strict JSON reader for the program's own documents and per-user records.
//
// nlohmann's DOM parser keeps the last of duplicate keys silently and recurses without a
// depth limit. Records written by this program never contain either, so a document that
// does is refused rather than half-understood: duplicate keys, nesting beyond the limit,
// invalid UTF-8 and any byte after the value other than whitespace are errors.

#include "base/result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::base::json {

struct StrictJsonLimits {
    // Objects and arrays open at once; the top-level value counts as depth 1.
    std::size_t max_depth = 64;
};

enum class StrictJsonErrorKind { Syntax, DuplicateKey, TooDeep, TrailingBytes };

struct StrictJsonError {
    StrictJsonErrorKind kind = StrictJsonErrorKind::Syntax;
    // Bytes of input consumed when the problem was seen.
    std::size_t byte_offset = 0;
    // The duplicate key, or the parser's own description of a syntax error.
    std::string detail;

    std::string message() const;
};

Result<nlohmann::ordered_json, StrictJsonError> parse_strict(std::string_view text, StrictJsonLimits limits = {});

}  // namespace qv::base::json