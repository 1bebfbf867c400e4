#include "convert/native_conversion_reader.h"

#include "base/gzip_member.h"
#include "base/json/json_event_copy.h"
#include "base/json/json_events.h"
#include "convert/conversion_rules.h"
#include "convert/exact_time_spool.h"
#include "convert/native_sample_text.h"
#include "convert/sample_spool.h"
#include "formats/load_limits.h"
#include "formats/qm/block_member_text.h"
#include "formats/qm/read_ahead_source.h"
#include "formats/qm/recording_document.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace qv::convert {
namespace {

using base::json::Event;
using base::json::EventKind;
using base::json::Step;
using base::json::ValueReader;

constexpr std::string_view kSchema = "quellmar.waveform_recording.v1";
constexpr u128 kFsPerMillisecond = 1'000'000'000'000;
// A state of a sample not (yet) given, and one whose text is no state; its text is kept aside.
constexpr char kNoState = '\0';
constexpr char kUnreadableState = '?';

// Top-level members a native output carries as they were read. The samples and the converter's
// own members are written anew; a member the recording format does not define is skipped unread.
bool is_carried_member(std::string_view key) {
    static constexpr std::array<std::string_view, 7> kCarried = {"device", "markers_us", "schema", "segments",
                                                                 "signals", "source", "version"};
    return std::find(kCarried.begin(), kCarried.end(), key) != kCarried.end();
}

// A scalar as the recording's state and time texts read it: a text unchanged, a number as it
// was written, anything else by its JSON text.
std::string scalar_text(const Event& event) {
    switch (event.kind) {
        case EventKind::Null: return "null";
        case EventKind::Boolean: return event.boolean ? "true" : "false";
        case EventKind::Integer: return std::to_string(event.integer);
        case EventKind::Unsigned: return std::to_string(event.unsigned_number);
        default: return std::string(event.text);
    }
}

bool is_number(const Event& event) {
    return event.kind == EventKind::Integer || event.kind == EventKind::Unsigned || event.kind == EventKind::Float;
}

// Feeds one value to two readers at once (say its copy and its meaning).
class Tee final : public ValueReader {
public:
    Tee(std::unique_ptr<ValueReader> first, std::unique_ptr<ValueReader> second)
        : first_(std::move(first)), second_(std::move(second)) {}
    Step feed(const Event& event, std::string& error) override {
        if (first_->feed(event, error) == Step::Failed) return Step::Failed;
        return second_->feed(event, error);
    }

private:
    std::unique_ptr<ValueReader> first_;
    std::unique_ptr<ValueReader> second_;
};

// Walks one value of any shape and hands its direct members (of an object) or elements (of an
// array) to `child`, which returns the reader of that member, or none to skip it (or when it
// took a scalar member itself from its one event).
class Members final : public ValueReader {
public:
    // `key` is none for an element of an array.
    using Child = std::function<std::unique_ptr<ValueReader>(const std::string* key, const Event& first)>;
    // `opened` learns the kind of the value's first event.
    Members(std::function<bool(const Event&, std::string&)> opened, Child child)
        : opened_(std::move(opened)), child_of_(std::move(child)) {}

