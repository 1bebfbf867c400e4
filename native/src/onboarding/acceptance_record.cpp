#include "onboarding/acceptance_record.h"

#include "base/json/strict_json.h"
#include "platform/small_record_file.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace qv::onboarding {
namespace {

std::optional<AcceptanceRecord> from_values(const nlohmann::ordered_json& schema,
                                            const nlohmann::ordered_json& version,
                                            const nlohmann::ordered_json& accepted) {
    if (!schema.is_string() || !version.is_string() || !accepted.is_number_unsigned()) return std::nullopt;
    return AcceptanceRecord{schema.get<std::string>(), version.get<std::string>(), accepted.get<std::uint64_t>()};
}

}  // namespace

std::optional<AcceptanceRecord> parse_acceptance_record(std::string_view text) {
    auto parsed = base::json::parse_strict(text);
    if (!parsed.ok()) return std::nullopt;
    const auto& doc = parsed.value();
    if (doc.is_array()) {
        if (doc.size() != 3) return std::nullopt;
        return from_values(doc[0], doc[1], doc[2]);
    }
    if (!doc.is_object() || doc.size() != 3) return std::nullopt;
    for (const char* key : {"schema", "agreement_version", "accepted_at_unix_ms"}) {
        if (!doc.contains(key)) return std::nullopt;
    }
    return from_values(doc["schema"], doc["agreement_version"], doc["accepted_at_unix_ms"]);
}

std::string acceptance_record_json(const AcceptanceRecord& record) {
    nlohmann::ordered_json doc;
    doc["schema"] = record.schema;
    doc["agreement_version"] = record.agreement_version;
    doc["accepted_at_unix_ms"] = record.accepted_at_unix_ms;
    return doc.dump(2);
}

bool acceptance_is_current(const AcceptanceRecord& record) {
    return record.schema == ACCEPTANCE_SCHEMA && record.agreement_version == AGREEMENT_VERSION &&
           record.accepted_at_unix_ms != 0;
}

AcceptanceStartup read_acceptance_at_startup(const Result<std::filesystem::path, std::string>& folder) {
    AcceptanceStartup out;
    if (!folder.ok()) {
        out.error = "Unable to prepare the local acceptance record: " + folder.error();
        return out;
    }
    out.file = folder.value() / ACCEPTANCE_FILE_NAME;
    auto read = platform::read_small_record_file_reporting_folders(*out.file, ACCEPTANCE_RECORD_MAX_BYTES);
    if (auto* failed = std::get_if<platform::RecordStatFailed>(&read)) {
        out.error = "Unable to read the local acceptance record: " + failed->os_error;
    } else if (auto* failed = std::get_if<platform::RecordReadFailed>(&read)) {
        out.error = "Unable to read the local acceptance record: " + failed->os_error;
    } else if (auto* text = std::get_if<platform::RecordText>(&read)) {
        auto record = parse_acceptance_record(text->text);
        out.pending = !(record && acceptance_is_current(*record));
    }
    // Missing, oversized or odd entries keep the agreement pending without a message.
    return out;
}

Status<std::string> save_acceptance(const std::optional<std::filesystem::path>& file, std::uint64_t now_unix_ms) {
    if (!file) return err(std::string("The local acceptance store is unavailable."));
    const auto parent = file->parent_path();
    if (parent.empty()) return err(std::string("agreement path has no parent"));
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return err(ec.message());

    const std::string bytes =
        acceptance_record_json({std::string(ACCEPTANCE_SCHEMA), std::string(AGREEMENT_VERSION), now_unix_ms});
    auto temporary = *file;
    temporary.replace_extension("json.tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return err(std::error_code(errno ? errno : EIO, std::generic_category()).message());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            return err(std::error_code(EIO, std::generic_category()).message());
        }
    }
    // rename replaces an older record in one step, so no moment exists without a record.
    std::filesystem::rename(temporary, *file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return err(ec.message());
    }
    return ok_unit();
}

std::uint64_t unix_time_ms_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace qv::onboarding