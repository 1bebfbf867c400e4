#include "onboarding/tour_record.h"

#include "base/json/strict_json.h"
#include "platform/atomic_file.h"
#include "platform/small_record_file.h"

#include <nlohmann/json.hpp>
#include <system_error>

namespace qv::onboarding {
namespace {

// The tour record is tiny; anything beyond this is not a record and simply restarts the tour.
constexpr std::uintmax_t TOUR_RECORD_MAX_BYTES = 64 * 1024;

}  // namespace

std::optional<TourRecord> parse_tour_record(std::string_view text) {
    auto parsed = base::json::parse_strict(text);
    if (!parsed.ok()) return std::nullopt;
    const auto& doc = parsed.value();
    if (!doc.is_object() || doc.size() != 3) return std::nullopt;
    const auto schema = doc.find("schema");
    const auto version = doc.find("tour_version");
    const auto finished = doc.find("finished_unix_ms");
    if (schema == doc.end() || version == doc.end() || finished == doc.end()) return std::nullopt;
    if (!schema->is_string() || !version->is_string() || !finished->is_number_unsigned()) return std::nullopt;
    return TourRecord{schema->get<std::string>(), version->get<std::string>(), finished->get<std::uint64_t>()};
}

std::string tour_record_json(const TourRecord& record) {
    nlohmann::ordered_json doc;
    doc["schema"] = record.schema;
    doc["tour_version"] = record.tour_version;
    doc["finished_unix_ms"] = record.finished_unix_ms;
    return doc.dump(2);
}

TourStartup read_tour_at_startup(const Result<std::filesystem::path, std::string>& folder) {
    TourStartup out;
    out.tour_step = 0;
    if (!folder.ok()) return out;
    out.file = folder.value() / TOUR_FILE_NAME;
    auto read = platform::read_small_record_file(*out.file, TOUR_RECORD_MAX_BYTES);
    if (auto* text = std::get_if<platform::RecordText>(&read)) {
        auto record = parse_tour_record(text->text);
        if (record && record->schema == TOUR_SCHEMA && record->tour_version == TOUR_VERSION) out.tour_step.reset();
    }
    return out;
}

Status<std::string> write_tour_record(const std::filesystem::path& file, std::uint64_t finished_unix_ms) {
    std::error_code ec;
    if (const auto parent = file.parent_path(); !parent.empty()) {
        std::filesystem::create_directories(parent, ec);
        if (ec) return err(platform::IoError::from_errno(ec.value()).text());
    }
    const std::string bytes =
        tour_record_json({std::string(TOUR_SCHEMA), std::string(TOUR_VERSION), finished_unix_ms});
    // Written beside the record and renamed over it: an interrupted write never leaves a
    // half record behind.
    auto written = platform::replace_file_contents(file, bytes);
    if (!written.ok()) return err(written.error().text());
    return ok_unit();
}

}  // namespace qv::onboarding