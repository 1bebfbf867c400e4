#include "formats/qm/recording_writer.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "model/device_json_writer.h"
#include "base/json/json_writer.h"
#include "formats/qm/recording_document.h"
#include "base/gzip_member.h"
#include "formats/cache/history_block.h"
#include "platform/atomic_file.h"

namespace qv::formats::qm {

namespace {

constexpr int kCompressionLevel = 6;
constexpr std::size_t kChunk = 1 << 16;

std::string json_string(std::string_view text) {
    std::string out;
    base::json::append_json_string(out, text);
    return out;
}

void append_optional_string(std::string& out, const std::optional<std::string>& value) {
    if (value) base::json::append_json_string(out, *value);
    else out += "null";
}

}  // namespace

std::string format_time_ms(std::uint64_t time_us) {
    const double ms = static_cast<double>(time_us) / 1000.0;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, ms, std::chars_format::fixed);
    std::string text(buf, r.ptr);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::vector<std::size_t> recorded_pin_indices(const model::JtagDevice& device, const std::vector<std::size_t>& pins_with_data) {
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < device.pins.size(); ++i) {
        const model::Pin& pin = device.pins[i];
        if (!model::direction_is_signal(pin.direction)) continue;
        if (pin.visible || std::binary_search(pins_with_data.begin(), pins_with_data.end(), i) ||
            std::find(pins_with_data.begin(), pins_with_data.end(), i) != pins_with_data.end())
            chosen.push_back(i);
    }
    return chosen;
}

