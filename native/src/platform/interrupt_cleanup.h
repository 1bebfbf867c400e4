#pragma once
// Files to remove should SIGINT, SIGTERM or SIGHUP end the process: the temporaries of a
// command-line tool, which a process ended by Ctrl+C would otherwise leave behind beside its
// target. The handler removes what is listed, then lets the signal end the process as it would
// have. Only a process that asks for it gets the handler: the window handles those signals
// itself, closing as its close box would.

#include <cstddef>
#include <filesystem>

namespace qv::platform {

// Installs the handlers, once. Until then, listing a file has no effect on a signal.
void remove_listed_files_on_interrupt();

// One listed file, until release() or destruction. Listing fails quietly (the file is then only
// left behind as before) when every slot is taken or the path is too long.
class InterruptCleanupEntry {
public:
    InterruptCleanupEntry() = default;
    explicit InterruptCleanupEntry(const std::filesystem::path& path);
    InterruptCleanupEntry(InterruptCleanupEntry&& other) noexcept;
    InterruptCleanupEntry& operator=(InterruptCleanupEntry&& other) noexcept;
    InterruptCleanupEntry(const InterruptCleanupEntry&) = delete;
    InterruptCleanupEntry& operator=(const InterruptCleanupEntry&) = delete;
    ~InterruptCleanupEntry() { release(); }

    // The file is no longer removed on a signal (it was committed or removed already).
    void release();

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t slot_ = kNone;
};

}  // namespace qv::platform
