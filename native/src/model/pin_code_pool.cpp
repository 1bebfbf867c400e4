#include "model/pin_codes.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/memory_advice.h"
#include "platform/page_memory.h"
#include "platform/worker_thread.h"

#if defined(__SANITIZE_ADDRESS__)
#define QV_PIN_CODE_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_PIN_CODE_POOL_OFF 1
#endif
#endif

namespace qv::model {
namespace {

// The address sanitizer sees each allocation only when it comes from the heap.
#ifdef QV_PIN_CODE_POOL_OFF
constexpr bool kPoolOn = false;
#else
constexpr bool kPoolOn = true;
#endif

// Two huge pages: filling a block takes two page faults, not a thousand.
constexpr std::size_t kBlockBytes = std::size_t{4} << 20;
constexpr std::size_t kBlockAlignment = std::size_t{2} << 20;
// Each pooled allocation starts with the block it came from (null when the heap gave it); 16 keeps
// the bytes after it as aligned as the heap's.
constexpr std::size_t kHeader = 16;
// Larger requests take the heap: a few of them would fill a block.
constexpr std::size_t kLargestPooled = kBlockBytes / 16;
// Blocks ready for the next ones: emptied blocks kept for reuse, so a steady capture reuses
// pages already faulted in, and fresh blocks the filler has faulted in ahead of a growing store.
constexpr std::size_t kKeptBlocks = 4;
// The filler stops this far ahead, short of kKeptBlocks: a store that frees about as much as it
// takes (spilled to disk, or let go a frame later) refills the shelf with blocks already faulted
// in, and a fresh block faulted in ahead of them would only be unmapped when they return.
constexpr std::size_t kFilledAhead = 1;

struct Block {
    // Live allocations, plus one while the block is a thread's current block.
    std::atomic<std::size_t> live{1};
    std::size_t used = 0;
};

constexpr std::size_t kFirstOffset = (sizeof(Block) + kHeader - 1) / kHeader * kHeader;

struct BlockShelf {
    std::mutex mutex;
    std::vector<Block*> kept;
    std::size_t mapped = 0;
    // Every block ever mapped, whether it is still or not.
    std::size_t mapped_ever = 0;
    // Set by each take; the filler tops `kept` up while it is set.
    bool fill_wanted = false;
    std::condition_variable fill;
    platform::WorkerThread<bool> filler;
};

// Never destroyed: blocks may be freed by threads that outlive static destruction, and the filler
// waits on the shelf for the life of the process.
BlockShelf& shelf() {
    static BlockShelf* instance = [] {
        auto* made = new BlockShelf;
        made->kept.reserve(kKeptBlocks);  // freeing a block never allocates
        return made;
    }();
    return *instance;
}

Block* map_block(bool fault_in) {
    void* memory = platform::map_aligned_pages(kBlockBytes, kBlockAlignment);
    if (!memory) return nullptr;
    platform::advise_huge_pages(memory, kBlockBytes);
    // The kernel zeroes each fresh page on its first touch; on the filler's thread that time is
    // not taken from the thread filling the store.
    if (fault_in) platform::populate_pages(memory, kBlockBytes);
    return new (memory) Block;
}

void unmap_block(Block* block) noexcept {
    block->~Block();
    platform::unmap_pages(block, kBlockBytes);
}

void fill_shelf(BlockShelf& s) {
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.fill.wait(lock, [&] { return s.fill_wanted; });
        if (s.kept.size() >= kFilledAhead) {
            s.fill_wanted = false;
            continue;
        }
        lock.unlock();
        Block* block = map_block(true);
        lock.lock();
        if (block) ++s.mapped_ever;
        if (!block) {
            s.fill_wanted = false;
        } else if (s.kept.size() < kFilledAhead) {
            s.kept.push_back(block);
            ++s.mapped;
        } else {
            lock.unlock();
            unmap_block(block);
            lock.lock();
        }
    }
}

// Called with the shelf locked. When the filler cannot start, takes map their own blocks.
void want_fill(BlockShelf& s) {
    s.fill_wanted = true;
    if (!s.filler.started()) {
        (void)s.filler.start(0, [&s](int, const platform::WorkerFlags&) {
            fill_shelf(s);
            return true;
        });
    }
    s.fill.notify_one();
}

Block* take_block() {
    BlockShelf& s = shelf();
    {
        std::lock_guard lock(s.mutex);
        want_fill(s);
        if (!s.kept.empty()) {
            Block* block = s.kept.back();
            s.kept.pop_back();
            block->live.store(1, std::memory_order_relaxed);
            block->used = kFirstOffset;
            return block;
        }
    }
    Block* block = map_block(false);
    if (!block) return nullptr;
    block->used = kFirstOffset;
    std::lock_guard lock(s.mutex);
    ++s.mapped;
    ++s.mapped_ever;
    return block;
}

void drop_reference(Block* block) noexcept {
    if (block->live.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    BlockShelf& s = shelf();
    {
        std::lock_guard lock(s.mutex);
        if (s.kept.size() < kKeptBlocks) {
            s.kept.push_back(block);
            return;
        }
        --s.mapped;
    }
    unmap_block(block);
}

// The block this thread places new pooled storage in; released when the thread ends.
struct CurrentBlock {
    Block* block = nullptr;
    ~CurrentBlock() {
        if (block) drop_reference(block);
    }
};

thread_local CurrentBlock current;

void* from_heap(std::size_t bytes) {
    auto* raw = static_cast<unsigned char*>(::operator new(kHeader + bytes));
    const Block* none = nullptr;
    std::memcpy(raw, &none, sizeof none);
    return raw + kHeader;
}

}  // namespace

void* allocate_pooled_pin_code_bytes(std::size_t bytes) {
    if (!kPoolOn || bytes > kLargestPooled) return from_heap(bytes);
    const std::size_t need = (kHeader + bytes + kHeader - 1) / kHeader * kHeader;
    Block* block = current.block;
    if (!block || block->used + need > kBlockBytes) {
        Block* next = take_block();
        if (!next) return from_heap(bytes);
        if (block) drop_reference(block);
        current.block = block = next;
    }
    auto* at = reinterpret_cast<unsigned char*>(block) + block->used;
    block->used += need;
    block->live.fetch_add(1, std::memory_order_relaxed);
    std::memcpy(at, &block, sizeof block);
    return at + kHeader;
}

void free_pooled_pin_code_bytes(void* data) noexcept {
    if (!data) return;
    unsigned char* at = static_cast<unsigned char*>(data) - kHeader;
    Block* block = nullptr;
    std::memcpy(&block, at, sizeof block);
    if (block)
        drop_reference(block);
    else
        ::operator delete(at);
}

std::size_t pin_code_pool_blocks() {
    BlockShelf& s = shelf();
    std::lock_guard lock(s.mutex);
    return s.mapped;
}

std::size_t pin_code_pool_blocks_mapped_ever() {
    BlockShelf& s = shelf();
    std::lock_guard lock(s.mutex);
    return s.mapped_ever;
}

}  // namespace qv::model
