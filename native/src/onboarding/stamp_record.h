#pragma once
// The small per-user records that say which version of a first-run step the user finished and
// when ("agreement.json", "ui-tour.json"): "schema", the version under the record's own key and
// the time in Unix milliseconds under its own key. One reader and one writer serve them all.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::onboarding {

struct StampRecord {
    std::string schema;
    std::string version;
    std::uint64_t unix_ms = 0;
};

// The keys one kind of record names its version and its time by.
struct StampFormat {
    std::string_view version_key;
    std::string_view time_key;
    bool array_form = false;  // also read as an array of the three values in field order
};

// Accepts a JSON object with exactly the three keys (or, where the format allows it, the array);
// anything else is no record.
std::optional<StampRecord> parse_stamp_record(std::string_view text, const StampFormat& format);
// The record as indented JSON, keys in field order.
std::string stamp_record_json(const StampRecord& record, const StampFormat& format);

}  // namespace qv::onboarding
