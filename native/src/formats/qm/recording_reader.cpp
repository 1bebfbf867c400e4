/*
 * Turns the JSON text of a recording into a WaveformRecording through nested event readers, one
 * per value, described by field tables. The document reader creates the sample list reader when
 * "samples" begins, and what has been read by then decides how samples are stored: as dense level
 * codes if the signals are known, by key if not. A finished sample goes to the row sink or, once
 * that declines, into the document. After a sample has been read from events, the list reader may
 * take the next ones straight from the text. Both ways charge the same level budget.
 */
#include "formats/qm/recording_reader.h"

#include "base/ascii_text.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unordered_map>

#include "model/device_json_reader.h"
#include "base/json/json_record_reader.h"
#include "formats/qm/raw_sample_text.h"

namespace qv::formats::qm {

using base::json::Event;
using base::json::EventKind;
using base::json::Step;
using base::json::ValueReader;

namespace {

// Accepts any JSON number as a double; other values fail. `out` must outlive the reader, because
// it is written when the event arrives.
std::unique_ptr<base::json::ValueReader> read_f64(double* out) {
    return std::make_unique<base::json::ScalarReader>([out](const base::json::Event& e, std::string& error) {
        switch (e.kind) {
            case base::json::EventKind::Unsigned: *out = static_cast<double>(e.unsigned_number); return true;
            case base::json::EventKind::Integer: *out = static_cast<double>(e.integer); return true;
            case base::json::EventKind::Float: {
                // strtod needs a terminated string, which the event's text view does not promise.
                const std::string text(e.text);
                const double v = std::strtod(text.c_str(), nullptr);
                // A number too large for a double, such as 1e999, becomes infinity in strtod and
                // is refused here, so a sample's time is always finite.
                if (!std::isfinite(v)) {
                    error = "number out of range";
                    return false;
                }
                *out = v;
                return true;
            }
            default: error = base::json::invalid_type(e, "f64"); return false;
        }
    });
}

// Adapts read_u64 to the reference form that read_list is given for its elements.
std::unique_ptr<base::json::ValueReader> read_u64_in_place(std::uint64_t& out) { return base::json::read_u64(&out); }

// --- capture segments ---------------------------------------------------------------

const std::array<base::json::FieldSpec<model::CaptureSegment>, 3> kSegmentFields = {{
    {"start_us", "", [](model::CaptureSegment& r) { return base::json::read_u64(&r.start_us); }},
    {"end_us", "", [](model::CaptureSegment& r) { return base::json::read_u64(&r.end_us); }},
    {"started_unix_ms", "",
     [](model::CaptureSegment& r) -> std::unique_ptr<base::json::ValueReader> {
         return std::make_unique<base::json::ScalarReader>([&r](const base::json::Event& e, std::string& error) {
             // An explicit null is accepted and clears the field, just as if it had been left out.
             if (e.kind == base::json::EventKind::Null) {
                 r.started_unix_ms.reset();
                 return true;
             }
             if (e.kind == base::json::EventKind::Unsigned) {
                 r.started_unix_ms = e.unsigned_number;
                 return true;
             }
             error = base::json::invalid_type(e, "u64");
             return false;
         });
     }},
}};
// The 2 makes the first two fields required, so `started_unix_ms` may be missing.
const base::json::RecordShape<model::CaptureSegment> kSegmentShape{"CaptureSegment", kSegmentFields, 2};

// --- signals ------------------------------------------------------------------------

const std::array<base::json::FieldSpec<RecordingSignal>, 11> kSignalFields = {{
    {"key", "", [](RecordingSignal& r) { return base::json::read_text(&r.key); }},
    {"label", "", [](RecordingSignal& r) { return base::json::read_text(&r.label); }},
    {"direction", "", [](RecordingSignal& r) { return model::make_direction_reader(&r.direction); }},
    {"device_id", "", [](RecordingSignal& r) { return base::json::read_optional_text(&r.device_id); }},
    {"device_name", "", [](RecordingSignal& r) { return base::json::read_optional_text(&r.device_name); }},
    {"pin_id", "", [](RecordingSignal& r) { return base::json::read_optional_text(&r.pin_id); }},
    {"pin_name", "", [](RecordingSignal& r) { return base::json::read_optional_text(&r.pin_name); }},
    {"pin_custom_name", "", [](RecordingSignal& r) { return base::json::read_optional_text(&r.pin_custom_name); }},
    {"pin_number", "", [](RecordingSignal& r) { return base::json::read_optional_text(&r.pin_number); }},
    {"bsr_cell", "", [](RecordingSignal& r) { return base::json::read_optional_u32(&r.bsr_cell); }},
    {"bsr_function", "", [](RecordingSignal& r) { return base::json::read_optional_text(&r.bsr_function); }},
}};
// Its optional fields may only be nulled, not left off, in the array form.
const base::json::RecordShape<RecordingSignal> kSignalShape{"RecordingSignal", kSignalFields, 3, kSignalFields.size()};

// --- samples ------------------------------------------------------------------------

constexpr const char* kOverBudgetText = "level rows beyond the load budget";

// Where the level maps of the samples go: dense by signal when the signals are known (an
// index), and the budget their rows are taken from.
struct LevelRows {
    // Null while the signals are unknown; the level maps then keep their entries by key and take
    // nothing from the budget.
    const SignalKeyIndex* index = nullptr;
    std::size_t signal_count = 0;
    DenseLevelBudget* budget = nullptr;
};

// Reads a "values" or "drives" object into level codes; the last of a repeated
// key wins. Composite entry values are skipped and count as unknown.
class LevelMapReader final : public base::json::ValueReader {
public:
    // Copies the settings but not the index, which must stay alive while the object is read.
    LevelMapReader(SampleLevelMap* out, const LevelRows& rows)
        : out_(out), index_(rows.index), signal_count_(rows.signal_count), budget_(rows.budget) {}