    Step feed(const Event& event, std::string& error) override {
        if (child_) {
            const Step step = child_->feed(event, error);
            if (step == Step::Done) child_.reset();
            return step == Step::Failed ? Step::Failed : Step::More;
        }
        if (!started_) {
            started_ = true;
            if (!opened_(event, error)) return Step::Failed;
            if (!base::json::begins_composite(event)) return Step::Done;
            object_ = event.kind == EventKind::BeginObject;
            return Step::More;
        }
        if (event.kind == EventKind::EndObject || event.kind == EventKind::EndArray) return Step::Done;
        if (object_ && event.kind == EventKind::Key) {
            key_.assign(event.text);
            return Step::More;
        }
        child_ = child_of_(object_ ? &key_ : nullptr, event);
        // A scalar the callback took itself, or declined, is done with its one event.
        if (!child_ && !base::json::begins_composite(event)) return Step::More;
        if (!child_) child_ = std::make_unique<base::json::SkipValue>(base::json::SkipValue::Budget::Outside);
        const Step step = child_->feed(event, error);
        if (step == Step::Done) child_.reset();
        return step == Step::Failed ? Step::Failed : Step::More;
    }

private:
    std::function<bool(const Event&, std::string&)> opened_;
    Child child_of_;
    std::unique_ptr<ValueReader> child_;
    std::string key_;
    bool started_ = false;
    bool object_ = false;
};

// Feeds a value to `inner`, then calls `then` once it is done; false from it fails the read.
class Then final : public ValueReader {
public:
    // `then` is given the value's last event.
    Then(std::unique_ptr<ValueReader> inner, std::function<bool(const Event&, std::string&)> then)
        : inner_(std::move(inner)), then_(std::move(then)) {}
    Step feed(const Event& event, std::string& error) override {
        const Step step = inner_->feed(event, error);
        if (step != Step::Done) return step;
        return then_(event, error) ? Step::Done : Step::Failed;
    }

private:
    std::unique_ptr<ValueReader> inner_;
    std::function<bool(const Event&, std::string&)> then_;
};

// Reads each member or element of a value with `child`, whatever the value opens with.
std::unique_ptr<ValueReader> each_member(Members::Child child) {
    return std::make_unique<Members>([](const Event&, std::string&) { return true; }, std::move(child));
}

// Reads each element of a list with `element`, noting in `is_array` whether it came as an array;
// the members of an object in its place are skipped.
std::unique_ptr<ValueReader> elements_of(bool& is_array, std::function<std::unique_ptr<ValueReader>(const Event& first)> element) {
    return std::make_unique<Members>(
        [&is_array](const Event& e, std::string&) {
            is_array = e.kind == EventKind::BeginArray;
            return true;
        },
        [element = std::move(element)](const std::string* key, const Event& first) -> std::unique_ptr<ValueReader> {
            if (key) return nullptr;
            return element(first);
        });
}

// Takes a scalar value through `take`; a composite one is skipped and taken as `composite`.
std::unique_ptr<ValueReader> scalar(std::function<void(const Event&)> take, std::function<void()> composite = {}) {
    return std::make_unique<Members>(
        [take = std::move(take), composite = std::move(composite)](const Event& event, std::string&) {
            if (!base::json::begins_composite(event)) take(event);
            else if (composite) composite();
            return true;
        },
        [](const std::string*, const Event&) { return nullptr; });
}

struct SignalDraft {
    bool object = false;
    std::optional<std::string> key;
    std::optional<std::string> label;
};

// A state as a sample holds it before the signals are known: its key's id and its code.
using KeyedState = std::uint32_t;
constexpr unsigned kCodeBits = 3;
constexpr char kCodes[] = {kNoState, '0', '1', 'x', 'z', kUnreadableState};

KeyedState keyed_state(std::uint32_t key_id, char state) {
    const auto code = static_cast<std::uint32_t>(std::find(std::begin(kCodes), std::end(kCodes), state) - std::begin(kCodes));
    return key_id << kCodeBits | code;
}

// A sample as read, before the signals and the exact times are known for sure.
struct PendingSample {
    bool object = false;
    std::optional<std::string> time_text;  // "time_ms" when it is a number, as written
    std::string states;                    // by signal, when the signals came first
    std::vector<KeyedState> by_key;        // by key, when they come after
    std::vector<std::pair<std::uint32_t, std::string>> unreadable;  // signal (or key id), the state's text
    NativeSampleMembers carried;
};

// A recording is read whole before it is converted, so what it holds is bounded by its text: the
// bytes held (each sample's record and states, each exact time) by what the text read so far
// carries, and the text by what it has given to hold. A sample spends at least some 30 bytes of
// text on a record of some 200, so a recording this program wrote fits at any length, while a
// small file that inflates to empty samples or to white space is stopped as it arrives rather
// than after it has taken the memory.
constexpr const char* kBudgetText = "QM exceeds the sample/state conversion budget";
formats::RecordingLoadLimits held_bytes_limits() {
    formats::RecordingLoadLimits limits;
    limits.dense_levels_base = std::uint64_t{16} << 20;
    limits.dense_levels_per_text_byte = 8;
    return limits;
}

// A reader that refuses the value it is handed.
class Refusal final : public ValueReader {
public:
    Refusal(ConversionError refusal, std::optional<ConversionError>& slot) : refusal_(std::move(refusal)), slot_(slot) {}
    Step feed(const Event&, std::string& error) override {
        error = refusal_.text();
        slot_ = std::move(refusal_);
        return Step::Failed;
    }

private:
    ConversionError refusal_;
    std::optional<ConversionError>& slot_;
};

// Copies a composite value, then hands its text on.
class CopyThen final : public ValueReader {
public:
    explicit CopyThen(std::function<void(std::string)> then) : copy_(text_), then_(std::move(then)) {}
    Step feed(const Event& event, std::string& error) override {
        const Step step = copy_.feed(event, error);
        if (step == Step::Done) then_(std::move(text_));
        return step;
    }

private:
    std::string text_;
    base::json::CompactCopy copy_;
    std::function<void(std::string)> then_;
};

// How a document is read: whole (every sample held until finish()), as a stream in two passes
// (a scout that keeps the head and the exact times and only counts the samples, then an emitter
// that hands each sample on as it ends), or as a stream in one pass that keeps the samples aside
// in scratch bytes without their own members (a spooler), to be handed on after it.
enum class ReadMode : std::uint8_t { Whole, Scout, Emit, Spool };

// A sample the whole read refuses: its index and the refusal.
using IndexedRefusal = std::pair<std::uint64_t, ConversionError>;

// The head's checks passed: the signals' labels and keys.
struct CheckedHead {
    std::vector<std::string> labels;
    std::vector<std::string> keys;
};

// What the scout learnt, for the emitter.
struct ScoutFindings {
    std::uint64_t samples = 0;
    bool exact_given = false;
    std::optional<IndexedRefusal> bad_exact;  // the first exact time that is none
    VcdUnitFinder time_ms_unit;
    VcdUnitFinder exact_unit;
};

// The document, read as its events arrive. What the counts refuse is refused as it arrives; what
// needs the whole document (the signals may follow the samples) is decided by finish().
class RecordingStream final : public ValueReader, public base::json::RawElementTaker {
public:
    RecordingStream() = default;
    // A scout keeps its exact times in `spool`.
    explicit RecordingStream(ExactTimeSpool& spool) : mode_(ReadMode::Scout), spool_(&spool) {}
    // A spooler keeps its exact times in `spool` and its samples in `samples`.
    RecordingStream(ExactTimeSpool& spool, SampleSpool& samples) : mode_(ReadMode::Spool), spool_(&spool), samples_(&samples) {}
    // An emitter hands its samples to `feeder`, their exact times (when the scout found them)
    // from `spool`.
    RecordingStream(const ScoutFindings& found, ExactTimeSpool& spool, ChunkFeeder& feeder)
        : mode_(ReadMode::Emit), spool_(&spool), feeder_(&feeder), found_(&found) {}

    Step feed(const Event& event, std::string& error) override {
        if (!started_) {
            started_ = true;
            object_ = event.kind == EventKind::BeginObject;
            if (object_) return Step::More;
            child_ = std::make_unique<base::json::SkipValue>();
        }
        if (child_) {
            const Step step = child_->feed(event, error);
            if (step == Step::Failed) return Step::Failed;
            if (step == Step::Done) {
                child_.reset();
                if (!object_) return Step::Done;
            }
            return Step::More;
        }
        if (event.kind == EventKind::EndObject) return Step::Done;
        const std::string key(event.text);
        if (!seen_.insert(key).second) {
            refusal_ = ConversionError("Invalid QM JSON").with_cause("duplicate key \"" + key + "\"");
            error = refusal_->text();
            return Step::Failed;
        }
        child_ = member_reader(key);
        if (key == "samples" && (mode_ == ReadMode::Scout || mode_ == ReadMode::Spool) && !(seen_.count("schema") && seen_.count("version") && seen_.count("signals"))) {
            // The head follows the samples: only a whole read can place them.
            unordered_ = true;
            error = "head after samples";
            return Step::Failed;
        }
        if (mode_ != ReadMode::Emit && is_carried_member(key)) {
            std::string& text = carried_.members.emplace_back(key, std::string()).second;
            std::unique_ptr<ValueReader> copy = std::make_unique<base::json::CompactCopy>(text);
            child_ = child_ ? std::make_unique<Tee>(std::move(copy), std::move(child_)) : std::move(copy);
        }
        if (!child_) child_ = std::make_unique<base::json::SkipValue>(base::json::SkipValue::Budget::Outside);
        return Step::More;
    }

