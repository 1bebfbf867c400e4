/*
 * Reads a CSV table one character at a time and passes each row on as it ends, so the text may be
 * cut into pieces anywhere, even inside a quoted field. State::character drops byte order marks,
 * collects the leading lines that start with a semicolon and hands the rest to table, which splits
 * it into fields and rows. The first row fixes the time scale, the width and the signal names;
 * each later one becomes a sample. Call feed as often as needed, then end once, since a last row
 * without a line break is completed only there.
 */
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
// Comment lines before the header are kept for the layout; more than this is no table's.
constexpr std::size_t kMaxCommentBytes = std::size_t{16} << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::optional<u128> time_column_unit(std::string_view name) {
    if (name == "time_fs") return power_of_ten(0);
    if (name == "time_ps") return power_of_ten(3);
    if (name == "time_ns") return power_of_ten(6);
    if (name == "time_us") return power_of_ten(9);
    if (name == "time_ms") return power_of_ten(12);
    if (name == "time_s") return power_of_ten(15);
    return std::nullopt;
}

// The explicit names are tried first and need no divisor. The header without a time column is
// tested before the general refusal so that its user learns how to export one.
Converted<CsvTimeScale> time_scale(std::string_view name, std::span<const std::string_view> comments) {
    if (const auto unit = time_column_unit(name)) return CsvTimeScale{*unit, 1};
    if (auto scale = sigrok_time_scale(name, comments)) return std::move(*scale);
    if (sigrok_header_without_time(name, comments))
        return fail("CSV has no time column; export it with one (sigrok-cli -O csv:time=true)");
    return fail("CSV first column must explicitly be time_fs, time_ps, time_ns, time_us, time_ms or time_s");
}

}  // namespace

// The text a character at a time: byte order marks, then comment lines, then the table, whose
// rows go to the sink as they end. A quote or a carriage return whose meaning depends on the
// next character waits for it, across pieces too.
struct CsvConversionReader::State {
    explicit State(ConversionSink& sink) : feeder(sink) {}

    enum class Phase : std::uint8_t { Marks, Comments, Comment, Table };
    Phase phase = Phase::Marks;
    std::string marks;  // the start of a byte order mark
    std::string comment_text;
    std::vector<std::string> comments;
    std::size_t comment_bytes = 0;
    bool skip_line_feed = false;  // a carriage return ended a line; a line feed after it belongs to it

    ChunkFeeder feeder;
    Row row;
    std::string field;
    bool in_quotes = false;
    bool quote_pending = false;  // a quote inside quotes: closing, or the first of two
    bool just_closed = false;
    bool field_started = false;  // an opening quote was read (an empty quoted field is a field)
    std::size_t rows = 0;
    std::size_t width = 0;
    // Set by the header row; data_row reads it without a check, which holds because the first row
    // always goes to header_row and a failure there stops the feed.
    std::optional<CsvTimeScale> scale;

    Converted<base::Unit> character(char c) {
        // The flag outlives a piece, so a CR LF pair split between two pieces still ends one line.
        // Any other character after the carriage return is handled normally, and a second carriage
        // return ends another line.
        if (skip_line_feed) {
            skip_line_feed = false;
            if (c == '\n') return base::ok_unit();
        }
        switch (phase) {
            case Phase::Marks: {
                marks.push_back(c);
                if (std::string_view(kByteOrderMark).starts_with(marks)) {
                    // Clearing without leaving the phase lets several marks in a row be dropped.
                    if (marks.size() == kByteOrderMark.size()) marks.clear();
                    return base::ok_unit();
                }
                // The held bytes turned out to be text, so they are read again from the start. The
                // phase must change first, or the replay would collect them as a mark once more;
                // the current character is already among them.
                phase = Phase::Comments;
                std::string held;
                held.swap(marks);
                for (const char h : held)
                    if (auto done = character(h); !done) return done;
                return base::ok_unit();
            }
            case Phase::Comments:
                // The first line without a semicolon ends the comments for good, so a later line
                // starting with one is a table row. The character already belongs to the table and
                // is passed on.
                if (c != ';') {
                    phase = Phase::Table;
                    return table(c);
                }
                phase = Phase::Comment;
                comment_text.assign(1, c);
                return base::ok_unit();
            case Phase::Comment:
                if (c == '\r' || c == '\n') {
                    skip_line_feed = c == '\r';
                    // The limit here is on all finished comments together. The check on the
                    // growing line below is needed as well, because a line that never ends would
                    // otherwise never be counted.
                    comment_bytes += comment_text.size();
                    if (comment_bytes > kMaxCommentBytes) return fail("CSV exceeds conversion limits");
                    comments.push_back(std::move(comment_text));
                    comment_text.clear();
                    phase = Phase::Comments;
                    return base::ok_unit();
                }
                comment_text.push_back(c);
                if (comment_text.size() > kMaxCommentBytes) return fail("CSV exceeds conversion limits");
                return base::ok_unit();
            case Phase::Table: return table(c);
        }
        return base::ok_unit();
    }

