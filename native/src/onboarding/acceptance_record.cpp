/*
 * Reads the agreement's acceptance record at start-up and writes a new one on request. The reader
 * starts from pending and clears that only for text that parses and passes acceptance_is_current;
 * the path it hands back is in the form save_acceptance takes. Both directions use
 * ACCEPTANCE_FORMAT, so what is saved here reads back as the same three values.
 */
#include "onboarding/acceptance_record.h"

#include "platform/small_record_file.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <system_error>

namespace qv::onboarding {
// Both texts must match exactly, so changing AGREEMENT_VERSION makes records of the former version
// pending again. A time of 0 counts as no acceptance.
bool acceptance_is_current(const StampRecord& record) {
    return record.schema == ACCEPTANCE_SCHEMA && record.version == AGREEMENT_VERSION && record.unix_ms != 0;
}

AcceptanceStartup read_acceptance_at_startup(const Result<std::filesystem::path, std::string>& folder) {
    AcceptanceStartup out;
    if (!folder.ok()) {
        out.error = "Unable to prepare the local acceptance record: " + folder.error();
        return out;
    }
    // Set before the read, so the caller still has a path to save to when reading fails.
    out.file = folder.value() / ACCEPTANCE_FILE_NAME;
    auto read = platform::read_small_record_file_reporting_folders(*out.file, ACCEPTANCE_RECORD_MAX_BYTES);
    if (auto* failed = std::get_if<platform::RecordStatFailed>(&read)) {
        out.error = "Unable to read the local acceptance record: " + failed->os_error;
    } else if (auto* failed = std::get_if<platform::RecordReadFailed>(&read)) {
        out.error = "Unable to read the local acceptance record: " + failed->os_error;
    } else if (auto* text = std::get_if<platform::RecordText>(&read)) {
        auto record = parse_stamp_record(text->text, ACCEPTANCE_FORMAT);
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

    const std::string bytes = stamp_record_json(
        {std::string(ACCEPTANCE_SCHEMA), std::string(AGREEMENT_VERSION), now_unix_ms}, ACCEPTANCE_FORMAT);
    // replace_extension swaps ".json" for ".json.tmp": agreement.json is first written as
    // agreement.json.tmp in the same folder, which keeps the rename within one directory.
    auto temporary = *file;
    temporary.replace_extension("json.tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return err(std::error_code(errno ? errno : EIO, std::generic_category()).message());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so a full disk may show only here; the stream is
        // therefore tested after it.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            return err(std::error_code(EIO, std::generic_category()).message());
        }
    }
    // rename replaces an older record in one step, so no moment exists without a record.
    std::filesystem::rename(temporary, *file, ec);
    if (ec) {
        // A separate code keeps the rename's own reason in ec for the message.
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
