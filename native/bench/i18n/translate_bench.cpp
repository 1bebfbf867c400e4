// Prints translate() lookups per second on the English and the Traditional Chinese paths, and
// the heap allocations made by the lookups (expected: none).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/allocation_counter.h"
#include "i18n/translate.h"

namespace {

// The result sizes are summed into a checksum that is printed, so the optimiser cannot drop the
// lookups. The callable is a template parameter, which spares each round a std::function call.
// `keys` must not be empty, because the loop takes a remainder by its size.
template <typename Lookup>
void measure(const char* label, const std::vector<std::string>& keys, Lookup lookup) {
    constexpr int kRounds = 2'000'000;
    std::size_t sink = 0;
    const auto allocations_before = g_allocations.load();
    const auto start = std::chrono::steady_clock::now();
    // Rounds cycle through the keys: with 7 keys, 2,000,000 rounds give each 285,714 lookups and
    // the first two one more.
    for (int i = 0; i < kRounds; ++i) sink += lookup(keys[static_cast<std::size_t>(i) % keys.size()]).size();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Read before printf, so that allocations made while printing are not counted.
    const auto allocations = g_allocations.load() - allocations_before;
    std::printf("%-34s %12.0f lookups/s  allocations: %llu  (checksum %zu)\n", label, kRounds / seconds, allocations, sink);
}

}  // namespace

int main() {
    const std::vector<std::string> keys = {"File", "Language", "Settings…", "System log", "Opening {file}",
                                           "Connect a JTAG cable", "A text that is not in the table at all"};
    measure("translate English", keys, [](const std::string& key) { return qv::i18n::translate(false, key); });
    std::printf("table pairs: %zu\n", qv::i18n::translation_table_size());
    measure("translate Traditional Chinese", keys, [](const std::string& key) { return qv::i18n::translate(true, key); });
    return 0;
}