    Converted<base::Unit> table(char c) {
        // The character after a quote decides its meaning: a second quote stands for one in the
        // text, so "a""b" reads as a"b. With anything else the field is closed, and the same
        // character goes on to the tests below.
        if (quote_pending) {
            quote_pending = false;
            if (c == '"') {
                field.push_back('"');
                return base::ok_unit();
            }
            in_quotes = false;
            just_closed = true;
        }
        if (in_quotes) {
            if (c == '"') quote_pending = true;
            else field.push_back(c);
            return base::ok_unit();
        }
        // Separators are tested before just_closed because they are all that may follow a closing
        // quote; even a space there is refused.
        if (c == ',') return end_field(true);
        if (c == '\n' || c == '\r') {
            skip_line_feed = c == '\r';
            return end_row();
        }
        if (just_closed) return fail("Malformed CSV quoting");
        if (c == '"') {
            // A quote may open a field only as its first character, so 1"0 is malformed.
            if (!field.empty()) return fail("Malformed CSV quoting");
            in_quotes = true;
            field_started = true;
            return base::ok_unit();
        }
        field.push_back(c);
        return base::ok_unit();
    }

    Converted<base::Unit> end_field(bool by_comma) {
        // Checked before the field is stored, so an overlong row stops early. Commas can close at
        // most 20,001 fields and the row's end closes one more, which gives the 20,002 of
        // kMaxRowFields.
        if (by_comma && row.size() + 1 >= kMaxRowFields) return fail("CSV exceeds conversion limits");
        row.push_back(std::move(field));
        // A moved-from string has no guaranteed content, so it is cleared before the next field.
        field.clear();
        just_closed = false;
        field_started = false;
        return base::ok_unit();
    }

    // Closing the last field first means the row holds at least one field, which header_row and
    // data_row rely on when they take its front. A blank line inside the table is therefore a row
    // with one empty field, not skipped.
    Converted<base::Unit> end_row() {
        if (auto ended = end_field(false); !ended) return ended;
        ++rows;
        auto taken = rows == 1 ? header_row() : data_row();
        row.clear();
        return taken;
    }

    Converted<base::Unit> header_row() {
        // These views point into comments, which no longer changes once the table has begun.
        std::vector<std::string_view> lines(comments.begin(), comments.end());
        auto found = time_scale(row.front(), lines);
        if (!found) return base::err(std::move(found.error()));
        scale = *found;
        width = row.size();
        ConversionHeader header;
        header.signals = sigrok_channel_names({row.begin() + 1, row.end()}, lines);
        return feeder.header(header);
    }

    Converted<base::Unit> data_row() {
        // The count includes the header, so the first data row is reported as row 2.
        const std::string record = std::to_string(rows);
        if (row.size() != width) return fail("CSV row " + record + " has the wrong number of columns");
        std::string states;
        states.reserve(row.size() - 1);
        for (std::size_t i = 1; i < row.size(); ++i) {
            auto state = parse_digital_state(base::trim_unicode_space(row[i]));
            if (!state) return base::err(ConversionError("CSV row " + record).with_cause(state.error()));
            states.push_back(*state);
        }
        auto time = parse_decimal_timestamp_fs(row.front(), scale->fs_per_unit);
        if (!time) return base::err(std::move(time.error()));
        // The division must be exact because times are never rounded. With 10^15 fs per unit and a
        // divisor of 3, a time of 3 gives 10^15 fs, while a time of 1 leaves a remainder and is
        // refused.
        if (*time % scale->divisor != 0) return fail("Sub-femtosecond timestamps are not supported; no rounding was applied");
        return feeder.add(*time / scale->divisor, std::move(states));
    }

    Converted<base::Unit> finish() {
        if (phase == Phase::Marks) phase = Phase::Comments;
        if (phase == Phase::Comment) {
            comments.push_back(std::move(comment_text));
            phase = Phase::Comments;
        }
        // No character follows to make this quote the first of two, so it closes the field.
        if (quote_pending) {
            quote_pending = false;
            in_quotes = false;
            just_closed = true;
        }
        if (in_quotes) return fail("Unterminated CSV quoted field");
        // A final line break makes no empty row.
        const bool after_line_break = field.empty() && !just_closed && !field_started && row.empty();
        // A last row without a line break still has to be ended: after "1,0" the field holds "0",
        // and after "1," the row holds one field. A closed empty quoted field counts too, through
        // just_closed.
        if (phase == Phase::Table && !after_line_break)
            if (auto ended = end_row(); !ended) return ended;
        if (rows == 0) return fail("CSV is empty");
        return feeder.flush();
    }
};

CsvConversionReader::CsvConversionReader(ConversionSink& sink) : state_(std::make_unique<State>(sink)) {}
CsvConversionReader::~CsvConversionReader() = default;

Converted<base::Unit> CsvConversionReader::feed(std::string_view piece) {
    // Stops at the first failure and leaves the rest of the piece unread.
    for (const char c : piece)
        if (auto done = state_->character(c); !done) return done;
    return base::ok_unit();
}

Converted<base::Unit> CsvConversionReader::end() { return state_->finish(); }

// Passes the whole text as a single piece through the streaming reader, so both ways apply the
// same rules and give the same errors.
Converted<ConvertedWaveform> import_csv_for_conversion(std::string_view text) {
    WaveformSink sink;
    CsvConversionReader reader(sink);
    if (auto fed = reader.feed(text); !fed) return base::err(std::move(fed.error()));
    if (auto ended = reader.end(); !ended) return base::err(std::move(ended.error()));
    return sink.take();
}

}  // namespace qv::convert