    // The refusal that stopped the read, when it was one of the reader's own.
    const std::optional<ConversionError>& refusal() const { return refusal_; }
    // A scout stopped at samples that come before the head.
    bool unordered() const { return unordered_; }
    // An emitter's refusal of a sample (which stops it), else of the sink (which does not).
    const std::optional<ConversionError>& sample_refusal() const { return sample_refusal_; }
    const std::optional<ConversionError>& sink_refusal() const { return sink_refusal_; }
    ScoutFindings& findings() { return findings_; }
    void refuse_sink(ConversionError refusal) { sink_refusal_ = std::move(refusal); }

    // Counts `bytes` more of the document's text; false when the text outgrows what it has given
    // to hold.
    bool count_text(std::uint64_t bytes) {
        if (mode_ != ReadMode::Whole) return true;  // nothing is held that grows with the text
        text_bytes_ += bytes;
        held_.count_text(bytes);
        return text_bytes_ <= limits_.decompressed_allowance(held_.taken());
    }

    // The checks before the samples', in the order the read job gives them.
    Converted<CheckedHead> check_head(std::uint64_t samples, bool exact_given, bool exact_array, std::uint64_t exact_count) {
        if (!object_ || !schema_ || *schema_ != kSchema) return fail("Unsupported QM schema");
        if (version_ && *version_ != 1 && *version_ != 2) return fail("Unsupported QM version");
        if (!signals_array_) return fail("QM signals must be an array");
        if (signals_.empty()) return fail("Invalid QM signal count");
        std::vector<std::string> labels;
        for (auto& signal : signals_) {
            if (!signal.object || !signal.label) return fail("Missing QM signal label");
            labels.push_back(std::move(*signal.label));
        }
        std::vector<std::string> keys;
        std::unordered_set<std::string> unique;
        for (auto& signal : signals_) {
            if (!signal.key) return fail("Missing QM signal key");
            keys.push_back(std::move(*signal.key));
            if (!unique.insert(keys.back()).second) return fail("Duplicate QM signal keys");
        }
        if (!samples_array_) return fail("QM samples must be an array");
        if (exact_given && (!exact_array || exact_count != samples)) return fail("Invalid QM exact timestamp extension");
        return CheckedHead{std::move(labels), std::move(keys)};
    }

    // The head of a scout's document as the emitter's header gives it; its unit from the scout.
    Converted<ConversionHeader> header() {
        findings_.exact_given = exact_given_;
        const ScoutFindings& found = findings_;
        auto head = check_head(found.samples, found.exact_given, exact_array_, exact_count_);
        if (!head) return base::err(std::move(head.error()));
        ConversionHeader header;
        header.signals = std::move(head->labels);
        carried_.signal_keys = std::move(head->keys);
        std::sort(carried_.members.begin(), carried_.members.end());
        header.source_document = std::move(carried_);
        header.vcd_unit_fs = (found.exact_given ? found.exact_unit : found.time_ms_unit).unit_fs();
        return header;
    }

    // The checks in the order the read job gives them, then the samples through the budget.
    Converted<ConvertedWaveform> finish() {
        const std::size_t n = pending_.size();
        auto head = check_head(n, exact_given_, exact_array_, exact_.size());
        if (!head) return base::err(std::move(head.error()));
        std::vector<std::string>& labels = head->labels;
        std::vector<std::string>& keys = head->keys;
        if (!dense_) {
            if (!held_.take(static_cast<std::uint64_t>(n) * keys.size())) return fail(kBudgetText);
            place_by_signal(keys);
        }

        ConvertedWaveform waveform;
        waveform.signals = std::move(labels);
        for (std::size_t i = 0; i < n; ++i) {
            PendingSample& sample = pending_[i];
            auto time = sample_time(sample, i);
            if (!time) return base::err(std::move(time.error()));
            for (std::size_t k = 0; k < keys.size(); ++k) {
                if (sample.states[k] == kNoState) return fail("Missing QM state for " + keys[k] + "; missing is not Z");
                if (sample.states[k] != kUnreadableState) continue;
                for (const auto& [at, text] : sample.unreadable)
                    if (at == k) return base::err(std::move(parse_digital_state(text).error()));
            }
            waveform.samples.push_back({*time, std::move(sample.states)});
            carried_.samples.push_back(std::move(sample.carried));
            sample = PendingSample{};
        }
        carried_.signal_keys = std::move(keys);
        std::sort(carried_.members.begin(), carried_.members.end());
        waveform.source_document = std::move(carried_);
        return waveform;
    }

private:
    std::unique_ptr<ValueReader> member_reader(const std::string& key) {
        if (key == "schema")
            return scalar([this](const Event& e) { schema_ = e.kind == EventKind::String ? std::string(e.text) : std::string(); },
                          [this] { schema_ = std::string(); });
        if (key == "version")
            return scalar([this](const Event& e) {
                if (e.kind == EventKind::Unsigned) version_ = e.unsigned_number;
            });
        if (key == "signals") return signal_list();
        if (key == "samples") return mode_ == ReadMode::Whole ? sample_list() : streamed_sample_list();
        if (key == "converter_timestamps_fs") return mode_ == ReadMode::Emit ? spooled_exact_list() : exact_list();
        return nullptr;
    }

