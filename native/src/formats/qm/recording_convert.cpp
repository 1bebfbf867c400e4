/*
 * Turns a decoded recording, whose samples hold one level code per signal, into a loaded waveform
 * whose rows hold one per pin. A layout first settles the device and gives each signal a pin
 * index; every row is then written through those indexes, with 3 for a pin no signal reaches. Rows
 * are built either during reading, by LoadedRowBuilder, which needs a successful begin before take
 * accepts a sample, or at the end by convert_recording from the samples still held. Both kinds
 * must use one layout, because a row's levels mean nothing without its pin order.
 */
#include "formats/qm/recording_convert.h"

#include "base/ascii_text.h"
#include "base/saturating.h"
#include "model/pin_lookup.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <unordered_map>

namespace qv::formats::qm {

namespace {

bool present_non_empty(const std::optional<std::string>& s) { return s && !s->empty(); }

// The signals must not be empty, since the first one names the device; begin and convert_recording
// turn an empty list away before the layout gets here.
model::JtagDevice fallback_device(const std::vector<RecordingSignal>& signals) {
    model::JtagDevice device;
    const RecordingSignal& first = signals.front();
    device.id = first.device_id ? *first.device_id : "recording-device";
    device.name = first.device_name ? *first.device_name : "Loaded waveform";
    device.manufacturer = "Recording";
    device.part_number = "QMWAVE";
    device.ir_length = 0;
    device.pins = recording_pins_from_signals(signals, 0);
    return device;
}

// Resolves entries that were read before the signals were known.
void settle_level_map(SampleLevelMap& map, const std::unordered_map<std::string, std::vector<std::uint32_t>>& index,
                      std::size_t signal_count) {
    // A map that is already dense and has no waiting keys is left as it is, which spares rows read
    // with the signals known a second pass.
    if (map.by_key.empty() && map.by_signal.size() == signal_count) return;
    // A map of another size was not laid out over these signals, so its levels are dropped and
    // each signal starts at 3 before the keyed codes go in.
    if (map.by_signal.size() != signal_count) map.by_signal.assign(signal_count, 3);
    for (const auto& [key, code] : map.by_key) {
        const auto found = index.find(key);
        if (found == index.end()) continue;
        // Signals that share a key all take its code.
        for (const auto i : found->second) map.by_signal[i] = code;
    }
    map.by_key.clear();
}

// The pin lookups of find_signal_pin as hash tables, so binding many signals stays linear.
// Each key keeps its first pin, as the scan in pin order would find it.
class PinLookup {
public:
    explicit PinLookup(const std::vector<model::Pin>& pins) {
        for (std::size_t i = 0; i < pins.size(); ++i) add(pins[i], i);
    }

    void add(const model::Pin& pin, std::size_t index) {
        // emplace leaves an existing key alone, so adding pins in index order is what makes the
        // first pin win.
        by_id_.emplace(pin.id, index);
        by_number_.emplace(base::ascii_lower(pin.number), index);
        by_name_.emplace(base::ascii_lower(pin.name), index);
        by_display_name_.emplace(base::ascii_lower(pin.display_name()), index);
    }

