#pragma once
// One unit of the bridge's open-connection count, owned by the connection it counts. It is given
// back exactly once: explicitly as soon as the connection's reply is ready to go, or, on any
// other path, when the slot is dropped.

#include <atomic>
#include <cstdint>
#include <memory>

namespace qv::agent::http {

class ConnectionSlot {
public:
    explicit ConnectionSlot(std::shared_ptr<std::atomic<std::uint32_t>> count) : count_(std::move(count)) {}
    ConnectionSlot(ConnectionSlot&&) noexcept = default;
    ConnectionSlot& operator=(ConnectionSlot&&) noexcept = delete;
    ConnectionSlot(const ConnectionSlot&) = delete;
    ~ConnectionSlot() { release(); }

    void release() {
        if (count_) count_->fetch_sub(1, std::memory_order_seq_cst);
        count_.reset();
    }

private:
    std::shared_ptr<std::atomic<std::uint32_t>> count_;
};

}  // namespace qv::agent::http