    // Moves through three states: waiting for the opening brace, waiting for a key or the closing
    // brace, and waiting for the value of the key held in `key_`. While a nested value is being
    // skipped, its events go to `skip_` and none of these states change.
    base::json::Step feed(const base::json::Event& event, std::string& error) override {
        if (skip_) {
            const base::json::Step step = skip_->feed(event, error);
            if (step != base::json::Step::Done) return step;
            skip_.reset();
            // The key is still held from before the nested value, so the unknown code lands under
            // the right name.
            store(3);
            return base::json::Step::More;
        }
        if (!started_) {
            if (event.kind != base::json::EventKind::BeginObject) {
                error = base::json::invalid_type(event, "a map");
                return base::json::Step::Failed;
            }
            started_ = true;
            if (index_) {
                // The whole row is taken before it is allocated, so a refused row costs no memory.
                // The price is one level per signal, however few entries the object has: with 40
                // signals, an object of two entries takes 40. The loader recognises this failure
                // by asking the budget, not by the text.
                if (budget_ && !budget_->take(signal_count_)) {
                    error = kOverBudgetText;
                    return base::json::Step::Failed;
                }
                // Signals the object does not mention keep the code 3.
                out_->by_signal.assign(signal_count_, 3);
            }
            return base::json::Step::More;
        }
        if (!have_key_) {
            if (event.kind == base::json::EventKind::EndObject) return base::json::Step::Done;
            // Copied because the key must last until its value has been read, which can take many
            // events.
            key_.assign(event.text);
            have_key_ = true;
            return base::json::Step::More;
        }
        if (base::json::begins_composite(event)) {
            skip_ = std::make_unique<base::json::SkipValue>();
            // The opening event belongs to the nested value and must be fed too, or its end would
            // not be matched. It cannot finish the value, so only failure needs passing on.
            return skip_->feed(event, error) == base::json::Step::Failed ? base::json::Step::Failed : base::json::Step::More;
        }
        store(logic_state_of_event(event));
        return base::json::Step::More;
    }

private:
    // Files the code under the current key and makes the reader ready for the next one.
    void store(std::uint8_t code) {
        have_key_ = false;
        ++out_->entries;
        if (index_) {
            const auto found = index_->find(key_);
            // Several signals may share a key, and each gets the code: if signals 0 and 2 are both
            // "clk", one entry sets both. A key that names no signal is dropped. A repeated key
            // overwrites the earlier code.
            if (found != index_->end())
                for (const auto i : found->second) out_->by_signal[i] = code;
            return;
        }
        // Repeats are kept in reading order here, since there is no signal to write to yet.
        out_->by_key.emplace_back(key_, code);
    }