    // --- signals: counted as they arrive; each keeps only its key and label ---------------

    std::unique_ptr<ValueReader> signal_list() {
        return elements_of(signals_array_, [this](const Event& first) -> std::unique_ptr<ValueReader> {
            if (signals_.size() == kMaxSignals) return std::make_unique<Refusal>(ConversionError("Invalid QM signal count"), refusal_);
            SignalDraft& signal = signals_.emplace_back();
            signal.object = first.kind == EventKind::BeginObject;
            return each_member(
                [&signal](const std::string* member, const Event& value) -> std::unique_ptr<ValueReader> {
                    if (!member || (*member != "key" && *member != "label")) return nullptr;
                    auto& slot = *member == "key" ? signal.key : signal.label;
                    if (value.kind == EventKind::String) slot = std::string(value.text);
                    else slot.reset();
                    return nullptr;
                });
        });
    }

    // --- samples: counted against the budget as they arrive -------------------------------

    // With the signals read before the samples, a state goes straight to its signal's column.
    void index_signals_by_key() {
        for (std::uint32_t i = 0; i < signals_.size(); ++i)
            if (signals_[i].key) signal_of_key_.emplace(*signals_[i].key, i);
    }

    std::unique_ptr<ValueReader> sample_list() {
        // The states go straight to their signals when the signals were read before.
        dense_ = signals_array_ && !signals_.empty();
        if (dense_) index_signals_by_key();
        return elements_of(samples_array_, [this](const Event& first) -> std::unique_ptr<ValueReader> {
            if (!held_.take(sizeof(PendingSample) + (dense_ ? signals_.size() : 0))) return std::make_unique<Refusal>(ConversionError(kBudgetText), refusal_);
            PendingSample& sample = pending_.emplace_back();
            sample.object = first.kind == EventKind::BeginObject;
            if (dense_) sample.states.assign(signals_.size(), kNoState);
            return each_member([this, &sample](const std::string* member, const Event& value) { return sample_member(sample, member, value); });
        });
    }

    // Each sample is read into one draft and handed on as it ends: a scout counts it and learns
    // its time's unit, an emitter checks it as finish() does and gives it to the feeder.
    std::unique_ptr<ValueReader> streamed_sample_list() {
        dense_ = signals_array_ && !signals_.empty();
        if (dense_ && keeps_states()) index_signals_by_key();
        // The samples after the first in a plain form are read from the text itself, when every
        // signal has its own key (else the head is refused before any sample is handed on).
        std::vector<std::string> keys;
        for (const auto& signal : signals_)
            if (signal.key) keys.push_back(*signal.key);
        if (dense_ && keys.size() == signals_.size() && std::unordered_set<std::string>(keys.begin(), keys.end()).size() == keys.size())
            raw_.emplace(keys);
        return elements_of(samples_array_, [this](const Event& first) -> std::unique_ptr<ValueReader> {
            if (sample_refusal_) return std::make_unique<Refusal>(*sample_refusal_, refusal_);
            draft_.object = first.kind == EventKind::BeginObject;
            draft_.time_text.reset();
            draft_.unreadable.clear();
            draft_.carried = {};
            if (keeps_states()) draft_.states.assign(signals_.size(), kNoState);
            auto members = each_member([this](const std::string* member, const Event& value) { return sample_member(draft_, member, value); });
            return std::make_unique<Then>(std::move(members), [this](const Event& last, std::string& error) {
                if (raw_) last.raw_elements = this;
                if (mode_ == ReadMode::Spool) return spool_sample();
                return mode_ == ReadMode::Scout ? scout_sample() : emit_sample(error);
            });
        });
    }

    bool keeps_states() const { return mode_ == ReadMode::Emit || mode_ == ReadMode::Spool; }

    // A spooler's sample: counted as the scout counts it, the first refusal of its time and of
    // its states noted as emit_sample() would meet them, and kept aside until its states are
    // refused (nothing after that is handed on whichever times hold).
    bool spool_sample() {
        const std::uint64_t i = findings_.samples++;
        // Exact times read before the samples are the ones that hold: the sample's own is not used.
        std::optional<u128> time;
        if (!exact_given_) {
            if (auto own = own_time(draft_)) {
                time = *own;
                findings_.time_ms_unit.include(*own);
            } else if (!first_time_refusal_) {
                first_time_refusal_.emplace(i, std::move(own.error()));
            }
        }
        if (first_state_refusal_) return true;
        for (std::size_t k = 0; k < draft_.states.size() && !first_state_refusal_; ++k) {
            if (draft_.states[k] == kNoState)
                first_state_refusal_.emplace(i, ConversionError("Missing QM state for " + *signals_[k].key + "; missing is not Z"));
            else if (draft_.states[k] == kUnreadableState)
                for (const auto& [at, text] : draft_.unreadable)
                    if (at == k && !first_state_refusal_) first_state_refusal_.emplace(i, parse_digital_state(text).error());
        }
        if (!first_state_refusal_) keep_aside(time);
        return true;
    }

    void keep_aside(std::optional<u128> time) {
        if (auto kept = samples_->add(time, draft_.states); !kept && !spool_refusal_) spool_refusal_ = std::move(kept.error());
    }

    bool scout_sample() {
        ++findings_.samples;
        if (draft_.object && draft_.time_text && !exact_given_)
            if (auto time = parse_decimal_timestamp_fs(*draft_.time_text, kFsPerMillisecond)) findings_.time_ms_unit.include(*time);
        return true;
    }

