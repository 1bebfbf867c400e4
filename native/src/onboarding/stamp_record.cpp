/*
 * Turns stamp records into JSON text and back for each kind of record, with StampFormat supplying
 * the key names. Parsing settles the shape first, array or object, and both shapes then meet in
 * from_values for the type checks. Whether schema and version are the current ones is left to the
 * caller.
 */
#include "onboarding/stamp_record.h"

#include "base/json/strict_json.h"

#include <nlohmann/json.hpp>

namespace qv::onboarding {
namespace {

std::optional<StampRecord> from_values(const nlohmann::ordered_json& schema, const nlohmann::ordered_json& version,
                                       const nlohmann::ordered_json& time) {
    // A time of -1, 1.5 or "5" is refused, while 0 passes here.
    if (!schema.is_string() || !version.is_string() || !time.is_number_unsigned()) return std::nullopt;
    return StampRecord{schema.get<std::string>(), version.get<std::string>(), time.get<std::uint64_t>()};
}

}  // namespace

std::optional<StampRecord> parse_stamp_record(std::string_view text, const StampFormat& format) {
    auto parsed = base::json::parse_strict(text);
    if (!parsed.ok()) return std::nullopt;
    const auto& doc = parsed.value();
    if (doc.is_array() && format.array_form) {
        if (doc.size() != 3) return std::nullopt;
        return from_values(doc[0], doc[1], doc[2]);
    }
    // An array also ends up here, and is refused, when the format does not allow that form.
    if (!doc.is_object() || doc.size() != 3) return std::nullopt;
    const auto schema = doc.find("schema");
    const auto version = doc.find(format.version_key);
    const auto time = doc.find(format.time_key);
    if (schema == doc.end() || version == doc.end() || time == doc.end()) return std::nullopt;
    return from_values(*schema, *version, *time);
}

std::string stamp_record_json(const StampRecord& record, const StampFormat& format) {
    nlohmann::ordered_json doc;
    doc["schema"] = record.schema;
    doc[std::string(format.version_key)] = record.version;
    doc[std::string(format.time_key)] = record.unix_ms;
    return doc.dump(2);
}

}  // namespace qv::onboarding
