#include "agent/read_view.h"

#include <utility>

namespace qv::agent {

void ReadViewCell::publish(std::shared_ptr<const ReadView> view) {
    std::shared_ptr<const ReadView> old;
    {
        std::lock_guard lock(mutex_);
        old = std::exchange(view_, std::move(view));
    }
    // The old view is let go outside the lock: its last reader may be this thread.
}

std::shared_ptr<const ReadView> ReadViewCell::current() const {
    std::lock_guard lock(mutex_);
    return view_;
}

}  // namespace qv::agent