    // False stops the read at a sample finish() would refuse; a refusal of the sink only stops
    // the handing on, so that a later sample's refusal still wins as it does in a whole read.
    bool emit_sample(std::string& error) {
        const std::uint64_t i = emitted_++;
        auto refuse = [&](ConversionError refusal) {
            error = refusal.text();
            sample_refusal_ = std::move(refusal);
            return false;
        };
        Converted<u128> time = found_->exact_given ? next_exact(i) : sample_time(draft_, 0);
        if (!time) return refuse(std::move(time.error()));
        for (std::size_t k = 0; k < draft_.states.size(); ++k) {
            if (draft_.states[k] == kNoState)
                return refuse(ConversionError("Missing QM state for " + *signals_[k].key + "; missing is not Z"));
            if (draft_.states[k] != kUnreadableState) continue;
            for (const auto& [at, text] : draft_.unreadable)
                if (at == k) return refuse(std::move(parse_digital_state(text).error()));
        }
        hand_on(*time);
        return true;
    }

    void hand_on(u128 time) {
        if (sink_refusal_) return;
        auto added = feeder_->add(time, std::move(draft_.states), std::move(draft_.carried));
        if (!added) sink_refusal_ = std::move(added.error());
    }

public:
    // Samples in a plain form, straight from the text; one the event reader could refuse (a
    // missing state, a time that is none) is left to it, to refuse in its words.
    std::size_t take_raw_elements(std::string_view ahead) override {
        std::size_t taken = 0;
        for (;;) {
            std::size_t at = taken;
            while (at < ahead.size() && (ahead[at] == ' ' || ahead[at] == '\n' || ahead[at] == '\r' || ahead[at] == '\t')) ++at;
            if (at == ahead.size() || ahead[at] != ',' || sample_refusal_) return taken;
            NativeSampleText text;
            const bool emit = mode_ == ReadMode::Emit;
            if (keeps_states()) draft_.states.assign(signals_.size(), kNoState);
            const auto length = raw_->read(ahead.substr(at + 1), text, keeps_states() ? &draft_.states : nullptr);
            if (!length) return taken;
            if (mode_ == ReadMode::Spool) {
                // A sample the event reader would refuse is left to it, to note in its words.
                if (draft_.states.find(kNoState) != std::string::npos) return taken;
                std::optional<u128> time;
                if (!exact_given_) {
                    const auto own = parse_decimal_timestamp_fs(text.time_ms, kFsPerMillisecond);
                    if (!own) return taken;
                    time = *own;
                    findings_.time_ms_unit.include(*own);
                }
                ++findings_.samples;
                if (!first_state_refusal_) keep_aside(time);
            } else if (!emit) {
                ++findings_.samples;
                if (exact_given_) {
                    // The exact times, already read, give the unit: the sample times' is not used.
                } else if (auto time = parse_decimal_timestamp_fs(text.time_ms, kFsPerMillisecond)) {
                    findings_.time_ms_unit.include(*time);
                }
            } else {
                if (draft_.states.find(kNoState) != std::string::npos) return taken;
                u128 time = 0;
                if (found_->exact_given) {
                    if (found_->bad_exact && found_->bad_exact->first == emitted_) return taken;
                    auto next = spool_->next();
                    if (!next) {
                        sample_refusal_ = std::move(next.error());
                        return taken;
                    }
                    time = *next;
                } else {
                    auto parsed = parse_decimal_timestamp_fs(text.time_ms, kFsPerMillisecond);
                    if (!parsed) return taken;
                    time = *parsed;
                }
                ++emitted_;
                draft_.carried.index.reset();
                draft_.carried.drives.reset();
                if (!text.index.empty()) draft_.carried.index.emplace(text.index);
                if (!text.drives.empty()) draft_.carried.drives.emplace(text.drives);
                hand_on(time);
            }
            taken = at + 1 + *length;
        }
    }

private:
    // Exact times after the first, each a plain decimal text, straight from the text: a scout
    // spools them; an emitter, whose scout spooled them already, only passes over them.
    std::size_t take_raw_exact(std::string_view ahead) {
        std::size_t taken = 0;
        for (;;) {
            std::size_t at = taken;
            while (at < ahead.size() && (ahead[at] == ' ' || ahead[at] == '\n' || ahead[at] == '\r' || ahead[at] == '\t')) ++at;
            if (at + 2 >= ahead.size() || ahead[at] != ',' || ahead[at + 1] != '"') return taken;
            std::size_t end = at + 2;
            while (end < ahead.size() && ahead[end] >= '0' && ahead[end] <= '9') ++end;
            if (end == at + 2 || end >= ahead.size() || ahead[end] != '"') return taken;
            if (mode_ != ReadMode::Emit) {
                auto parsed = parse_u128(ahead.substr(at + 2, end - at - 2));
                if (!parsed) return taken;
                ++exact_count_;
                findings_.exact_unit.include(*parsed);
                if (auto kept = spool_->add(*parsed); !kept && !spool_refusal_) spool_refusal_ = std::move(kept.error());
            }
            taken = end + 1;
        }
    }

    struct ExactTaker final : base::json::RawElementTaker {
        explicit ExactTaker(RecordingStream* owner) : stream(owner) {}
        RecordingStream* stream;
        std::size_t take_raw_elements(std::string_view ahead) override { return stream->take_raw_exact(ahead); }
    };

    // The exact times as an emitter meets them: passed over, from the text where it can.
    std::unique_ptr<ValueReader> spooled_exact_list() {
        return each_member([this](const std::string* key, const Event& value) -> std::unique_ptr<ValueReader> {
            if (!key && !base::json::begins_composite(value)) value.raw_elements = &exact_taker_;
            return nullptr;
        });
    }

    Converted<u128> next_exact(std::uint64_t i) {
        if (found_->bad_exact && found_->bad_exact->first == i) return base::err(found_->bad_exact->second);
        return spool_->next();
    }

    std::unique_ptr<ValueReader> sample_member(PendingSample& sample, const std::string* member, const Event& value) {
        if (!member) return nullptr;
        if (*member == "time_ms") {
            if (is_number(value)) sample.time_text = scalar_text(value);
            else sample.time_text.reset();
            return nullptr;
        }
        if (mode_ == ReadMode::Scout) return nullptr;  // the scout wants the time only
        // A spooler's sink writes no native recording: the sample's own members are not kept.
        if (*member == "index") return mode_ == ReadMode::Spool ? nullptr : copy_into(sample.carried.index);
        if (*member == "drives") return mode_ == ReadMode::Spool ? nullptr : copy_into(sample.carried.drives);
        if (*member != "values") return nullptr;
        // A repeated "values" replaces the one before.
        if (dense_) std::fill(sample.states.begin(), sample.states.end(), kNoState);
        sample.by_key.clear();
        sample.unreadable.clear();
        return each_member([this, &sample](const std::string* key, const Event& first) { return state_reader(sample, key, first); });
    }

