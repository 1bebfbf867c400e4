/*
 * Compares each row's time with the one before it, so times 10, 15, 15, 12 give one forward step
 * of 5, one repeat and one step back.
 */
#include "analysis/sample_steps.h"

#include <algorithm>

namespace qv::analysis {

SampleSteps sample_steps(std::span<const model::HistorySample> rows) {
    SampleSteps s;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::uint64_t before = rows[i - 1].time_us, now = rows[i].time_us;
        // Testing the order first keeps the unsigned subtraction from wrapping.
        if (now > before) {
            const std::uint64_t d = now - before;
            ++s.forward;
            s.min_us = s.min_us ? std::min(*s.min_us, d) : d;
            s.max_us = s.max_us ? std::max(*s.max_us, d) : d;
        } else if (now == before) {
            ++s.repeats;
        } else {
            ++s.backwards;
        }
    }
    return s;
}

}  // namespace qv::analysis
