#pragma once
// A report object whose members are written with their keys in byte-wise order, whatever
// order the builder adds them in, through the order-keeping JSON writer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::analysis {

class ReportObject {
public:
    ReportObject& text(std::string_view key, std::string_view value);
    ReportObject& u64(std::string_view key, std::uint64_t value);
    ReportObject& optional_u64(std::string_view key, std::optional<std::uint64_t> value);
    ReportObject& i64(std::string_view key, std::int64_t value);
    ReportObject& boolean(std::string_view key, bool value);
    ReportObject& null(std::string_view key);
    // A value already rendered as compact JSON (a nested object or array, a number).
    ReportObject& rendered(std::string_view key, std::string json);

    std::string render() const;

private:
    std::vector<std::pair<std::string, std::string>> members_;
};

// "[a,b,...]" from rendered values.
std::string render_array(const std::vector<std::string>& values);
std::string render_u64_pair(std::uint64_t first, std::uint64_t second);
// A number rounded to one decimal place, halves away from zero: "100.3", "100.0".
std::string one_decimal_number(double value);

// The sample-interval statistics over the intervals of the pairs whose later time is
// greater: null when there is none, else {avg, intervals, max, min}.
struct IntervalTally {
    std::uint64_t count = 0;
    std::uint64_t min = 0;
    std::uint64_t max = 0;
    unsigned __int128 sum = 0;

    void add(std::uint64_t interval);
    std::optional<double> mean() const;
};
std::string interval_stats_json(const IntervalTally& tally);

}  // namespace qv::analysis