    static std::unique_ptr<ValueReader> copy_into(std::optional<std::string>& slot) {
        slot.emplace();
        return std::make_unique<base::json::CompactCopy>(*slot);
    }

    // One entry of "values": to its signal when the signals are known (an entry no signal
    // carries is skipped unread), else under its key's id until they are.
    std::unique_ptr<ValueReader> state_reader(PendingSample& sample, const std::string* key, const Event& first) {
        if (!key) return nullptr;
        std::uint32_t at = 0;
        if (dense_) {
            const auto found = signal_of_key_.find(*key);
            if (found == signal_of_key_.end()) return nullptr;
            at = found->second;
        } else {
            if (mode_ == ReadMode::Whole && !held_.take(sizeof(KeyedState)))
                return std::make_unique<Refusal>(ConversionError(kBudgetText), refusal_);
            at = key_ids_.try_emplace(*key, static_cast<std::uint32_t>(key_ids_.size())).first->second;
        }
        auto store = [this, &sample, at](std::string text) {
            auto state = parse_digital_state(text);
            const char code = state ? *state : kUnreadableState;
            if (!state) sample.unreadable.emplace_back(at, std::move(text));
            if (dense_) sample.states[at] = code;
            else sample.by_key.push_back(keyed_state(at, code));
        };
        if (base::json::begins_composite(first)) return std::make_unique<CopyThen>(std::move(store));
        store(scalar_text(first));
        return nullptr;
    }

    // States read before the signals, placed by signal now that the keys are known; the last of
    // a repeated key wins, as in the signals-first order.
    void place_by_signal(const std::vector<std::string>& keys) {
        std::vector<std::int64_t> signal_of_id(key_ids_.size(), -1);
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (const auto found = key_ids_.find(keys[k]); found != key_ids_.end())
                signal_of_id[found->second] = static_cast<std::int64_t>(k);
        key_ids_ = {};
        for (PendingSample& sample : pending_) {
            sample.states.assign(keys.size(), kNoState);
            for (const KeyedState keyed : sample.by_key) {
                const std::int64_t at = signal_of_id[keyed >> kCodeBits];
                if (at >= 0) sample.states[static_cast<std::size_t>(at)] = kCodes[keyed & ((1U << kCodeBits) - 1)];
            }
            sample.by_key = {};
            std::vector<std::pair<std::uint32_t, std::string>> unreadable;
            for (auto& [id, text] : sample.unreadable)
                if (signal_of_id[id] >= 0) unreadable.emplace_back(static_cast<std::uint32_t>(signal_of_id[id]), std::move(text));
            sample.unreadable = std::move(unreadable);
        }
    }

    // --- exact timestamps -------------------------------------------------------------------

    std::unique_ptr<ValueReader> exact_list() {
        exact_given_ = true;
        return elements_of(exact_array_, [this](const Event& value) -> std::unique_ptr<ValueReader> {
            if (mode_ != ReadMode::Whole) {
                if (!base::json::begins_composite(value)) value.raw_elements = &exact_taker_;
                return scout_exact(value);
            }
            if (!held_.take(sizeof(std::optional<std::string>)))
                return std::make_unique<Refusal>(ConversionError(kBudgetText), refusal_);
            auto& slot = exact_.emplace_back();
            if (value.kind == EventKind::String) slot = std::string(value.text);
            return nullptr;
        });
    }

    // One exact time: spooled, or the first that is none kept with its refusal.
    std::unique_ptr<ValueReader> scout_exact(const Event& value) {
        const std::uint64_t i = exact_count_++;
        u128 time = 0;
        std::optional<ConversionError> refusal;
        if (value.kind != EventKind::String) refusal = ConversionError("Exact QM timestamps must be decimal strings");
        else if (auto parsed = parse_u128(value.text)) time = *parsed;
        else refusal = ConversionError(parsed.error());
        if (refusal && !findings_.bad_exact) findings_.bad_exact.emplace(i, std::move(*refusal));
        findings_.exact_unit.include(time);
        if (auto kept = spool_->add(time); !kept && !spool_refusal_) spool_refusal_ = std::move(kept.error());
        // A composite element is skipped by the caller.
        return nullptr;
    }

public:
    const std::optional<ConversionError>& spool_refusal() const { return spool_refusal_; }
    // A spooler's first sample that the whole read refuses, by the times that hold: its exact
    // times when it has them, else the samples' own; a time's refusal comes before the states'
    // of the same sample.
    std::optional<IndexedRefusal> first_sample_refusal() const {
        const std::optional<IndexedRefusal>& time = exact_given_ ? findings_.bad_exact : first_time_refusal_;
        if (time && (!first_state_refusal_ || time->first <= first_state_refusal_->first)) return time;
        return first_state_refusal_;
    }

private:
    Converted<u128> sample_time(const PendingSample& sample, std::size_t i) const {
        if (exact_given_) {
            if (!exact_[i]) return fail("Exact QM timestamps must be decimal strings");
            auto parsed = parse_u128(*exact_[i]);
            if (!parsed) return fail(parsed.error());
            return *parsed;
        }
        return own_time(sample);
    }

    // The sample's time_ms in femtoseconds.
    static Converted<u128> own_time(const PendingSample& sample) {
        if (!sample.object || !sample.time_text) return fail("Missing numeric QM time_ms");
        return parse_decimal_timestamp_fs(*sample.time_text, kFsPerMillisecond);
    }

    bool started_ = false;
    bool object_ = false;
    std::unique_ptr<ValueReader> child_;
    std::unordered_set<std::string> seen_;
    std::optional<ConversionError> refusal_;