    SampleLevelMap* out_;
    const SignalKeyIndex* index_;
    std::size_t signal_count_;
    DenseLevelBudget* budget_;
    bool started_ = false;
    bool have_key_ = false;
    std::string key_;
    std::unique_ptr<base::json::ValueReader> skip_;
};

// A sample under reading, with where its level maps go.
struct SampleDraft {
    RecordingSample sample;
    // Points at the list reader's settings. The field functions receive only the draft, so this is
    // how the level map readers get them.
    const LevelRows* rows = nullptr;
};

// Object form (index, time_ms, values required; drives optional) or an array of three or four.
const std::array<base::json::FieldSpec<SampleDraft>, 4> kSampleFields = {{
    {"index", "", [](SampleDraft& r) { return base::json::read_u64(&r.sample.index); }},
    {"time_ms", "", [](SampleDraft& r) { return read_f64(&r.sample.time_ms); }},
    {"values", "",
     [](SampleDraft& r) -> std::unique_ptr<base::json::ValueReader> {
         return std::make_unique<LevelMapReader>(&r.sample.values, *r.rows);
     }},
    {"drives", "",
     [](SampleDraft& r) -> std::unique_ptr<base::json::ValueReader> {
         // A second row is taken only when a "drives" object begins, so with 40 signals a sample
         // costs 40 levels without drives and 80 with them.
         return std::make_unique<LevelMapReader>(&r.sample.drives, *r.rows);
     }},
}};
const base::json::RecordShape<SampleDraft> kSampleShape{"RecordingSample", kSampleFields, 3};

// Reads the "samples" array in two ways that must agree in result and cost: through events, one
// record reader per element, and through take_raw_elements, which works on the text that follows
// an element.
class SampleListReader final : public base::json::ValueReader, public base::json::RawElementTaker {
public:
    SampleListReader(std::vector<RecordingSample>* out, const std::vector<RecordingSignal>& signals,
                     bool signals_known, DenseLevelBudget* budget, SampleRowSink* rows)
        : out_(out), signal_count_(signals.size()), signals_known_(signals_known), budget_(budget), rows_(rows),
          levels_{signals_known ? &index_ : nullptr, signals.size(), budget} {
        // Maps each key to all signal positions that carry it. This runs once, so the signals must
        // be complete before the list begins.
        if (signals_known_)
            for (std::uint32_t i = 0; i < signals.size(); ++i) index_[signals[i].key].push_back(i);
    }

    base::json::Step feed(const base::json::Event& event, std::string& error) override {
        if (child_) {
            const base::json::Step step = child_->feed(event, error);
            if (step == base::json::Step::Done) {
                child_.reset();
                // The samples that follow in the common form are read from the text itself.
                if (signals_known_) event.raw_elements = this;
            }
            // The end of one sample is not the end of the array, so the child's Done becomes More.
            return step == base::json::Step::Done ? base::json::Step::More : step;
        }
        if (!started_) {
            if (event.kind != base::json::EventKind::BeginArray) {
                error = base::json::invalid_type(event, "a sequence");
                return base::json::Step::Failed;
            }
            started_ = true;
            return base::json::Step::More;
        }
        if (event.kind == base::json::EventKind::EndArray) {
            *out_ = std::move(items_);
            // The document receives its samples only when the array closes.
            return base::json::Step::Done;
        }
        // A new record reader for each element, so nothing carries over from the sample before.
        // The callback runs when the record is complete.
        child_ = std::make_unique<base::json::RecordReader<SampleDraft>>(
            kSampleShape, false, [this](std::optional<SampleDraft> draft) { store(draft->sample); },
            SampleDraft{{}, &levels_});
        const base::json::Step step = child_->feed(event, error);
        if (step == base::json::Step::Done) child_.reset();
        return step == base::json::Step::Done ? base::json::Step::More : step;
    }

