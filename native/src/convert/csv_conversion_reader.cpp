#include "convert/csv_conversion_reader.h"

#include "base/unicode_text.h"
#include "convert/conversion_rules.h"
#include "convert/sigrok_csv_layout.h"

#include <span>
#include <vector>

namespace qv::convert {
namespace {

using Row = std::vector<std::string>;

// A row may hold the time column and 20,001 more fields.
constexpr std::size_t kMaxRowFields = kMaxSignals + 2;
constexpr std::size_t kMaxRows = kMaxSamples + 1;
constexpr std::uint64_t kMaxTableFields = kMaxStates + kMaxSamples + kMaxSignals + 1;

class Tokenizer {
public:
    Converted<std::vector<Row>> read(std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (in_quotes_) {
                if (c != '"') {
                    field_.push_back(c);
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    field_.push_back('"');
                    ++i;
                } else {
                    in_quotes_ = false;
                    just_closed_ = true;
                }
                continue;
            }
            if (c == ',') {
                if (auto ended = end_field(true); !ended) return base::err(std::move(ended.error()));
            } else if (c == '\n' || c == '\r') {
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                if (auto ended = end_row(); !ended) return base::err(std::move(ended.error()));
            } else if (just_closed_) {
                return fail("Malformed CSV quoting");
            } else if (c == '"') {
                if (!field_.empty()) return fail("Malformed CSV quoting");
                in_quotes_ = true;
                field_started_ = true;
            } else {
                field_.push_back(c);
            }
        }
        if (in_quotes_) return fail("Unterminated CSV quoted field");
        // A final line break makes no empty row.
        const bool after_line_break = field_.empty() && !just_closed_ && !field_started_ && row_.empty();
        if (!after_line_break)
            if (auto ended = end_row(); !ended) return base::err(std::move(ended.error()));
        return std::move(rows_);
    }

private:
    Converted<base::Unit> end_field(bool by_comma) {
        if (by_comma && row_.size() + 1 >= kMaxRowFields) return fail("CSV exceeds conversion limits");
        if (++fields_ > kMaxTableFields) return fail("CSV exceeds the state conversion budget");
        row_.push_back(std::move(field_));
        field_.clear();
        just_closed_ = false;
        field_started_ = false;
        return base::ok_unit();
    }

    Converted<base::Unit> end_row() {
        if (auto ended = end_field(false); !ended) return ended;
        if (rows_.size() + 1 > kMaxRows) return fail("CSV exceeds conversion limits");
        rows_.push_back(std::move(row_));
        row_.clear();
        return base::ok_unit();
    }

    std::vector<Row> rows_;
    Row row_;
    std::string field_;
    std::uint64_t fields_ = 0;
    bool in_quotes_ = false;
    bool just_closed_ = false;
    bool field_started_ = false;  // an opening quote was read (an empty quoted field is a field)
};

std::optional<u128> time_column_unit(std::string_view name) {
    if (name == "time_fs") return power_of_ten(0);
    if (name == "time_ps") return power_of_ten(3);
    if (name == "time_ns") return power_of_ten(6);
    if (name == "time_us") return power_of_ten(9);
    if (name == "time_ms") return power_of_ten(12);
    if (name == "time_s") return power_of_ten(15);
    return std::nullopt;
}

// Takes the comment lines (';' first) before the header off `text`.
std::vector<std::string_view> take_leading_comments(std::string_view& text) {
    std::vector<std::string_view> comments;
    while (text.starts_with(';')) {
        const auto end = text.find_first_of("\r\n");
        comments.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            text = {};
            break;
        }
        text.remove_prefix(end + (text.substr(end).starts_with("\r\n") ? 2 : 1));
    }
    return comments;
}

Converted<CsvTimeScale> time_scale(std::string_view name, std::span<const std::string_view> comments) {
    if (const auto unit = time_column_unit(name)) return CsvTimeScale{*unit, 1};
    if (auto scale = sigrok_time_scale(name, comments)) return std::move(*scale);
    if (sigrok_header_without_time(name, comments))
        return fail("CSV has no time column; export it with one (sigrok-cli -O csv:time=true)");
    return fail("CSV first column must explicitly be time_fs, time_ps, time_ns, time_us, time_ms or time_s");
}

}  // namespace

Converted<ConvertedWaveform> import_csv_for_conversion(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    const auto comments = take_leading_comments(text);
    auto rows = Tokenizer().read(text);
    if (!rows) return base::err(std::move(rows.error()));
    if (rows->empty()) return fail("CSV is empty");
    const Row& header = rows->front();
    const auto scale = time_scale(header.front(), comments);
    if (!scale) return base::err(std::move(scale.error()));

    ConvertedWaveform waveform;
    waveform.signals = sigrok_channel_names({header.begin() + 1, header.end()}, comments);
    for (std::size_t r = 1; r < rows->size(); ++r) {
        const Row& row = (*rows)[r];
        const std::string record = std::to_string(r + 1);
        if (row.size() != header.size()) return fail("CSV row " + record + " has the wrong number of columns");
        std::string states;
        states.reserve(row.size() - 1);
        for (std::size_t i = 1; i < row.size(); ++i) {
            auto state = parse_digital_state(base::trim_unicode_space(row[i]));
            if (!state) return base::err(ConversionError("CSV row " + record).with_cause(state.error()));
            states.push_back(*state);
        }
        auto time = parse_decimal_timestamp_fs(row.front(), scale->fs_per_unit);
        if (!time) return base::err(std::move(time.error()));
        if (*time % scale->divisor != 0) return fail("Sub-femtosecond timestamps are not supported; no rounding was applied");
        *time /= scale->divisor;
        if (auto added = check_conversion_budget(waveform.samples, *time, std::move(states)); !added)
            return base::err(std::move(added.error()));
    }
    return waveform;
}

}  // namespace qv::convert