    std::optional<std::string> schema_;
    std::optional<std::uint64_t> version_;
    bool signals_array_ = false;
    std::vector<SignalDraft> signals_;
    bool samples_array_ = false;
    bool dense_ = false;
    std::unordered_map<std::string, std::uint32_t> signal_of_key_;
    std::unordered_map<std::string, std::uint32_t> key_ids_;
    std::vector<PendingSample> pending_;
    formats::RecordingLoadLimits limits_ = held_bytes_limits();
    formats::DenseLevelBudget held_{limits_};
    std::uint64_t text_bytes_ = 0;
    bool exact_given_ = false;
    bool exact_array_ = false;
    std::vector<std::optional<std::string>> exact_;
    NativeSourceDocument carried_;

    ReadMode mode_ = ReadMode::Whole;
    ExactTimeSpool* spool_ = nullptr;
    ChunkFeeder* feeder_ = nullptr;
    const ScoutFindings* found_ = nullptr;
    ScoutFindings findings_;
    std::uint64_t exact_count_ = 0;
    std::uint64_t emitted_ = 0;
    PendingSample draft_;
    std::optional<NativeSampleReader> raw_;
    SampleSpool* samples_ = nullptr;
    std::optional<IndexedRefusal> first_time_refusal_;
    std::optional<IndexedRefusal> first_state_refusal_;
    ExactTaker exact_taker_{this};
    bool unordered_ = false;
    std::optional<ConversionError> sample_refusal_;
    std::optional<ConversionError> sink_refusal_;
    std::optional<ConversionError> spool_refusal_;
};

// A failed read worded as the whole read words it: the inflater's, the reader's own refusal, or
// the parser's.
ConversionError read_refusal(const RecordingStream& stream, std::optional<ConversionError>& inflate_error,
                             const std::string& parse_error) {
    if (inflate_error) return std::move(*inflate_error);
    if (stream.refusal()) return *stream.refusal();
    return ConversionError("Invalid QM JSON").with_cause(parse_error);
}

bool has_magic(std::string_view bytes) {
    constexpr std::size_t kMagic = sizeof(formats::qm::kRecordingMagic);
    return bytes.size() >= kMagic && std::memcmp(bytes.data(), formats::qm::kRecordingMagic, kMagic) == 0;
}

}  // namespace