Result<std::uint64_t, SaveError> write_recording(const RecordingWriteInput& input,
                                                   const std::function<void(std::uint8_t)>& progress) {
    auto report = [&](std::uint8_t p) {
        if (progress) progress(p);
    };
    report(1);
    const model::JtagDevice& device = input.device;
    const auto columns = recorded_pin_indices(device, input.pins_with_data);

    // Signals, and the sample keys in ascending byte order (each key once).
    std::string signals = "[";
    std::map<std::string, std::size_t> key_to_pin;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const model::Pin& pin = device.pins[columns[c]];
        const std::string label = pin.display_name();
        const std::string key = pin.id + "::" + label;
        key_to_pin.emplace(key, columns[c]);
        if (c) signals += ',';
        signals += "{\"key\":" + json_string(key) + ",\"label\":" + json_string(label) +
                   ",\"direction\":" + json_string(model::pin_direction_name(pin.direction)) +
                   ",\"device_id\":" + json_string(device.id) + ",\"device_name\":" + json_string(device.name) +
                   ",\"pin_id\":" + json_string(pin.id) + ",\"pin_name\":" + json_string(pin.name) +
                   ",\"pin_custom_name\":";
        append_optional_string(signals, pin.custom_name);
        signals += ",\"pin_number\":" + json_string(pin.number) + ",\"bsr_cell\":";
        signals += pin.bsr_cell ? std::to_string(*pin.bsr_cell) : "null";
        signals += ",\"bsr_function\":";
        append_optional_string(signals, pin.bsr_function);
        signals += '}';
    }
    signals += ']';
    struct Column {
        std::string quoted_key;  // "key":
        std::size_t pin;
    };
    std::vector<Column> sorted;
    for (const auto& [key, pin] : key_to_pin) sorted.push_back({json_string(key) + ":", pin});
    report(3);

    // Every early return drops the file, which removes its temporary.
    auto file = platform::AtomicFile::create(input.path, input.existing);
    if (!file) return err(SaveError{SaveErrorKind::CreateFailed, input.path.string(), file.error().text()});
    const auto fail = [](SaveErrorKind kind, std::string detail = {}, std::string cause = {}) {
        return err(SaveError{kind, std::move(detail), std::move(cause)});
    };
    // The system's reason of a failed write (a full disk, a file-size limit), when there is one.
    const auto write_reason = [&] {
        const platform::IoError error = file->write_error();
        return error.code != 0 ? error.text() : std::string();
    };
    const auto write_failed = [&] { return fail(SaveErrorKind::EncodeFailed, {}, write_reason()); };
    if (!file->write(std::span<const std::uint8_t>(kRecordingMagic, 8))) return write_failed();
    base::GzipMemberWriter gz([&](std::span<const std::uint8_t> bytes) { return file->write(bytes); },
                              kCompressionLevel);

    std::string out;
    out.reserve(kChunk * 2);
    bool ok = gz.ok();
    auto drain = [&](bool force) {
        if (ok && (force || out.size() >= kChunk)) {
            ok = gz.write(out);
            out.clear();
        }
    };
    out += "{\"schema\":";
    out += json_string(kRecordingSchema);
    out += ",\"version\":" + std::to_string(kRecordingVersionWritten) + ",\"source\":" + json_string(input.source);
    out += ",\"device\":" + model::device_to_compact_json(device);
    if (!input.segments.empty()) {
        out += ",\"segments\":[";
        for (std::size_t i = 0; i < input.segments.size(); ++i) {
            const auto& s = input.segments[i];
            if (i) out += ',';
            out += "{\"start_us\":" + std::to_string(s.start_us) + ",\"end_us\":" + std::to_string(s.end_us);
            if (s.started_unix_ms) out += ",\"started_unix_ms\":" + std::to_string(*s.started_unix_ms);
            out += '}';
        }
        out += ']';
    }
    if (!input.markers_us.empty()) {
        out += ",\"markers_us\":[";
        for (std::size_t i = 0; i < input.markers_us.size(); ++i) {
            if (i) out += ',';
            out += std::to_string(input.markers_us[i]);
        }
        out += ']';
    }
    out += ",\"signals\":" + signals + ",\"samples\":[";
    drain(false);

    const std::uint64_t total = input.sample_count;
    const std::uint64_t stride = std::max<std::uint64_t>(1, (total + 99) / 100);
    std::uint64_t written = 0;
    auto write_row = [&](const model::HistorySample& s) {
        if (written) out += ',';
        out += "{\"index\":";
        out += std::to_string(s.index);
        out += ",\"time_ms\":";
        out += format_time_ms(s.time_us);
        out += ",\"values\":{";
        for (std::size_t c = 0; c < sorted.size(); ++c) {
            if (c) out += ',';
            out += sorted[c].quoted_key;
            const std::uint8_t level = sorted[c].pin < s.levels.size() ? s.levels[sorted[c].pin] : 3;
            out += level == 0 ? "0" : level == 1 ? "1" : level == 2 ? "\"z\"" : "\"x\"";
        }
        out += '}';
        bool any_drive = false;
        for (const auto& col : sorted) {
            if (col.pin >= s.drives.size() || s.drives[col.pin] > 2) continue;
            out += any_drive ? "," : ",\"drives\":{";
            any_drive = true;
            out += col.quoted_key;
            const std::uint8_t d = s.drives[col.pin];
            out += d == 0 ? "0" : d == 1 ? "1" : "\"z\"";
        }
        if (any_drive) out += '}';
        out += '}';
        ++written;
        if (written == total || written % stride == 0) {
            const auto scaled = static_cast<std::uint64_t>(static_cast<unsigned __int128>(written) * 90 /
                                                           std::max<std::uint64_t>(total, 1));
            report(static_cast<std::uint8_t>(std::min<std::uint64_t>(scaled + 5, 95)));
        }
        drain(false);
    };

    std::vector<model::HistorySample> rows;
    for (const auto& block : input.blocks) {
        if (!ok) break;
        const std::vector<model::HistorySample>* source = block.samples.get();
        if (!source) {
            rows.clear();
            if (auto read = cache::read_history_block(block.path, rows); !read)
                return fail(SaveErrorKind::EncodeFailed, {}, std::move(read.error()));
            if (rows.size() != block.sample_count)
                return fail(SaveErrorKind::EncodeFailed, {}, block.path.string() + " has an invalid sample count");
            source = &rows;
        } else if (source->size() != block.sample_count) {
            return fail(SaveErrorKind::EncodeFailed);
        }
        for (const auto& row : *source) write_row(row);
    }
    rows.clear();
    rows.shrink_to_fit();
    for (const auto& row : input.tail) write_row(row);
    out += "]}";
    drain(true);
    if (!ok) return write_failed();
    report(97);
    if (!gz.finish()) return fail(SaveErrorKind::CompressionUnfinished, {}, write_reason());
    if (auto committed = file->commit(); !committed)
        return err(placement_failure(SaveErrorKind::FinishFailed, input.path.string(), committed.error().code,
                                     committed.error().text()));
    report(100);
    std::error_code ec;
    const auto size = std::filesystem::file_size(input.path, ec);
    return ec ? std::uint64_t{0} : static_cast<std::uint64_t>(size);
}

Status<SaveError> write_recording_file(const std::filesystem::path& path, const model::LoadedWaveform& waveform) {
    RecordingWriteInput input;
    input.path = path;
    input.device = waveform.device;
    input.tail = waveform.samples;
    input.sample_count = waveform.samples.size();
    input.source = waveform.source;
    input.segments = waveform.segments;
    input.markers_us = waveform.markers_us;
    input.pins_with_data.assign(waveform.signal_pins.begin(), waveform.signal_pins.end());
    auto written = write_recording(input, {});
    if (!written) return err(std::move(written.error()));
    return ok_unit();
}

}  // namespace qv::formats::qm
