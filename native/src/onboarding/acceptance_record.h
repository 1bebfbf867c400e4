#pragma once
// The first-run agreement's acceptance record, "agreement.json" in the per-user folder.

#include "base/result.h"
#include "onboarding/stamp_record.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv::onboarding {

inline constexpr std::string_view ACCEPTANCE_SCHEMA = "quellmar.first-run-agreement/v1";
inline constexpr std::string_view AGREEMENT_VERSION = "2026-10-28";
inline constexpr std::uintmax_t ACCEPTANCE_RECORD_MAX_BYTES = 4096;
inline constexpr const char* ACCEPTANCE_FILE_NAME = "agreement.json";

// Also read as an array of the three values in field order.
inline constexpr StampFormat ACCEPTANCE_FORMAT{"agreement_version", "accepted_at_unix_ms", true};

// What start-up learns from the record.
struct AcceptanceStartup {
    bool pending = true;
    std::optional<std::string> error;               // shown on the agreement page
    std::optional<std::filesystem::path> file;      // absent when the per-user folder is unknown
};

bool acceptance_is_current(const StampRecord& record);

AcceptanceStartup read_acceptance_at_startup(const Result<std::filesystem::path, std::string>& per_user_folder);

// Stores a current acceptance at `file` through "agreement.json.tmp" beside it. The error value
// is the text that follows "The agreement could not be saved. Quellmar Vorn remains locked: ".
Status<std::string> save_acceptance(const std::optional<std::filesystem::path>& file, std::uint64_t now_unix_ms);

// Milliseconds since 1970 from the system clock; 0 when the clock reads earlier.
std::uint64_t unix_time_ms_now();

}  // namespace qv::onboarding