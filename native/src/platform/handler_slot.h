#pragma once
// A handler that the program or a test puts in place of a native dialog: read and swapped
// under a lock, called outside it.

#include <mutex>
#include <utility>

namespace qv::platform {

template <typename Handler>
class HandlerSlot {
public:
    Handler get() const {
        std::lock_guard lock(mutex_);
        return handler_;
    }

    // Calls the handler in place, or `native` when there is none.
    template <typename Native, typename... Args>
    auto call(Native native, const Args&... args) const {
        const Handler handler = get();
        return handler ? handler(args...) : native(args...);
    }

    // Puts `handler` in place and returns the one it replaced.
    Handler swap(Handler handler) {
        std::lock_guard lock(mutex_);
        std::swap(handler_, handler);
        return handler;
    }

private:
    mutable std::mutex mutex_;
    Handler handler_;
};

}  // namespace qv::platform
