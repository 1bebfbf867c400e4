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

// Requires an array form to hold at least `min_elements` elements; records whose
// optional fields may only be nulled, not left off, use it around their reader.
class MinimumArrayLength final : public base::json::ValueReader {
public:
    MinimumArrayLength(std::unique_ptr<base::json::ValueReader> inner, std::size_t min_elements, std::string name)
        : inner_(std::move(inner)), min_(min_elements), name_(std::move(name)) {}
    base::json::Step feed(const base::json::Event& event, std::string& error) override {
        if (depth_ == 0 && !started_) {
            started_ = true;
            is_array_ = event.kind == base::json::EventKind::BeginArray;
        } else if (is_array_) {
            if (depth_ == 1 && event.kind != base::json::EventKind::EndArray && event.kind != base::json::EventKind::EndObject &&
                event.kind != base::json::EventKind::Key)
                ++elements_;
            if (depth_ == 1 && event.kind == base::json::EventKind::EndArray && elements_ < min_) {
                error = "invalid length " + std::to_string(elements_) + ", expected struct " + name_ +
                        " with " + std::to_string(min_) + " elements";
                return base::json::Step::Failed;
            }
        }
        if (base::json::begins_composite(event)) ++depth_;
        if (event.kind == base::json::EventKind::EndArray || event.kind == base::json::EventKind::EndObject) --depth_;
        return inner_->feed(event, error);
    }

private:
    std::unique_ptr<base::json::ValueReader> inner_;
    std::size_t min_;
    std::string name_;
    std::size_t depth_ = 0;
    std::size_t elements_ = 0;
    bool started_ = false;
    bool is_array_ = false;
};