    // Returns how many characters were used, always up to the end of a whole sample, so the event
    // reader can go on from there. Anything this route cannot handle stops the loop with that
    // sample untouched, and the event reader then reads it or reports the error. `ahead` begins
    // just after an element, so each round expects a comma first.
    std::size_t take_raw_elements(std::string_view ahead) override {
        std::size_t taken = 0;
        for (;;) {
            std::size_t at = taken;
            while (at < ahead.size() && (ahead[at] == ' ' || ahead[at] == '\n' || ahead[at] == '\r' || ahead[at] == '\t')) ++at;
            if (at == ahead.size() || ahead[at] != ',') return taken;
            const auto extent = read_raw_sample(ahead.substr(at + 1), index_, signal_count_, scratch_, key_order_);
            if (!extent) return taken;
            // Each level map takes its row from the budget, as the event reader would; a row
            // that does not fit is left to it, to refuse in its words.
            const bool drives = extent->has_drives;
            if (budget_) {
                // Both rows are tested together before either is taken. With 500 signals, drives
                // and 700 levels left, taking the values row first would succeed and the drives
                // row would fail; the event reader would then charge the values row again. The
                // product is formed in 64 bits.
                if (!budget_->fits(drives ? 2 * std::uint64_t{signal_count_} : signal_count_)) return taken;
                budget_->take(signal_count_);
                if (drives) budget_->take(signal_count_);
            }
            // A sample that was kept has been moved out, so the scratch is replaced; one the sink
            // took leaves its buffers for reuse.
            if (!store(scratch_)) scratch_ = RecordingSample{};
            // Counts the space before the comma, the comma and the sample: a comma at 0 and a
            // sample of 50 characters give 51.
            taken = at + 1 + extent->length;
        }
    }

private:
    // Hands the sample to the row sink, or keeps it (moved out) once the sink declined one;
    // true when the sink took it and `sample` may be reused.
    bool store(RecordingSample& sample) {
        if (rows_ && rows_->take(sample)) return true;
        // Dropped for good after one refusal. Built rows are placed before the document's samples,
        // so a sample accepted later would come out ahead of the refused one.
        rows_ = nullptr;
        items_.push_back(std::move(sample));
        return false;
    }

