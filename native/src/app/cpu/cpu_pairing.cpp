/*
 * Decides whether a set of IDCODEs satisfies a rule by masked comparison, and for composite rules
 * by a backtracking search that gives each record a different IDCODE. The functions keep no state
 * and work only on their arguments. The pairing function does not compare patterns, so a caller
 * has to establish the match first.
 */
#include "app/cpu/cpu_pairing.h"

#include "base/integer_text.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qv::app {
namespace {

bool fits(const cpu_models::CpuIdcodePattern& pattern, std::uint32_t idcode) {
    // XOR leaves the differing bits and the mask keeps those that count. With value 0x4BA00477 and
    // mask 0x0FFFFFFF, 0x5BA00477 fits because only the masked-out top digit differs.
    return ((idcode ^ pattern.value) & pattern.mask) == 0;
}

// Places the records from `record` on in order, each on an unused IDCODE that fits it, backing
// up when the rest cannot be placed. Two equal records need two TAPs.
bool place_records(std::span<const cpu_models::CpuIdcodePattern> records, std::size_t record,
                   std::span<const std::uint32_t> observed, std::vector<bool>& used) {
    if (record == records.size()) return true;
    for (std::size_t i = 0; i < observed.size(); ++i) {
        if (used[i] || !fits(records[record], observed[i])) continue;
        used[i] = true;
        if (place_records(records, record + 1, observed, used)) return true;
        // Frees the IDCODE for another try. If record A fits X and Y but B fits only X, A first
        // takes X, B fails, then A moves to Y and B gets X.
        used[i] = false;
    }
    return false;
}

}  // namespace

bool profile_matches_chain(const cpu_models::CpuIdcodeRule& rule, std::span<const std::uint32_t> observed) {
    if (rule.kind == cpu_models::CpuIdcodeRuleKind::SingleTap) {
        return observed.size() == 1 &&
               std::ranges::any_of(rule.entries, [&](const auto& pattern) { return fits(pattern, observed[0]); });
    }
    // With equal counts, placing every record also uses up every IDCODE, so no extra TAP goes
    // unnoticed.
    if (observed.size() != rule.entries.size()) return false;
    std::vector<bool> used(observed.size(), false);
    return place_records(rule.entries, 0, observed, used);
}

std::optional<std::uint32_t> single_tap_pairing(const cpu_models::CpuIdcodeRule& rule, std::span<const std::uint32_t> observed) {
    if (rule.kind != cpu_models::CpuIdcodeRuleKind::SingleTap || observed.size() != 1) return std::nullopt;
    return observed.front();
}

std::string format_idcode_list(std::span<const std::uint32_t> idcodes) {
    if (idcodes.empty()) return "none";
    std::string text;
    for (std::size_t i = 0; i < idcodes.size(); ++i) {
        if (i != 0) text += ", ";
        text += "TAP" + std::to_string(i + 1) + "=0x" + base::upper_hex8(idcodes[i]);
    }
    return text;
}

}  // namespace qv::app
