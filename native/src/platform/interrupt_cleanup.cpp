#include "platform/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <utility>

namespace qv::platform {
namespace {

// Slots the handler reads without a lock: a slot's path is written while it is Taken and only
// read once it is Listed.
enum SlotState : int { kFree = 0, kTaken = 1, kListed = 2 };
struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX] = {};
};
constexpr std::size_t kSlots = 32;
std::array<Slot, kSlots> g_slots;

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");

constexpr std::array kSignals = {SIGINT, SIGTERM, SIGHUP};

extern "C" void on_interrupt(int signal_number) {
    const int saved = errno;
    for (Slot& slot : g_slots)
        if (slot.state.load() == kListed) ::unlink(slot.path);  // async-signal-safe
    errno = saved;
    // SA_RESETHAND gave the signal its default action back: raised again, it ends the process
    // once the handler returns, as it would have without the handler.
    ::raise(signal_number);
}

}  // namespace

void remove_listed_files_on_interrupt() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = on_interrupt;
        sigemptyset(&action.sa_mask);
        for (const int signal_number : kSignals) sigaddset(&action.sa_mask, signal_number);
        action.sa_flags = SA_RESETHAND;
        for (const int signal_number : kSignals) {
            struct sigaction before {};
            // A signal the process was started ignoring (a background job's SIGINT) stays ignored.
            if (::sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
            ::sigaction(signal_number, &action, nullptr);
        }
    });
}

InterruptCleanupEntry::InterruptCleanupEntry(const std::filesystem::path& path) {
    const std::string& text = path.native();
    if (text.empty() || text.size() >= PATH_MAX) return;
    for (std::size_t i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!g_slots[i].state.compare_exchange_strong(expected, kTaken)) continue;
        std::memcpy(g_slots[i].path, text.c_str(), text.size() + 1);
        g_slots[i].state.store(kListed);
        slot_ = i;
        return;
    }
}

InterruptCleanupEntry::InterruptCleanupEntry(InterruptCleanupEntry&& other) noexcept
    : slot_(std::exchange(other.slot_, kNone)) {}

InterruptCleanupEntry& InterruptCleanupEntry::operator=(InterruptCleanupEntry&& other) noexcept {
    if (this != &other) {
        release();
        slot_ = std::exchange(other.slot_, kNone);
    }
    return *this;
}

void InterruptCleanupEntry::release() {
    if (slot_ == kNone) return;
    g_slots[slot_].state.store(kFree);
    slot_ = kNone;
}

}  // namespace qv::platform
