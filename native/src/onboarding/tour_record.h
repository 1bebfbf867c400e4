#pragma once
// The interface tour's record, "ui-tour.json" in the per-user folder: once a current record
// exists the tour no longer starts by itself.

#include "base/result.h"
#include "onboarding/stamp_record.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv::onboarding {

inline constexpr std::string_view TOUR_SCHEMA = "quellmar.ui-tour/v1";
inline constexpr std::string_view TOUR_VERSION = "2026-10-12";
inline constexpr const char* TOUR_FILE_NAME = "ui-tour.json";

inline constexpr StampFormat TOUR_FORMAT{"tour_version", "finished_unix_ms"};

struct TourStartup {
    std::optional<std::uint64_t> tour_step;     // step 0 unless a current record exists
    std::optional<std::filesystem::path> file;  // absent when the per-user folder is unknown
};

TourStartup read_tour_at_startup(const Result<std::filesystem::path, std::string>& per_user_folder);
// Creates missing parent folders; the record is replaced in one step. Error value: the
// system's reason.
Status<std::string> write_tour_record(const std::filesystem::path& file, std::uint64_t finished_unix_ms);

}  // namespace qv::onboarding