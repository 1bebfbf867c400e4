#include "platform/temp_dir.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/descriptor_io.h"
#include "platform/io_error.h"
#include "platform/owner_process.h"
#include "platform/temporary_listing.h"

namespace qv::platform {
namespace {

std::string describe(const std::filesystem::path& path, int code) {
    return path.string() + ": " + IoError::from_errno(code).text();
}

// A folder is private when it is a real folder (not a link), owned by us, and closed to others.
bool is_private_folder(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The user's temporary folder: $TMPDIR when it names a folder, else /tmp. Not the runtime
// folder: on a desktop that is a small tmpfs in RAM, and the history cache would fill it.
std::filesystem::path temp_base() {
    const char* chosen = std::getenv("TMPDIR");
    std::error_code ec;
    if (chosen != nullptr && chosen[0] == '/' && std::filesystem::is_directory(chosen, ec)) return chosen;
    return "/tmp";
}

// Where earlier versions made their private folders: what killed runs left there is swept too.
std::optional<std::filesystem::path> former_temp_base() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && is_private_folder(runtime) && std::filesystem::path(runtime) != temp_base())
        return std::filesystem::path(runtime);
    return std::nullopt;
}

std::string random_name_part() {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[12] = {};
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    std::string out;
    for (unsigned char b : bytes) out += alphabet[b % (sizeof alphabet - 1)];
    return out;
}

constexpr std::string_view kPrivatePrefix = "quellmar-vorn-";

// The process's own private folder, once made.
std::mutex g_private_mutex;
std::optional<std::filesystem::path> g_private_folder;
UniqueFd g_private_folder_mark;  // open while the folder is ours: see hold_as_owner

}  // namespace

Result<std::filesystem::path, std::string> make_private_dir(const std::filesystem::path& base,
                                                           std::string_view name_prefix) {
    std::string pattern = (base / std::string(name_prefix)).string() + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return err(describe(base, errno));
    std::filesystem::path created(pattern);
    if (!is_private_folder(created)) {
        ::rmdir(created.c_str());
        return err(created.string() + ": the temporary folder is not private to this user");
    }
    return created;
}

Result<std::filesystem::path, std::string> private_temp_dir() {
    std::lock_guard lock(g_private_mutex);
    auto& folder = g_private_folder;
    if (folder && is_private_folder(*folder)) return *folder;
    // The owner's id in the name lets a later run sweep the folder once this process is gone; the
    // held mark keeps it from runs in other process namespaces, to which that id means nothing.
    const std::filesystem::path base = temp_base();
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto made = make_private_dir(base, std::string(kPrivatePrefix) + std::to_string(::getpid()) + "-");
        if (!made) return made;
        UniqueFd mark(::open(made->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (mark.valid() && !hold_as_owner(mark.get(), *made)) continue;  // a sweep took it first
        folder = made.value();
        g_private_folder_mark = std::move(mark);
        return made;
    }
    return err(base.string() + ": another run removed each new private folder as soon as it was made");
}

std::optional<std::filesystem::path> current_private_temp_dir() {
    std::lock_guard lock(g_private_mutex);
    return g_private_folder;
}

void remove_private_temp_dir() {
    std::lock_guard lock(g_private_mutex);
    if (!g_private_folder) return;
    std::error_code ignored;
    if (is_private_folder(*g_private_folder)) std::filesystem::remove_all(*g_private_folder, ignored);
    g_private_folder.reset();
    g_private_folder_mark.reset();
}

std::size_t sweep_stale_private_dirs_in(const std::filesystem::path& base) {
    std::size_t swept = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(kPrivatePrefix)) continue;
        const auto pid = leading_process_id(std::string_view(name).substr(kPrivatePrefix.size()));
        // Older folders without an owner's id, other users' folders and live ones stay, also those
        // of live runs in other process namespaces.
        if (!pid || !is_private_folder(it->path()) || !owner_is_gone(*pid)) continue;
        const auto taken = take_abandoned(it->path(), true);
        if (!taken) continue;
        (void)remove_listed_temporaries(it->path(), *pid);
        std::error_code removed;
        std::filesystem::remove_all(it->path(), removed);
        if (!removed) ++swept;
    }
    return swept;
}

std::size_t sweep_stale_private_dirs() {
    std::size_t swept = sweep_stale_private_dirs_in(temp_base());
    if (const auto former = former_temp_base()) swept += sweep_stale_private_dirs_in(*former);
    return swept;
}

Result<PrivateFile, std::string> create_private_file(const std::filesystem::path& dir, std::string_view name_prefix,
                                                     std::string_view suffix) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::filesystem::path path =
            dir / (std::string(name_prefix) + random_name_part() + std::string(suffix));
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return PrivateFile{std::move(path), UniqueFd(fd)};
        if (errno != EEXIST) return err(describe(path, errno));
    }
    return err(dir.string() + ": could not find a free temporary file name");
}

Result<UniqueFd, std::string> create_new_private_file_at(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return err(describe(path, errno));
    return UniqueFd(fd);
}

Status<IoError> publish_private_file(PrivateFile& file, std::string_view bytes, const std::filesystem::path& target) {
    if (auto written = write_all(file.fd.get(), bytes); !written) {
        ::unlink(file.path.c_str());
        return written;
    }
    if (::fsync(file.fd.get()) != 0 || ::rename(file.path.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(file.path.c_str());
        return err(IoError::from_errno(code));
    }
    return ok_unit();
}

}  // namespace qv::platform
