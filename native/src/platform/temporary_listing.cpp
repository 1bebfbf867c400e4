/*
 * Keeps one small entry file for each listed temporary, holding its absolute path, in a subfolder
 * of the run's private folder. list_temporary writes the entry and hands it to a TemporaryListing,
 * which unlinks it when removed or destroyed. Entries of a killed run stay on disk;
 * remove_listed_temporaries reads them back and unlinks the files they name, once path, type and
 * owner have been checked.
 */
#include "platform/temporary_listing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/owner_process.h"
#include "platform/temp_dir.h"

namespace qv::platform {
namespace {

constexpr std::string_view kListFolder = "writing";
constexpr std::size_t kMaxEntryBytes = 4096;  // PATH_MAX

// ".<name>.writing-<pid>-<unique>" of exactly this owner.
bool named_for(const std::filesystem::path& path, std::uint64_t owner_pid) {
    const std::string name = path.filename().string();
    const std::string mark = ".writing-" + std::to_string(owner_pid) + "-";
    const std::size_t at = name.rfind(mark);
    // For owner 42, ".a.writing-42-x" has the mark at index 2 and passes; ".writing-42-x" has it
    // at 0, with no name before it, and fails.
    return name.starts_with('.') && at != std::string::npos && at >= 2;
}

}  // namespace

TemporaryListing& TemporaryListing::operator=(TemporaryListing&& other) noexcept {
    if (this != &other) {
        // The entry held so far is unlinked first, or its file would stay with no object left to
        // remove it.
        remove();
        entry_ = std::exchange(other.entry_, {});
    }
    return *this;
}

void TemporaryListing::remove() {
    if (entry_.empty()) return;
    ::unlink(entry_.c_str());
    entry_.clear();
}

TemporaryListing list_temporary(const std::filesystem::path& temporary) {
    const auto folder = current_private_temp_dir();
    if (!folder) return {};
    const std::filesystem::path list = *folder / std::string(kListFolder);
    if (::mkdir(list.c_str(), 0700) != 0 && errno != EEXIST) return {};
    auto entry = create_private_file(list, "", ".path");
    if (!entry) return {};
    std::error_code ec;
    const std::string text = std::filesystem::absolute(temporary, ec).string();
    // A short write counts as a failure too, since a cut-off path could name another file.
    if (ec || text.size() > kMaxEntryBytes || ::write(entry->fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        ::unlink(entry->path.c_str());
        return {};
    }
    return TemporaryListing(std::move(entry->path));
}

std::size_t remove_listed_temporaries(const std::filesystem::path& private_folder, std::uint64_t owner_pid) {
    std::size_t removed = 0;
    std::error_code ec;
    const std::filesystem::path list = private_folder / std::string(kListFolder);
    for (std::filesystem::directory_iterator it(list, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > static_cast<off_t>(kMaxEntryBytes)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::filesystem::path temporary(std::string((std::istreambuf_iterator<char>(in)), {}));
        if (!temporary.is_absolute() || !named_for(temporary, owner_pid)) continue;
        // lstat does not follow links, so a symbolic link at the listed path fails the
        // regular-file test and stays.
        if (::lstat(temporary.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        if (take_abandoned(temporary, false) && ::unlink(temporary.c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace qv::platform