    std::vector<RecordingSample>* out_;
    std::size_t signal_count_;
    bool signals_known_;
    DenseLevelBudget* budget_;
    SampleRowSink* rows_;
    SignalKeyIndex index_;
    // Holds a pointer to `index_`, while drafts point to this member and the callbacks to the
    // reader itself, so the reader must not be moved once made.
    const LevelRows levels_;
    std::vector<RecordingSample> items_;
    RecordingSample scratch_;
    SampleKeyOrder key_order_;
    bool started_ = false;
    std::unique_ptr<base::json::ValueReader> child_;
};

// --- the document -------------------------------------------------------------------

// The document under reading, with what its samples are read with; whether the device and
// the signals came is noted as they begin.
struct DocumentDraft {
    WaveformRecording recording;
    DenseLevelBudget* budget = nullptr;
    SampleRowSink* rows = nullptr;
    // Set when the value begins, even if it is null. By the time a later field starts, the value
    // has been read in full.
    bool device_given = false;
    bool signals_given = false;
};

// Decides how the samples are stored from the fields read so far. With "signals" after "samples",
// codes are kept by key and no rows are built. With only "device" still to come, codes are dense
// but the samples stay in the document. begin() is asked last, once the device and signals are
// final, and a refusal also leaves the samples in the document.
std::unique_ptr<base::json::ValueReader> read_samples(DocumentDraft& r) {
    WaveformRecording& out = r.recording;
    // Rows are built at once only when nothing read later can change where they go.
    SampleRowSink* rows = r.rows && r.device_given && r.signals_given && r.rows->begin(out) ? r.rows : nullptr;
    return std::make_unique<SampleListReader>(&out.samples, out.signals, r.signals_given, r.budget, rows);
}

// The order is part of the format: the array form is read by position, and the required-field mask
// names "signals" and "samples" as bits 6 and 7. A field inserted before them would shift both.
const std::array<base::json::FieldSpec<DocumentDraft>, 8> kDocumentFields = {{
    {"schema", "", [](DocumentDraft& r) { return base::json::read_text(&r.recording.schema); }},
    {"version", "", [](DocumentDraft& r) { return base::json::read_u32(&r.recording.version); }},
    {"source", "", [](DocumentDraft& r) { return base::json::read_text(&r.recording.source); }},
    {"device", "",
     [](DocumentDraft& r) {
         r.device_given = true;
         return model::make_recording_device_reader(&r.recording.device);
     }},
    {"segments", "",
     [](DocumentDraft& r) {
         return base::json::read_record_list<model::CaptureSegment, kSegmentShape>(&r.recording.segments);
     }},
    {"markers_us", "",
     [](DocumentDraft& r) { return base::json::read_list<std::uint64_t, &read_u64_in_place>(&r.recording.markers_us); }},
    {"signals", "",
     [](DocumentDraft& r) {
         // Must be set before "samples" starts, as read_samples relies on it to build the key
         // index.
         r.signals_given = true;
         return base::json::read_record_list<RecordingSignal, kSignalShape>(&r.recording.signals, kMaxRecordingSignals,
                                                                            kTooManySignalsText);
     }},
    {"samples", "", read_samples},
}};
// "schema", "signals" and "samples" are required; an array gives all eight.
const base::json::RecordShape<DocumentDraft> kDocumentShape{"WaveformRecording", kDocumentFields, 1,
                                                             kDocumentFields.size(), (1U << 6) | (1U << 7)};

// Shared by the stream and text entry points, which differ only in `feed`. The draft is moved out
// when the document is complete, and a failed feed returns just its error, so no partly read
// recording gets out.
Result<WaveformRecording, std::string> read_document(DenseLevelBudget* budget, SampleRowSink* rows,
                                                     const std::function<Status<std::string>(base::json::ValueReader&)>& feed) {
    WaveformRecording recording;
    base::json::RecordReader<DocumentDraft> reader(
        kDocumentShape, false, [&recording](std::optional<DocumentDraft> draft) { recording = std::move(draft->recording); },
        DocumentDraft{{}, budget, rows});
    if (auto r = feed(reader); !r) return err(r.error());
    return recording;
}

}  // namespace

// Codes are 0 low, 1 high, 2 high impedance and 3 unknown. The whole text must match, with no
// trimming: "LOW" gives 0 and "Z" gives 2, while "x", " 1" and an empty text give 3.
std::uint8_t logic_state_of_text(std::string_view text) {
    if (text == "0" || base::equals_ascii_nocase(text, "l") || base::equals_ascii_nocase(text, "low")) return 0;
    if (text == "1" || base::equals_ascii_nocase(text, "h") || base::equals_ascii_nocase(text, "high")) return 1;
    if (base::equals_ascii_nocase(text, "z")) return 2;
    return 3;
}

std::uint8_t logic_state_of_event(const base::json::Event& event) {
    switch (event.kind) {
        case base::json::EventKind::Boolean: return event.boolean ? 1 : 0;
        case base::json::EventKind::Unsigned:
            // Only exact 0 and 1 are levels; 2 is not read as the code for high impedance, which
            // can come only from text.
            return event.unsigned_number == 0 ? 0 : event.unsigned_number == 1 ? 1 : 3;
        case base::json::EventKind::String: return logic_state_of_text(event.text);
        default: return 3;  // null, negative and fractional numbers, composites
    }
}

Result<WaveformRecording, std::string> read_recording_document(const base::json::ByteChunkSource& source,
                                                                DenseLevelBudget* budget, SampleRowSink* rows) {
    const base::json::ByteChunkSource counted = [&](std::span<char> out) {
        auto got = source(out);
        // Counted before the parser sees the chunk, so the budget already knows of the text when
        // the levels in it are taken.
        if (got && budget) budget->count_text(*got);
        return got;
    };
    return read_document(budget, rows, [&](base::json::ValueReader& reader) { return base::json::read_json_stream(counted, reader); });
}

// Runs with no budget and no sink, so every sample stays in the returned document and the number
// of levels is not limited here.
Result<WaveformRecording, std::string> read_recording_document_text(std::string_view text) {
    return read_document(nullptr, nullptr, [&](base::json::ValueReader& reader) { return base::json::read_json_text(text, reader); });
}

}  // namespace qv::formats::qm