std::unique_ptr<base::json::ValueReader> read_f64(double* out) {
    return std::make_unique<base::json::ScalarReader>([out](const base::json::Event& e, std::string& error) {
        switch (e.kind) {
            case base::json::EventKind::Unsigned: *out = static_cast<double>(e.unsigned_number); return true;
            case base::json::EventKind::Integer: *out = static_cast<double>(e.integer); return true;
            case base::json::EventKind::Float: {
                const std::string text(e.text);
                const double v = std::strtod(text.c_str(), nullptr);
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

std::unique_ptr<base::json::ValueReader> read_u64_list(std::vector<std::uint64_t>* out) {
    return std::make_unique<base::json::ListReader<std::uint64_t>>(
        out, [](std::vector<std::uint64_t>& items) -> std::unique_ptr<base::json::ValueReader> {
            items.push_back(0);
            return base::json::read_u64(&items.back());
        });
}

// --- capture segments ---------------------------------------------------------------

const std::array<base::json::FieldSpec<model::CaptureSegment>, 3> kSegmentFields = {{
    {"start_us", "", [](model::CaptureSegment& r) { return base::json::read_u64(&r.start_us); }},
    {"end_us", "", [](model::CaptureSegment& r) { return base::json::read_u64(&r.end_us); }},
    {"started_unix_ms", "",
     [](model::CaptureSegment& r) -> std::unique_ptr<base::json::ValueReader> {
         return std::make_unique<base::json::ScalarReader>([&r](const base::json::Event& e, std::string& error) {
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
const base::json::RecordShape<model::CaptureSegment> kSegmentShape{"CaptureSegment", kSegmentFields, 2};

std::unique_ptr<base::json::ValueReader> read_segment_list(std::vector<model::CaptureSegment>* out) {
    return std::make_unique<base::json::ListReader<model::CaptureSegment>>(
        out, [](std::vector<model::CaptureSegment>& items) -> std::unique_ptr<base::json::ValueReader> {
            return std::make_unique<base::json::RecordReader<model::CaptureSegment>>(
                kSegmentShape, false, [&items](std::optional<model::CaptureSegment> s) { items.push_back(*s); });
        });
}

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
const base::json::RecordShape<RecordingSignal> kSignalShape{"RecordingSignal", kSignalFields, 3};

std::unique_ptr<base::json::ValueReader> read_signal_list(std::vector<RecordingSignal>* out) {
    return std::make_unique<base::json::ListReader<RecordingSignal>>(
        out, [](std::vector<RecordingSignal>& items) -> std::unique_ptr<base::json::ValueReader> {
            auto record = std::make_unique<base::json::RecordReader<RecordingSignal>>(
                kSignalShape, false, [&items](std::optional<RecordingSignal> s) { items.push_back(std::move(*s)); });
            return std::make_unique<MinimumArrayLength>(std::move(record), 11, "RecordingSignal");
        });
}

// --- samples ------------------------------------------------------------------------

constexpr const char* kOverBudgetText = "level rows beyond the load budget";

// Reads a "values" or "drives" object into level codes; the last of a repeated
// key wins. Composite entry values are skipped and count as unknown.
class LevelMapReader final : public base::json::ValueReader {
public:
    LevelMapReader(SampleLevelMap* out, const SignalKeyIndex* index, std::size_t signal_count,
                   DenseLevelBudget* budget)
        : out_(out), index_(index), signal_count_(signal_count), budget_(budget) {}

    base::json::Step feed(const base::json::Event& event, std::string& error) override {
        if (skip_) {
            const base::json::Step step = skip_->feed(event, error);
            if (step != base::json::Step::Done) return step;
            skip_.reset();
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
                if (budget_ && !budget_->take(signal_count_)) {
                    error = kOverBudgetText;
                    return base::json::Step::Failed;
                }
                out_->by_signal.assign(signal_count_, 3);
            }
            return base::json::Step::More;
        }
        if (!have_key_) {
            if (event.kind == base::json::EventKind::EndObject) return base::json::Step::Done;
            key_.assign(event.text);
            have_key_ = true;
            return base::json::Step::More;
        }
        if (base::json::begins_composite(event)) {
            skip_ = std::make_unique<base::json::SkipValue>();
            return skip_->feed(event, error) == base::json::Step::Failed ? base::json::Step::Failed : base::json::Step::More;
        }
        store(logic_state_of_event(event));
        return base::json::Step::More;
    }

private:
    void store(std::uint8_t code) {
        have_key_ = false;
        ++out_->entries;
        if (index_) {
            const auto found = index_->find(key_);
            if (found != index_->end())
                for (const auto i : found->second) out_->by_signal[i] = code;
            return;
        }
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

// One sample, object form (index, time_ms, values required; drives optional) or
// array form of three or four elements.
class SampleReader final : public base::json::ValueReader {
public:
    using Store = std::function<void(RecordingSample&)>;
    SampleReader(const Store* store, const SignalKeyIndex* index, std::size_t signals, DenseLevelBudget* budget)
        : store_(store), index_(index), signals_(signals), budget_(budget) {}

    base::json::Step feed(const base::json::Event& event, std::string& error) override {
        if (child_) {
            const base::json::Step step = child_->feed(event, error);
            if (step != base::json::Step::Done) return step;
            child_.reset();
            ++position_;
            return base::json::Step::More;
        }
        if (state_ == State::Start) {
            if (event.kind == base::json::EventKind::BeginObject) state_ = State::Object;
            else if (event.kind == base::json::EventKind::BeginArray) state_ = State::Array;
            else {
                error = base::json::invalid_type(event, "struct RecordingSample");
                return base::json::Step::Failed;
            }
            return base::json::Step::More;
        }
        if (state_ == State::Object) {
            if (event.kind == base::json::EventKind::EndObject) return finish(error);
            static constexpr std::array<std::string_view, 4> kKeys = {"index", "time_ms", "values", "drives"};
            for (std::size_t i = 0; i < kKeys.size(); ++i) {
                if (event.text != kKeys[i]) continue;
                if (given_[i]) {
                    error = "duplicate field `" + std::string(kKeys[i]) + "`";
                    return base::json::Step::Failed;
                }
                given_[i] = true;
                child_ = field_reader(i);
                return base::json::Step::More;
            }
            child_ = std::make_unique<base::json::SkipValue>(base::json::SkipValue::Budget::Outside);
            return base::json::Step::More;
        }
        // Array form.
        if (event.kind == base::json::EventKind::EndArray) {
            if (position_ < 3) {
                error = "invalid length " + std::to_string(position_) +
                        ", expected struct RecordingSample with 4 elements";
                return base::json::Step::Failed;
            }
            return finish(error);
        }
        if (position_ >= 4) {
            error = "trailing characters";
            return base::json::Step::Failed;
        }
        given_[position_] = true;
        child_ = field_reader(position_);
        const base::json::Step step = child_->feed(event, error);
        if (step != base::json::Step::Done) return step;
        child_.reset();
        ++position_;
        return base::json::Step::More;
    }

private:
    enum class State { Start, Object, Array };

    std::unique_ptr<base::json::ValueReader> field_reader(std::size_t field) {
        switch (field) {
            case 0: return base::json::read_u64(&sample_.index);
            case 1: return read_f64(&sample_.time_ms);
            case 2: return std::make_unique<LevelMapReader>(&sample_.values, index_, signals_, budget_);
            default: return std::make_unique<LevelMapReader>(&sample_.drives, index_, signals_, budget_);
        }
    }

    base::json::Step finish(std::string& error) {
        static constexpr std::array<std::string_view, 3> kRequired = {"index", "time_ms", "values"};
        for (std::size_t i = 0; i < kRequired.size(); ++i) {
            if (!given_[i]) {
                error = "missing field `" + std::string(kRequired[i]) + "`";
                return base::json::Step::Failed;
            }
        }
        (*store_)(sample_);
        return base::json::Step::Done;
    }

    const Store* store_;
    const SignalKeyIndex* index_;
    std::size_t signals_;
    DenseLevelBudget* budget_;
    State state_ = State::Start;
    RecordingSample sample_;
    std::array<bool, 4> given_{};
    std::size_t position_ = 0;
    std::unique_ptr<base::json::ValueReader> child_;
};

class SampleListReader final : public base::json::ValueReader, public base::json::RawElementTaker {
public:
    SampleListReader(std::vector<RecordingSample>* out, const std::vector<RecordingSignal>& signals,
                     bool signals_known, DenseLevelBudget* budget, SampleRowSink* rows)
        : out_(out), signal_count_(signals.size()), signals_known_(signals_known), budget_(budget), rows_(rows) {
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
            return base::json::Step::Done;
        }
        child_ = std::make_unique<SampleReader>(&store_, signals_known_ ? &index_ : nullptr, signal_count_, budget_);
        const base::json::Step step = child_->feed(event, error);
        if (step == base::json::Step::Done) child_.reset();
        return step == base::json::Step::Done ? base::json::Step::More : step;
    }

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
                if (!budget_->fits(drives ? 2 * std::uint64_t{signal_count_} : signal_count_)) return taken;
                budget_->take(signal_count_);
                if (drives) budget_->take(signal_count_);
            }
            if (!store(scratch_)) scratch_ = RecordingSample{};
            taken = at + 1 + extent->length;
        }
    }

private:
    // Hands the sample to the row sink, or keeps it (moved out) once the sink declined one;
    // true when the sink took it and `sample` may be reused.
    bool store(RecordingSample& sample) {
        if (rows_ && rows_->take(sample)) return true;
        rows_ = nullptr;
        items_.push_back(std::move(sample));
        return false;
    }

    std::vector<RecordingSample>* out_;
    std::size_t signal_count_;
    bool signals_known_;
    DenseLevelBudget* budget_;
    SampleRowSink* rows_;
    const SampleReader::Store store_ = [this](RecordingSample& sample) { store(sample); };
    SignalKeyIndex index_;
    std::vector<RecordingSample> items_;
    RecordingSample scratch_;
    SampleKeyOrder key_order_;
    bool started_ = false;
    std::unique_ptr<base::json::ValueReader> child_;
};

// --- the document -------------------------------------------------------------------

// The top-level record: object form with "schema", "signals" and "samples"
// required, or an array of all eight fields.
class DocumentReader final : public base::json::ValueReader {
public:
    DocumentReader(WaveformRecording* out, DenseLevelBudget* budget, SampleRowSink* rows)
        : out_(out), budget_(budget), rows_(rows) {}

    base::json::Step feed(const base::json::Event& event, std::string& error) override {
        if (child_) {
            const base::json::Step step = child_->feed(event, error);
            if (step != base::json::Step::Done) return step;
            child_.reset();
            ++position_;
            return base::json::Step::More;
        }
        if (state_ == State::Start) {
            if (event.kind == base::json::EventKind::BeginObject) state_ = State::Object;
            else if (event.kind == base::json::EventKind::BeginArray) state_ = State::Array;
            else {
                error = base::json::invalid_type(event, "struct WaveformRecording");
                return base::json::Step::Failed;
            }
            return base::json::Step::More;
        }
        if (state_ == State::Object) {
            if (event.kind == base::json::EventKind::EndObject) {
                for (const std::size_t i : {std::size_t{0}, std::size_t{6}, std::size_t{7}}) {
                    if (!given_[i]) {
                        error = "missing field `" + std::string(kKeys[i]) + "`";
                        return base::json::Step::Failed;
                    }
                }
                return base::json::Step::Done;
            }
            for (std::size_t i = 0; i < kKeys.size(); ++i) {
                if (event.text != kKeys[i]) continue;
                if (given_[i]) {
                    error = "duplicate field `" + std::string(kKeys[i]) + "`";
                    return base::json::Step::Failed;
                }
                given_[i] = true;
                child_ = field_reader(i);
                return base::json::Step::More;
            }
            child_ = std::make_unique<base::json::SkipValue>(base::json::SkipValue::Budget::Outside);
            return base::json::Step::More;
        }
        if (event.kind == base::json::EventKind::EndArray) {
            if (position_ < kKeys.size()) {
                error = "invalid length " + std::to_string(position_) +
                        ", expected struct WaveformRecording with 8 elements";
                return base::json::Step::Failed;
            }
            return base::json::Step::Done;
        }
        if (position_ >= kKeys.size()) {
            error = "trailing characters";
            return base::json::Step::Failed;
        }
        given_[position_] = true;
        child_ = field_reader(position_);
        const base::json::Step step = child_->feed(event, error);
        if (step != base::json::Step::Done) return step;
        child_.reset();
        ++position_;
        return base::json::Step::More;
    }

private:
    static constexpr std::array<std::string_view, 8> kKeys = {
        "schema", "version", "source", "device", "segments", "markers_us", "signals", "samples"};
    enum class State { Start, Object, Array };

    std::unique_ptr<base::json::ValueReader> field_reader(std::size_t field) {
        switch (field) {
            case 0: return base::json::read_text(&out_->schema);
            case 1: return base::json::read_u32(&out_->version);
            case 2: return base::json::read_text(&out_->source);
            case 3: return model::make_recording_device_reader(&out_->device);
            case 4: return read_segment_list(&out_->segments);
            case 5: return read_u64_list(&out_->markers_us);
            case 6: return read_signal_list(&out_->signals);
            default: {
                // Rows are built at once only when nothing read later can change where they go.
                SampleRowSink* rows = rows_ && given_[3] && given_[6] && rows_->begin(*out_) ? rows_ : nullptr;
                return std::make_unique<SampleListReader>(&out_->samples, out_->signals, given_[6], budget_, rows);
            }
        }
    }

    WaveformRecording* out_;
    DenseLevelBudget* budget_;
    SampleRowSink* rows_;
    State state_ = State::Start;
    std::array<bool, 8> given_{};
    std::size_t position_ = 0;
    std::unique_ptr<base::json::ValueReader> child_;
};

}  // namespace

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
            return event.unsigned_number == 0 ? 0 : event.unsigned_number == 1 ? 1 : 3;
        case base::json::EventKind::String: return logic_state_of_text(event.text);
        default: return 3;  // null, negative and fractional numbers, composites
    }
}

Result<WaveformRecording, std::string> read_recording_document(const base::json::ByteChunkSource& source,
                                                                DenseLevelBudget* budget, SampleRowSink* rows) {
    WaveformRecording recording;
    DocumentReader reader(&recording, budget, rows);
    const base::json::ByteChunkSource counted = [&](std::span<char> out) {
        auto got = source(out);
        if (got && budget) budget->count_text(*got);
        return got;
    };
    if (auto r = base::json::read_json_stream(counted, reader); !r) return err(r.error());
    return recording;
}

Result<WaveformRecording, std::string> read_recording_document_text(std::string_view text) {
    WaveformRecording recording;
    DocumentReader reader(&recording, nullptr, nullptr);
    if (auto r = base::json::read_json_text(text, reader); !r) return err(r.error());
    return recording;
}

}  // namespace qv::formats::qm