    // Tries id, number, name and then label against display name, and falls through when a given
    // field matches no pin. Only the id is case-sensitive. The order and the case rules must stay
    // those of find_signal_pin, or the two would bind a signal differently.
    std::optional<std::size_t> find(const RecordingSignal& signal) const {
        const auto in = [](const auto& table, const std::string& key) -> std::optional<std::size_t> {
            const auto found = table.find(key);
            return found == table.end() ? std::nullopt : std::optional(found->second);
        };
        if (present_non_empty(signal.pin_id))
            if (auto i = in(by_id_, *signal.pin_id)) return i;
        if (present_non_empty(signal.pin_number))
            if (auto i = in(by_number_, base::ascii_lower(*signal.pin_number))) return i;
        if (present_non_empty(signal.pin_name))
            if (auto i = in(by_name_, base::ascii_lower(*signal.pin_name))) return i;
        return in(by_display_name_, base::ascii_lower(signal.label));
    }

private:
    std::unordered_map<std::string, std::size_t> by_id_;
    std::unordered_map<std::string, std::size_t> by_number_;
    std::unordered_map<std::string, std::size_t> by_name_;
    std::unordered_map<std::string, std::size_t> by_display_name_;
};

// The mask keeps the cast within the codes 0 to 3, so a stray 7 reads as 3.
model::LogicState to_logic_state(std::uint8_t code) { return static_cast<model::LogicState>(code & 3); }

}  // namespace

// Rounds to the nearest microsecond, so 0.0016 ms gives 2, and clamps to the unsigned 64-bit
// range.
std::uint64_t time_ms_to_us(double time_ms) {
    const double us = std::round(time_ms * 1000.0);
    if (!(us > 0.0)) return 0;  // negative and NaN
    // The bound is 2^64, the first double past the range; UINT64_MAX itself has no exact double.
    // Casting such a value or infinity would be undefined.
    if (us >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(us);
}

// Fields the signal lacks are made from its position: at position 3 the id becomes
// "recording-pin-3" and the number "3". A field that is present but empty is kept empty.
model::Pin recording_pin(const RecordingSignal& signal, std::size_t position) {
    model::Pin pin;
    pin.id = signal.pin_id ? *signal.pin_id : "recording-pin-" + std::to_string(position);
    pin.name = signal.pin_name ? *signal.pin_name : signal.label;
    pin.number = signal.pin_number ? *signal.pin_number : std::to_string(position);
    pin.port = signal.label;
    pin.custom_name = signal.pin_custom_name;
    pin.bsr_function = signal.bsr_function;
    pin.bsr_cell = signal.bsr_cell;
    pin.direction = signal.direction;
    pin.display_order = static_cast<std::uint32_t>(position);
    pin.visible = true;
    // A placeholder: convert_recording sets the value and drive of bound pins from the last row.
    pin.value = model::LogicState::Z;
    pin.drive.reset();
    return pin;
}

std::vector<model::Pin> recording_pins_from_signals(const std::vector<RecordingSignal>& signals, std::size_t first_index) {
    std::vector<model::Pin> pins;
    pins.reserve(signals.size());
    for (std::size_t k = 0; k < signals.size(); ++k) pins.push_back(recording_pin(signals[k], first_index + k));
    return pins;
}

// The recorded device wins. The current one is used only when the first signal carries its id or
// name; the other signals are not consulted. With none returned, lay_out_recording builds a device
// from the signals.
std::optional<model::JtagDevice> resolve_recording_device(const std::optional<model::JtagDevice>& recorded,
                                                   const std::optional<model::JtagDevice>& current,
                                                   const std::vector<RecordingSignal>& signals) {
    if (recorded) return recorded;
    if (!current || signals.empty()) return std::nullopt;
    const RecordingSignal& first = signals.front();
    if (present_non_empty(first.device_id) && *first.device_id == current->id) return current;
    if (present_non_empty(first.device_name) && *first.device_name == current->name) return current;
    return std::nullopt;
}

// Scans all pins for one field before trying the next, so a match by number on a late pin beats a
// match by name on an early one.
std::optional<std::size_t> find_signal_pin(const std::vector<model::Pin>& pins, const RecordingSignal& signal) {
    if (present_non_empty(signal.pin_id))
        for (std::size_t i = 0; i < pins.size(); ++i)
            if (pins[i].id == *signal.pin_id) return i;
    if (present_non_empty(signal.pin_number))
        for (std::size_t i = 0; i < pins.size(); ++i)
            if (base::equals_ascii_nocase(pins[i].number, *signal.pin_number)) return i;
    if (present_non_empty(signal.pin_name))
        for (std::size_t i = 0; i < pins.size(); ++i)
            if (base::equals_ascii_nocase(pins[i].name, *signal.pin_name)) return i;
    for (std::size_t i = 0; i < pins.size(); ++i)
        if (base::equals_ascii_nocase(pins[i].display_name(), signal.label)) return i;
    return std::nullopt;
}

RecordingLayout lay_out_recording(std::optional<model::JtagDevice> recorded,
                                  const std::optional<model::JtagDevice>& current_device,
                                  const std::vector<RecordingSignal>& signals) {
    const bool has_own_device = recorded.has_value();
    std::optional<model::JtagDevice> chosen = resolve_recording_device(recorded, current_device, signals);
    RecordingLayout out;
    out.device = chosen ? std::move(*chosen) : fallback_device(signals);
    model::normalize_display_order(out.device);

    auto& pins = out.device.pins;
    // Without a recorded device, all pins are hidden here and the loop below shows the bound ones
    // again, so pins of the current device that the recording does not cover stay hidden.
    if (!has_own_device && current_device)
        for (auto& pin : pins) pin.visible = false;
    PinLookup lookup(pins);
    for (std::size_t i = 0; i < signals.size(); ++i) {
        auto found = lookup.find(signals[i]);
        std::size_t index;
        if (found) {
            index = *found;
        } else {
            // Taken before the push, so it is the new pin's own position: with 10 pins it is 10.
            index = pins.size();
            model::Pin added = recording_pin(signals[i], i);
            added.display_order = static_cast<std::uint32_t>(index);
            pins.push_back(std::move(added));
            // A later signal naming the same pin then binds to this one instead of adding another.
            // The lookup holds indexes, not pointers, so growth of the vector does not upset it.
            lookup.add(pins.back(), index);
        }
        if (!has_own_device) pins[index].visible = true;
        // One entry per signal, in signal order; two signals may hold the same index.
        out.signal_pins.push_back(index);
    }
    return out;
}

namespace {

// One loaded row from a sample whose level maps are dense over the signals.
void build_row(const RecordingSample& rs, const std::vector<std::uint64_t>& signal_pins, std::size_t pin_count,
               model::HistorySample& hs) {
    hs.levels.assign(pin_count, 3);
    // When two signals share a pin, the later signal's level stays.
    for (std::size_t i = 0; i < signal_pins.size(); ++i) hs.levels[signal_pins[i]] = rs.values.by_signal[i];
    if (rs.drives.entries > 0) {
        // Filled only for a sample with drive entries, so in a fresh row an empty vector means
        // that no drives were recorded.
        hs.drives.assign(pin_count, 3);
        for (std::size_t i = 0; i < signal_pins.size(); ++i) hs.drives[signal_pins[i]] = rs.drives.by_signal[i];
    }
    hs.time_us = time_ms_to_us(rs.time_ms);
    hs.index = rs.index;
}

}  // namespace

bool LoadedRowBuilder::begin(const WaveformRecording& head) {
    if (head.signals.empty()) return false;
    layout_ = lay_out_recording(head.device, current_device_, head.signals);
    return true;
}

// Uses only its arguments, so a row can be built apart from a LoadedRowBuilder and handed over
// through add_built. A map not dense over the layout's signals gives false and leaves the row
// untouched.
bool build_loaded_row(const RecordingSample& sample, const RecordingLayout& layout, model::HistorySample& row) {
    if (sample.values.by_signal.size() != layout.signal_pins.size() ||
        (sample.drives.entries > 0 && sample.drives.by_signal.size() != layout.signal_pins.size()))
        return false;
    build_row(sample, layout.signal_pins, layout.device.pins.size(), row);
    return true;
}

// drive_rows is the caller's count of the given rows that have drives. Those count twice: 10 rows,
// 4 of them with drives, over 100 pins add 1400 levels. The budget is not asked here.
void LoadedRowBuilder::add_built(std::vector<model::HistorySample>&& rows, std::uint64_t drive_rows) {
    const std::uint64_t pin_count = layout_ ? layout_->device.pins.size() : 0;
    reserved_levels_ = base::sat_add(reserved_levels_, base::sat_mul(rows.size() + drive_rows, pin_count));
    drive_rows_ += drive_rows;
    if (rows_.empty()) {
        rows_ = std::move(rows);
    } else {
        for (auto& row : rows) rows_.push_back(std::move(row));
    }
}

// On false nothing has changed: neither the counts nor the rows include the sample.
bool LoadedRowBuilder::take(const RecordingSample& sample) {
    if (!layout_ || sample.values.by_signal.size() != layout_->signal_pins.size() ||
        (sample.drives.entries > 0 && sample.drives.by_signal.size() != layout_->signal_pins.size()))
        return false;
    const std::uint64_t pin_count = layout_->device.pins.size();
    const std::uint64_t levels = sample.drives.entries > 0 ? 2 * pin_count : pin_count;
    // Held against the budget as the load will take them at the end: never more than it allows.
    if (budget_ && !budget_->fits(base::sat_add(reserved_levels_, levels))) return false;
    reserved_levels_ += levels;
    build_row(sample, layout_->signal_pins, pin_count, rows_.emplace_back());
    if (sample.drives.entries > 0) ++drive_rows_;
    return true;
}

// Rows already built come first and the recording's remaining samples follow. The built rows are
// moved out, so the builder is spent after a success.
Result<model::LoadedWaveform, LoadError> convert_recording(WaveformRecording recording,
                                                    const std::optional<model::JtagDevice>& current_device,
                                                    LoadProgress& progress, DenseLevelBudget* budget,
                                                    LoadedRowBuilder* built) {
    const bool have_built = built && built->layout();
    const std::size_t built_rows = have_built ? built->rows().size() : 0;
    const std::size_t n = built_rows + recording.samples.size();
    if (recording.signals.empty() || n == 0) return err(LoadError{LoadErrorKind::NoUsableData, {}, {}});
    const auto& signals = recording.signals;
    model::LoadedWaveform out;
    // Built rows are indexed by the builder's pins, so its layout is reused; current_device then
    // plays no part.
    RecordingLayout layout = have_built ? *built->layout()
                                        : lay_out_recording(std::move(recording.device), current_device, signals);
    recording.device.reset();
    out.device = std::move(layout.device);
    out.signal_pins = std::move(layout.signal_pins);
    progress.report(70);
    progress.report(72);

    auto& pins = out.device.pins;
    std::unordered_map<std::string, std::vector<std::uint32_t>> key_index;
    for (std::uint32_t i = 0; i < signals.size(); ++i) key_index[signals[i].key].push_back(i);
    const std::size_t pin_count = pins.size();
    // Rounded up, so at most 100 rows report progress: 250 rows give a step of 3.
    const std::size_t step = std::max<std::size_t>(1, (n + 99) / 100);
    if (budget) {
        // A row with drives holds two level arrays and counts twice. The whole amount is taken
        // before any remaining sample is converted, so a refusal comes before that memory is used.
        std::uint64_t rows = n + (have_built ? built->drive_rows() : 0);
        for (const RecordingSample& rs : recording.samples) rows += rs.drives.entries > 0 ? 1 : 0;
        if (!budget->take(base::sat_mul(rows, pin_count)))
            return err(LoadError{LoadErrorKind::RecordingOverBudget, {}, {}});
    }
    if (have_built) out.samples = std::move(built->rows());
    out.samples.reserve(n);
    for (std::size_t k = 1; k <= n; ++k) {
        if (k > built_rows) {
            // k counts from 1 over both kinds of row: after 10 built rows, k = 11 is the first
            // sample.
            RecordingSample& rs = recording.samples[k - 1 - built_rows];
            // Must precede build_row, which reads a level for every signal.
            settle_level_map(rs.values, key_index, signals.size());
            if (rs.drives.entries > 0) settle_level_map(rs.drives, key_index, signals.size());
            build_row(rs, out.signal_pins, pin_count, out.samples.emplace_back());
            rs = RecordingSample{};  // release the decoded row as soon as it is converted
        }
        // Moves from 72 to 97 over the rows: row 100 of 200 reports 84.
        if (k == n || k % step == 0)
            progress.report(static_cast<std::uint8_t>(72 + static_cast<std::uint64_t>(k) * 25 / n));
    }
    const model::HistorySample& last = out.samples.back();
    // Bound pins show the state at the end of the recording; the others keep what the device gave
    // them.
    for (const auto p : out.signal_pins) {
        pins[p].value = to_logic_state(last.levels[p]);
        // For a drive, 3 means none, so it is cleared rather than stored as a state.
        if (!last.drives.empty() && last.drives[p] != 3) pins[p].drive = to_logic_state(last.drives[p]);
        else pins[p].drive.reset();
    }
    // A recording without segments gets a single one from its first row to its last.
    if (!recording.segments.empty()) out.segments = std::move(recording.segments);
    else out.segments.push_back(model::CaptureSegment{out.samples.front().time_us, last.time_us, std::nullopt});
    out.markers_us = std::move(recording.markers_us);
    out.source = std::move(recording.source);
    progress.report(100);
    return out;
}

}  // namespace qv::formats::qm
