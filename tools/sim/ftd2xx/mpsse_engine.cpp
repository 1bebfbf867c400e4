/*
 * Runs a byte stream of MPSSE commands against a SimChain and collects the replies in rx_. write()
 * queues the bytes and calls execute() for one command after another until the queue is empty or
 * ends in an incomplete command, which waits for the next write. All TCK cycles go through
 * clock(), which remembers the TMS and TDI levels so that later commands can hold them. The
 * divisor commands change the TCK rate and pass it on to the chain.
 */
#include "mpsse_engine.h"

namespace qv::sim {

namespace {

// Flag bits that make up a data opcode: 0x39 is 0x20 + 0x10 + 0x08 + 0x01, a byte transfer that
// writes and reads, least significant bit first.
constexpr std::uint8_t kWriteNegEdge = 0x01;
constexpr std::uint8_t kBitMode = 0x02;
constexpr std::uint8_t kLsbFirst = 0x08;
constexpr std::uint8_t kWriteTdi = 0x10;
constexpr std::uint8_t kReadTdo = 0x20;

// These have bit 6 set, which is_data_command rejects, so they are listed one by one.
bool is_tms_command(std::uint8_t op) {
    return op == 0x4A || op == 0x4B || op == 0x6A || op == 0x6B || op == 0x6E || op == 0x6F;
}

bool is_data_command(std::uint8_t op) { return (op & 0xC0) == 0 && (op & (kWriteTdi | kReadTdo)) != 0; }

}  // namespace

MpsseEngine::MpsseEngine(SimChain* chain, MpsseFaults faults) : chain_(chain), faults_(std::move(faults)) {
    reset();
}

// Drops unread replies and any half-received command. Divisor 0 with the divide-by-five on gives
// 12 MHz / 2 = 6 MHz, which the last step passes to the chain.
void MpsseEngine::reset() {
    pending_.clear();
    rx_.clear();
    divisor_ = 0;
    divide_by_5_ = true;
    adaptive_ = false;
    three_phase_ = false;
    low_value_ = low_dir_ = high_value_ = high_dir_ = 0;
    tms_ = true;
    tdi_ = false;
    apply_tck();
}

std::uint32_t MpsseEngine::tck_hz() const {
    const std::uint32_t master = divide_by_5_ ? 12000000u : 60000000u;
    // With the divide-by-five off, divisor 5 gives 60 MHz / 12 = 5 MHz. The largest divisor,
    // 65535, still gives 91 Hz, so the result is never zero.
    return master / ((1u + divisor_) * 2u);
}

void MpsseEngine::apply_tck() {
    if (chain_) chain_->set_tck_hz(tck_hz());
}

bool MpsseEngine::clock(bool tms, bool tdi) {
    ++clocks_;
    tms_ = tms;
    tdi_ = tdi;
    if (!chain_) return true;
    const bool tdo = chain_->clock(tms, tdi);
    // The chain has already been clocked, so its TAPs still move on; above the limit only the TDO
    // reading is replaced by a high level.
    if (faults_.max_tck_hz && tck_hz() > *faults_.max_tck_hz) return true;
    return tdo;
}

void MpsseEngine::bad_command(std::uint8_t opcode) {
    if (faults_.bad_command_reply) {
        rx_.insert(rx_.end(), faults_.bad_command_reply->begin(), faults_.bad_command_reply->end());
        return;
    }
    // The usual answer is 0xFA followed by the rejected opcode; a configured fault reply replaces
    // both bytes.
    rx_.push_back(0xFA);
    rx_.push_back(opcode);
}

void MpsseEngine::write(const std::uint8_t* data, std::size_t size) {
    pending_.insert(pending_.end(), data, data + size);
    std::size_t at = 0;
    while (at < pending_.size()) {
        const std::size_t used = execute(at);
        // Zero means the command is not complete yet; its bytes stay at the front of the queue.
        if (used == 0) break;
        at += used;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

// Returns the number of bytes used. Each branch checks that all its bytes are present before it
// clocks or changes anything, because an incomplete command is run again from its first byte. The
// queue must hold at least one byte at the given offset.
std::size_t MpsseEngine::execute(std::size_t at) {
    const std::size_t avail = pending_.size() - at;
    const std::uint8_t* p = pending_.data() + at;
    const std::uint8_t op = p[0];

    if (is_tms_command(op)) {
        if (avail < 3) return 0;
        // The count is stored minus one, so 0 means one clock.
        const int count = (p[1] & 0x07) + 1;
        const std::uint8_t data = p[2];
        const bool tdi = (data & 0x80) != 0;
        std::uint8_t read = 0;
        for (int i = 0; i < count; ++i) {
            const bool tdo = clock(((data >> i) & 1) != 0, tdi);
            // New bits enter at the top, so a short read stays left-aligned: TDO 1, 0, 1 gives
            // 0xA0. The fault below shifts that down to 0x05.
            read = static_cast<std::uint8_t>((read >> 1) | (tdo ? 0x80 : 0));
        }
        if (op & kReadTdo) {
            if (faults_.corrupt_bit_reads) read = static_cast<std::uint8_t>(read >> (8 - count));
            rx_.push_back(read);
        }
        return 3;
    }

    if (is_data_command(op)) {
        const bool lsb_first = (op & kLsbFirst) != 0;
        const bool writes = (op & kWriteTdi) != 0;
        const bool reads = (op & kReadTdo) != 0;
        if (op & kBitMode) {
            // A command that only reads carries no data byte and clocks TDI low.
            const std::size_t need = writes ? 3 : 2;
            if (avail < need) return 0;
            const int count = (p[1] & 0x07) + 1;
            const std::uint8_t data = writes ? p[2] : 0;
            std::uint8_t read = 0;
            for (int i = 0; i < count; ++i) {
                const bool out = lsb_first ? ((data >> i) & 1) : ((data >> (7 - i)) & 1);
                const bool tdo = clock(tms_, out);
                if (lsb_first) read = static_cast<std::uint8_t>((read >> 1) | (tdo ? 0x80 : 0));
                else read = static_cast<std::uint8_t>((read << 1) | (tdo ? 1 : 0));
            }
            if (reads) {
                if (faults_.corrupt_bit_reads && lsb_first) read = static_cast<std::uint8_t>(read >> (8 - count));
                rx_.push_back(read);
            }
            return need;
        }
        if (avail < 3) return 0;
        // Low byte first and stored minus one, so 0x0000 means 1 byte and 0xFFFF means 65536.
        const std::size_t length = (static_cast<std::size_t>(p[1]) | (static_cast<std::size_t>(p[2]) << 8)) + 1;
        const std::size_t need = 3 + (writes ? length : 0);
        if (avail < need) return 0;
        for (std::size_t b = 0; b < length; ++b) {
            const std::uint8_t data = writes ? p[3 + b] : 0;
            std::uint8_t read = 0;
            for (int i = 0; i < 8; ++i) {
                const int bit = lsb_first ? i : 7 - i;
                const bool tdo = clock(tms_, ((data >> bit) & 1) != 0);
                if (tdo) read = static_cast<std::uint8_t>(read | (1 << bit));
            }
            if (reads) rx_.push_back(read);
        }
        (void)kWriteNegEdge;
        return need;
    }

    switch (op) {
        case 0x80:
        case 0x82:
            if (avail < 3) return 0;
            if (op == 0x80) {
                low_value_ = p[1];
                low_dir_ = p[2];
                // Bits 3 and 1 set the TMS and TDI levels that later commands hold; the chain is
                // not clocked here.
                tms_ = (low_value_ & 0x08) != 0;
                tdi_ = (low_value_ & 0x02) != 0;
            } else {
                high_value_ = p[1];
                high_dir_ = p[2];
            }
            return 3;
        case 0x81: {
            // Inputs read back: TDO (bit 2) from the chain's idle level, outputs as driven.
            const std::uint8_t tdo_bit = 0x04;
            // With value 0x08 and direction 0x0B this gives 0x08 | 0x04 = 0x0C. Input pins other
            // than bit 2 read as 0.
            rx_.push_back(static_cast<std::uint8_t>((low_value_ & low_dir_) | (~low_dir_ & tdo_bit)));
            return 1;
        }
        case 0x83:
            rx_.push_back(static_cast<std::uint8_t>(high_value_ & high_dir_));
            return 1;
        // Accepted without effect, so they bring no bad-command reply.
        case 0x84:
        case 0x85:
        case 0x87:
        case 0x88:
        case 0x89:
        case 0x94:
        case 0x95:
            return 1;
        case 0x86:
            if (avail < 3) return 0;
            divisor_ = static_cast<std::uint16_t>(p[1] | (p[2] << 8));
            apply_tck();
            return 3;
        case 0x8A:
        case 0x8B:
            divide_by_5_ = op == 0x8B;
            apply_tck();
            return 1;
        case 0x8C:
        case 0x8D:
            three_phase_ = op == 0x8C;
            return 1;
        case 0x96:
        case 0x97:
            adaptive_ = op == 0x96;
            return 1;
        case 0x8E: {
            if (avail < 2) return 0;
            // TMS and TDI keep their last levels and TDO is dropped; a field of 7 gives eight
            // clocks.
            for (int i = 0; i <= (p[1] & 0x07); ++i) clock(tms_, tdi_);
            return 2;
        }
        case 0x8F: {
            if (avail < 3) return 0;
            const std::size_t length = (static_cast<std::size_t>(p[1]) | (static_cast<std::size_t>(p[2]) << 8)) + 1;
            for (std::size_t i = 0; i < length * 8; ++i) clock(tms_, tdi_);
            return 3;
        }
        default:
            bad_command(op);
            // Only the opcode is consumed, so the next byte is taken as a new command.
            return 1;
    }
}

}  // namespace qv::sim
