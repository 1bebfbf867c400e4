#pragma once
// The min, median and max of a benchmark's repeated runs.

#include <algorithm>
#include <vector>

namespace qv::bench {

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread spread_of(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace qv::bench
