#include "onboarding/tour_record.h"

#include "platform/atomic_file.h"
#include "platform/small_record_file.h"

#include <system_error>

namespace qv::onboarding {
namespace {

// The tour record is tiny; anything beyond this is not a record and simply restarts the tour.
constexpr std::uintmax_t TOUR_RECORD_MAX_BYTES = 64 * 1024;

}  // namespace

TourStartup read_tour_at_startup(const Result<std::filesystem::path, std::string>& folder) {
    TourStartup out;
    out.tour_step = 0;
    if (!folder.ok()) return out;
    out.file = folder.value() / TOUR_FILE_NAME;
    auto read = platform::read_small_record_file(*out.file, TOUR_RECORD_MAX_BYTES);
    if (auto* text = std::get_if<platform::RecordText>(&read)) {
        auto record = parse_stamp_record(text->text, TOUR_FORMAT);
        if (record && record->schema == TOUR_SCHEMA && record->version == TOUR_VERSION) out.tour_step.reset();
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
        stamp_record_json({std::string(TOUR_SCHEMA), std::string(TOUR_VERSION), finished_unix_ms}, TOUR_FORMAT);
    // Written beside the record and renamed over it: an interrupted write never leaves a
    // half record behind.
    auto written = platform::replace_file_contents(file, bytes);
    if (!written.ok()) return err(written.error().text());
    return ok_unit();
}

}  // namespace qv::onboarding