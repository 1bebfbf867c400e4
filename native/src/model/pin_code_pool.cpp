#include "model/pin_codes.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/memory_advice.h"
#include "platform/page_memory.h"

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
// Emptied blocks kept for the next ones, so a steady capture reuses pages already faulted in.
constexpr std::size_t kKeptBlocks = 4;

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
};

// Never destroyed: blocks may be freed by threads that outlive static destruction.
BlockShelf& shelf() {
    static BlockShelf* instance = new BlockShelf;
    return *instance;
}

Block* take_block() {
    BlockShelf& s = shelf();
    {
        std::lock_guard lock(s.mutex);
        if (!s.kept.empty()) {
            Block* block = s.kept.back();
            s.kept.pop_back();
            block->live.store(1, std::memory_order_relaxed);
            block->used = kFirstOffset;
            return block;
        }
    }
    void* memory = platform::map_aligned_pages(kBlockBytes, kBlockAlignment);
    if (!memory) return nullptr;
    platform::advise_huge_pages(memory, kBlockBytes);
    Block* block = new (memory) Block;
    block->used = kFirstOffset;
    std::lock_guard lock(s.mutex);
    ++s.mapped;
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
    block->~Block();
    platform::unmap_pages(block, kBlockBytes);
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

}  // namespace qv::model
