/*
 * Downloads the program file named by a manifest and hands back its path once its digest has
 * matched. The work happens in two callbacks run by http_get: the head callback checks status and
 * size, then creates the folder and the partial file, and the body callback counts, writes, hashes
 * and reports each block. They share progress, digest and failure with the code after the call,
 * which sorts out errors, compares the digest and renames the file. PartialFile ties the cleanup
 * to scope, so an early return needs no removal of its own.
 */
#include "updater/update_download.h"

#include <system_error>

#include "base/saturating.h"
#include "base/sha256.h"
#include "platform/descriptor_io.h"
#include "platform/http_get.h"
#include "platform/private_folder.h"
#include "platform/program_file.h"
#include "platform/user_dirs.h"
#include "updater/update_url.h"
#include "updater/update_version.h"

namespace qv::updater {
namespace {

UpdateError write_failed(platform::IoError error) { return UpdateError::with_io(UpdateErrorKind::WriteFailed, std::move(error)); }

platform::IoError from_error_code(const std::error_code& code) { return platform::IoError::from_errno(code.value()); }

// The partial file while the body streams into it; removed unless the download succeeds.
class PartialFile {
public:
    explicit PartialFile(std::filesystem::path path) : path_(std::move(path)) {}
    // Runs on each return path, also when create() was never called, so a partial file left by an
    // earlier run goes too. The descriptor is closed first because some platforms refuse to remove
    // an open file.
    ~PartialFile() {
        if (!kept_) {
            fd_.reset();
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
        }
    }
    base::Status<platform::IoError> create() {
        auto fd = platform::create_program_file(path_);
        if (!fd) return base::err(fd.error());
        fd_ = std::move(*fd);
        return base::ok_unit();
    }
    bool open() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }
    base::Status<platform::IoError> close() { return platform::finish_program_file(std::move(fd_)); }
    void keep() { kept_ = true; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    platform::UniqueFd fd_;
    bool kept_ = false;
};

}  // namespace

base::Result<std::filesystem::path, UpdateError> update_download_folder() {
    auto folder = platform::local_app_data_dir("QuellmarVorn-update");
    if (!folder) return base::err(write_failed(folder.error()));
    return *folder;
}

void remove_partial_download(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::remove(folder / kPartialFileName, ignored);
}

std::string downloaded_file_name(std::string_view version) {
#ifdef _WIN32
    return "Quellmar-Vorn-" + std::string(version) + ".exe";
#else
    return "Quellmar-Vorn-" + std::string(version);
#endif
}

base::Result<DownloadedUpdate, UpdateError> download_update(const UpdateManifest& manifest, const DownloadSettings& settings,
                                                            const std::function<void(const DownloadProgress&)>& report) {
    if (auto valid = validate_update_url(manifest.download_url); !valid) return base::err(valid.error());

    PartialFile partial(settings.folder / kPartialFileName);
    // Holds the precise reason when a callback ends the transfer, since its return value can only
    // say stop.
    std::optional<UpdateError> failure;
    DownloadProgress progress;
    base::Sha256Stream digest;

    platform::HttpGetRequest request;
    request.url = manifest.download_url;
    request.headers = {"User-Agent: " + std::string(kUserAgent)};
    request.connect_timeout = settings.client.connect_timeout;
    request.total_timeout = settings.client.total_timeout;
    request.ca_file = settings.client.ca_file;
    // Unlike the manifest fetch, redirects may be followed here, subject to this check.
    request.follow_redirect = is_safe_update_url;
    // A stop leaves failure empty, so the result then comes from the checks after http_get. The
    // pointer may be null, which means the download cannot be stopped this way.
    const auto stopped = [&] { return settings.stop && settings.stop->load(); };
    request.on_head = [&](const platform::HttpHead& head) {
        if (head.status < 200 || head.status > 299 || stopped()) return false;
        if (head.content_length && *head.content_length > settings.max_bytes) {
            failure = UpdateError::simple(UpdateErrorKind::FileTooLarge);
            return false;
        }
        // Nothing is created on disk until the status and the announced size have been accepted.
        if (auto made = platform::ensure_private_folder(settings.folder); !made) {
            failure = write_failed(made.error());
            return false;
        }
        if (auto created = partial.create(); !created) {
            failure = write_failed(created.error());
            return false;
        }
        progress.total = head.content_length;
        report(progress);
        return true;
    };
    request.on_body = [&](std::span<const char> bytes) {
        if (stopped()) return false;
        // Counted before writing, so the file never grows past max_bytes even when the head
        // announced no length or a smaller one. The saturating sum cannot wrap round to a small
        // value and slip under the limit.
        progress.downloaded = base::sat_add(progress.downloaded, bytes.size());
        if (progress.downloaded > settings.max_bytes) {
            failure = UpdateError::simple(UpdateErrorKind::FileTooLarge);
            return false;
        }
        if (auto written = platform::write_all(partial.fd(), std::string_view(bytes.data(), bytes.size())); !written) {
            failure = write_failed(written.error());
            return false;
        }
        digest.update(bytes);
        report(progress);
        return true;
    };

    auto response = platform::http_get(request);
    // Comes before the response is looked at, so a full disk or an oversized file is not reported
    // as a transfer error.
    if (failure) return base::err(*failure);
    if (!response) {
        // Cut short or stalled after the head: nothing failed to be written.
        if (response.error().head_received)
            return base::err(UpdateError::with_text(UpdateErrorKind::TransferFailed, response.error().text));
        return base::err(UpdateError::with_text(UpdateErrorKind::Connect, response.error().text));
    }
    const long status = response->head.status;
    if (status < 200 || status > 299)
        return base::err(UpdateError::with_status(UpdateErrorKind::HttpStatus, static_cast<std::uint16_t>(status)));
    // Guards the steps below against a successful status for which the head callback made no file,
    // as when a stop was already set.
    if (!partial.open()) return base::err(write_failed(platform::IoError::custom("the update file was not created")));

    // Finished means that the bytes have arrived; the checksum, close and rename can still fail
    // after this report.
    progress.finished = true;
    report(progress);
    const std::string actual = base::to_lower_hex(digest.finish());
    // Closed before the comparison, so the rename below acts on a finished file. Its error is held
    // back: when both go wrong, the checksum mismatch is the one reported.
    auto closed = partial.close();
    // The computed digest is lower-case hex, so the manifest's must be in that form to match.
    if (!base::equal_in_constant_time(actual, manifest.sha256))
        return base::err(UpdateError::simple(UpdateErrorKind::ChecksumMismatch));
    if (!closed) return base::err(write_failed(closed.error()));

    const std::filesystem::path final_path = settings.folder / downloaded_file_name(manifest.version);
    std::error_code error;
    // symlink_status does not follow links, so even a dangling link under the final name is seen,
    // and the link itself is removed, not what it points to.
    if (std::filesystem::exists(std::filesystem::symlink_status(final_path, error))) {
        // A false result without an error means the file had already gone, which is fine.
        if (!std::filesystem::remove(final_path, error) && error) return base::err(write_failed(from_error_code(error)));
    }
    // Both names are in the same folder, so the versioned name appears only with complete, checked
    // content.
    std::filesystem::rename(partial.path(), final_path, error);
    if (error) return base::err(write_failed(from_error_code(error)));
    partial.keep();
    return DownloadedUpdate{manifest.version, final_path};
}

}  // namespace qv::updater