Converted<ConvertedWaveform> import_native_for_conversion(std::string_view bytes) {
    RecordingStream stream;
    // A failure of the decompressor, kept apart from the reader's own.
    std::optional<ConversionError> inflate_error;
    Status<std::string> read = base::ok_unit();
    if (!has_magic(bytes)) {
        stream.count_text(bytes.size());  // already whole in memory: only the states are bounded
        read = base::json::read_json_text(bytes, stream);
    } else {
        const std::string_view member = bytes.substr(sizeof(formats::qm::kRecordingMagic));
        std::size_t at = 0;
        base::GzipMemberReader gzip(
            [member, &at](std::span<std::uint8_t> out) -> Result<std::size_t, std::string> {
                const std::size_t n = std::min(out.size(), member.size() - at);
                std::memcpy(out.data(), member.data() + at, n);
                at += n;
                return n;
            },
            std::numeric_limits<std::uint64_t>::max());
        const base::json::ByteChunkSource text = [&](std::span<char> out) -> Result<std::size_t, std::string> {
            auto got = gzip.read(std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
            if (got && stream.count_text(*got)) return *got;
            if (got) {
                inflate_error = ConversionError(kBudgetText);
                return base::err(inflate_error->text());
            }
            inflate_error = ConversionError("Invalid compressed QM recording").with_cause(got.error().message);
            return base::err(inflate_error->text());
        };
        read = base::json::read_json_stream(text, stream);
    }
    if (!read) return base::err(read_refusal(stream, inflate_error, read.error()));
    return stream.finish();
}

namespace {

// Reads the document from a new read of the bytes into `stream`, inflating on a worker a few
// buffers ahead of the parser; a failure is worded as the whole read words it. With `by_blocks`
// a member that lists its blocks is inflated by them on several threads; it is left set only when
// the member did.
Converted<base::Unit> read_document(const OpenNativeBytes& open, RecordingStream& stream, bool& by_blocks) {
    auto read = open();
    if (!read) return base::err(std::move(read.error()));
    constexpr std::size_t kMagic = sizeof(formats::qm::kRecordingMagic);
    std::array<char, kMagic> first{};
    std::size_t held = 0;
    while (held < kMagic) {
        auto got = (*read)(std::span(first).subspan(held));
        if (!got) return base::err(std::move(got.error()));
        if (*got == 0) break;
        held += *got;
    }
    const bool compressed = has_magic(std::string_view(first.data(), held));
    std::size_t given = compressed ? held : 0;  // of the first bytes, those handed on
    std::optional<ConversionError> source_error;
    std::optional<ConversionError> inflate_error;
    const auto raw = [&](std::span<char> out) -> Result<std::size_t, std::string> {
        if (given < held) {
            const std::size_t n = std::min(out.size(), held - given);
            std::memcpy(out.data(), first.data() + given, n);
            given += n;
            return n;
        }
        auto got = (*read)(out);
        if (got) return *got;
        source_error = std::move(got.error());
        return base::err(source_error->text());
    };
    std::unique_ptr<formats::qm::BlockMemberText> gzip;
    if (compressed)
        gzip = std::make_unique<formats::qm::BlockMemberText>(
            [&](std::span<std::uint8_t> out) { return raw(std::span(reinterpret_cast<char*>(out.data()), out.size())); },
            by_blocks);
    formats::qm::ReadAheadSource ahead([&](std::span<char> out) -> Result<std::size_t, std::string> {
        if (!gzip) return raw(out);
        auto got = gzip->read(std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
        if (got) return *got;
        if (source_error) return base::err(source_error->text());
        inflate_error = ConversionError("Invalid compressed QM recording").with_cause(got.error().message);
        return base::err(inflate_error->text());
    });
    const auto parsed = base::json::read_json_stream([&](std::span<char> out) { return ahead.read(out); }, stream);
    by_blocks = gzip && gzip->read_by_blocks();
    if (parsed) return base::ok_unit();
    if (source_error) return base::err(std::move(*source_error));
    // The inflater runs ahead: its failure counts only when the parser reached it.
    if (inflate_error && parsed.error() != inflate_error->text()) inflate_error.reset();
    return base::err(read_refusal(stream, inflate_error, parsed.error()));
}

// The fallback for a head that follows the samples: the whole file read and converted at once.
Converted<base::Unit> read_whole(const OpenNativeBytes& open, ConversionSink& sink) {
    auto read = open();
    if (!read) return base::err(std::move(read.error()));
    std::string bytes;
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        auto got = (*read)(buffer);
        if (!got) return base::err(std::move(got.error()));
        if (*got == 0) break;
        bytes.append(buffer.data(), *got);
    }
    auto waveform = import_native_for_conversion(bytes);
    bytes = {};
    if (!waveform) return base::err(std::move(waveform.error()));
    return stream_waveform(*waveform, sink);
}

// The first pass over a document, a scout's or (with `keep_samples`) a spooler's, with what it
// put aside. A member that lists its blocks is read by them; when that read fails, it is read
// again as one stream, whose read words the refusal (or finds the list was wrong). `by_blocks`
// is left set only when the member was read by its blocks.
struct FirstPass {
    std::unique_ptr<ExactTimeSpool> exact;
    std::unique_ptr<SampleSpool> samples;  // a spooler's only
    std::unique_ptr<RecordingStream> reader;
    Converted<base::Unit> read = base::ok_unit();
};

FirstPass first_pass(const OpenNativeBytes& open, const std::filesystem::path& spool_folder, bool keep_samples, bool& by_blocks) {
    by_blocks = true;
    for (;;) {
        FirstPass pass;
        pass.exact = std::make_unique<ExactTimeSpool>(spool_folder);
        if (keep_samples) {
            pass.samples = std::make_unique<SampleSpool>(spool_folder);
            pass.reader = std::make_unique<RecordingStream>(*pass.exact, *pass.samples);
        } else {
            pass.reader = std::make_unique<RecordingStream>(*pass.exact);
        }
        pass.read = read_document(open, *pass.reader, by_blocks);
        if (pass.read || !by_blocks) return pass;
        by_blocks = false;
    }
}

// One pass that keeps the samples aside and hands them on after it, so the text is parsed once.
Converted<base::Unit> stream_spooled(const OpenNativeBytes& open, ConversionSink& sink, const std::filesystem::path& spool_folder) {
    bool by_blocks = true;
    FirstPass pass = first_pass(open, spool_folder, true, by_blocks);
    if (!pass.read) return pass.reader->unordered() ? read_whole(open, sink) : pass.read;
    if (pass.reader->spool_refusal()) return base::err(*pass.reader->spool_refusal());
    auto header = pass.reader->header();
    if (!header) return base::err(std::move(header.error()));
    // The samples before the first one the whole read refuses are handed on; then its refusal.
    const auto refused = pass.reader->first_sample_refusal();
    const ScoutFindings& found = pass.reader->findings();
    ExactTimeSpool& spool = *pass.exact;
    SampleSpool& samples = *pass.samples;
    if (auto rewound = spool.rewind(); !rewound) return rewound;
    if (auto rewound = samples.rewind(); !rewound) return rewound;

    ChunkFeeder feeder(sink);
    std::optional<ConversionError> sink_refusal;
    if (auto sent = feeder.header(*header); !sent) sink_refusal = std::move(sent.error());
    const std::uint64_t handed = refused ? refused->first : found.samples;
    SpooledSample sample;
    for (std::uint64_t i = 0; i < handed && !sink_refusal; ++i) {
        if (auto next = samples.next(sample); !next) return next;
        u128 time = 0;
        if (found.exact_given) {
            auto exact = spool.next();
            if (!exact) return base::err(std::move(exact.error()));
            time = *exact;
        } else if (sample.time_fs) {
            time = *sample.time_fs;
        } else {
            return base::err(scratch_unreadable());
        }
        if (auto added = feeder.add(time, std::move(sample.states)); !added) sink_refusal = std::move(added.error());
    }
    if (refused) return base::err(refused->second);
    if (sink_refusal) return base::err(std::move(*sink_refusal));
    return feeder.flush();
}

}  // namespace

Converted<base::Unit> stream_native_for_conversion(const OpenNativeBytes& open, ConversionSink& sink,
                                                   const std::filesystem::path& spool_folder, NativeMembers members) {
    // Without the samples' own members and with a scratch folder for them, one pass will do.
    if (members == NativeMembers::Dropped && !spool_folder.empty()) return stream_spooled(open, sink, spool_folder);
    // The scout keeps the head and the exact times; the emitter reads the document again, by its
    // blocks when the scout could.
    bool by_blocks = true;
    FirstPass pass = first_pass(open, spool_folder, false, by_blocks);
    RecordingStream& scout = *pass.reader;
    if (!pass.read) return scout.unordered() ? read_whole(open, sink) : pass.read;
    if (scout.spool_refusal()) return base::err(*scout.spool_refusal());
    auto header = scout.header();
    if (!header) return base::err(std::move(header.error()));
    if (auto rewound = pass.exact->rewind(); !rewound) return rewound;

    ChunkFeeder feeder(sink);
    RecordingStream emitter(scout.findings(), *pass.exact, feeder);
    // A refused header still lets the samples be checked: their refusal is the one a whole read gives.
    if (auto sent = feeder.header(*header); !sent) emitter.refuse_sink(std::move(sent.error()));
    const auto read = read_document(open, emitter, by_blocks);
    if (emitter.sample_refusal()) return base::err(*emitter.sample_refusal());
    if (!read) return read;
    if (emitter.sink_refusal()) return base::err(*emitter.sink_refusal());
    return feeder.flush();
}

}  // namespace qv::convert
