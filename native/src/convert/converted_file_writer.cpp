#include "convert/converted_file_writer.h"

#include "base/base64.h"
#include "base/gzip_member.h"
#include "convert/conversion_rules.h"
#include "formats/vcd/vcd_stream_reader.h"
#include "formats/qm/recording_document.h"
#include "platform/atomic_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <span>

namespace qv::convert {
namespace {

constexpr int kGzipLevel = 6;

std::string compact_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A fresh document's members, as a native source would carry them.
NativeSourceDocument fresh_document(const ConvertedWaveform& waveform) {
    nlohmann::json signals = nlohmann::json::array();
    NativeSourceDocument document;
    for (std::size_t i = 0; i < waveform.signals.size(); ++i) {
        const std::string& name = waveform.signals[i];
        document.signal_keys.push_back("signal-" + std::to_string(i));
        signals.push_back({{"key", document.signal_keys.back()},
                           {"label", name},
                           {"direction", "bidir"},
                           {"pin_id", "converted-" + std::to_string(i)},
                           {"pin_name", name}});
    }
    document.members = {{"schema", compact_json("quellmar.waveform_recording.v1")},
                        {"signals", compact_json(signals)},
                        {"source", compact_json("quellmar-waveform-converter (imported digital file; not a hardware capture)")},
                        {"version", "2"}};
    return document;
}

// 0 and 1 as numbers, x and z as texts.
void append_state(std::string& out, char state) {
    if (state == '0' || state == '1') {
        out += state;
        return;
    }
    out += '"';
    out += state;
    out += '"';
}

// The document is written as text member by member in ascending key order, the carried
// members as they were read, so nothing of it is held twice as a tree.
Converted<std::string> encode_native(const ConvertedWaveform& waveform) {
    const NativeSourceDocument fresh = waveform.source_document ? NativeSourceDocument{} : fresh_document(waveform);
    const NativeSourceDocument& source = waveform.source_document ? *waveform.source_document : fresh;
    const auto& keys = source.signal_keys;
    if (keys.size() != waveform.signals.size()) return fail("Missing QM key");
    // Each sample's values in ascending key order, each key already quoted.
    std::vector<std::size_t> order(keys.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::string> quoted;
    for (const std::size_t k : order) quoted.push_back(compact_json(keys[k]) + ":");

    std::string samples = "[";
    std::string exact = "[";
    for (std::size_t i = 0; i < waveform.samples.size(); ++i) {
        const ConvertedSample& sample = waveform.samples[i];
        if (sample.time_fs / kFsPerMicrosecond > std::numeric_limits<std::uint64_t>::max())
            return fail("Timestamp exceeds the QM viewer range");
        if (i > 0) samples += ',', exact += ',';
        samples += '{';
        if (waveform.source_document && i < source.samples.size()) {
            const NativeSampleMembers& carried = source.samples[i];
            if (carried.drives) samples += "\"drives\":" + *carried.drives + ",";
            if (carried.index) samples += "\"index\":" + *carried.index + ",";
        } else {
            samples += "\"index\":" + std::to_string(i) + ",";
        }
        samples += "\"time_ms\":" + compact_json(static_cast<double>(sample.time_fs) / 1e12) + ",\"values\":{";
        const std::size_t count = std::min(keys.size(), sample.states.size());
        bool first = true;
        for (std::size_t j = 0; j < order.size(); ++j) {
            if (order[j] >= count) continue;
            if (!first) samples += ',';
            first = false;
            samples += quoted[j];
            append_state(samples, sample.states[order[j]]);
        }
        samples += "}}";
        exact += '"' + u128_text(sample.time_fs) + '"';
        if (samples.size() > kConversionByteLimit) return fail("QM JSON exceeds the decompressed conversion limit");
    }
    samples += ']';
    exact += ']';

    std::vector<std::pair<std::string_view, std::string_view>> members;
    for (const auto& [key, text] : source.members)
        if (key != "samples" && key != "converter_timestamps_fs" && key != "converter_note") members.emplace_back(key, text);
    const std::string note = compact_json(kConverterNote);
    members.emplace_back("samples", samples);
    members.emplace_back("converter_timestamps_fs", exact);
    members.emplace_back("converter_note", note);
    std::sort(members.begin(), members.end());

    std::string json = "{";
    for (const auto& [key, text] : members) {
        if (json.size() > 1) json += ',';
        json += compact_json(std::string(key));
        json += ':';
        json += text;
        if (json.size() > kConversionByteLimit) return fail("QM JSON exceeds the decompressed conversion limit");
    }
    json += '}';
    samples = {};
    exact = {};
    if (json.size() > kConversionByteLimit) return fail("QM JSON exceeds the decompressed conversion limit");
    std::string out(reinterpret_cast<const char*>(formats::qm::kRecordingMagic), sizeof(formats::qm::kRecordingMagic));
    base::GzipMemberWriter gzip(
        [&out](std::span<const std::uint8_t> bytes) {
            out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return true;
        },
        kGzipLevel);
    gzip.write(std::string_view(json));
    gzip.finish();
    return out;
}

std::string quoted_csv(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

char upper_state(char state) { return state == 'x' ? 'X' : state == 'z' ? 'Z' : state; }

std::string encode_csv(const ConvertedWaveform& waveform) {
    std::string out = "time_fs";
    for (const auto& name : waveform.signals) out += "," + quoted_csv(name);
    out += '\n';
    for (const auto& sample : waveform.samples) {
        out += u128_text(sample.time_fs);
        for (const char state : sample.states) {
            out += ',';
            out += upper_state(state);
        }
        out += '\n';
    }
    return out;
}

bool plain_reference(std::string_view name) {
    if (name.empty() || name.front() == '\\') return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) return false;
    return true;
}

Converted<std::string> encode_vcd(const ConvertedWaveform& waveform) {
    static constexpr std::string_view kUnits[] = {"s", "ms", "us", "ns", "ps", "fs"};
    std::string_view unit = "fs";
    u128 unit_fs = 1;
    for (const auto candidate : kUnits) {
        const u128 fs = *formats::vcd::vcd_time_unit_fs(candidate);
        bool divides = true;
        for (const auto& sample : waveform.samples) divides = divides && sample.time_fs % fs == 0;
        if (divides) {
            unit = candidate;
            unit_fs = fs;
            break;
        }
    }
    for (const auto& sample : waveform.samples)
        if (sample.time_fs / unit_fs > std::numeric_limits<std::uint64_t>::max()) return fail("VCD timestamp counter exceeds 64 bits");

    std::string out = "$version Quellmar Waveform Converter $end\n";
    out += "$comment " + std::string(formats::vcd::kVcdNameMapTag) + " " + base::base64_encode(compact_json(waveform.signals)) + " $end\n";
    out += "$timescale 1 " + std::string(unit) + " $end\n";
    out += "$scope module quellmar $end\n";
    std::vector<std::string> codes;
    codes.reserve(waveform.signals.size());
    for (std::size_t i = 0; i < waveform.signals.size(); ++i) {
        const std::string& name = waveform.signals[i];
        codes.push_back("s" + std::to_string(i));
        const std::string reference = plain_reference(name) ? "\\" + name : "qm_signal_" + std::to_string(i);
        out += "$var wire 1 " + codes.back() + " " + reference + " $end\n";
    }
    out += "$upscope $end\n$enddefinitions $end\n";
    for (const auto& sample : waveform.samples) {
        out += "#" + u128_text(sample.time_fs / unit_fs) + "\n";
        for (std::size_t i = 0; i < sample.states.size(); ++i) {
            out += sample.states[i];
            out += codes[i];
            out += '\n';
        }
        if (out.size() > kConversionByteLimit) return fail("VCD output exceeds the 256 MiB conversion limit");
    }
    return out;
}

ConversionError cannot_create(const std::filesystem::path& path, const platform::IoError& error) {
    return ConversionError("Cannot create " + path.string() + ". Choose a new filename; existing files are never overwritten")
        .with_cause(error.text());
}

// The new file appears whole under its name or not at all.
Converted<base::Unit> write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    if (auto fresh = check_new_target(path); !fresh) return fresh;
    auto file = platform::AtomicFile::create(path, platform::ExistingTarget::Keep);
    if (!file) return base::err(cannot_create(path, file.error()));
    if (!file->write(bytes)) return base::err(ConversionError("Unable to finish converted file").with_cause(file->write_error().text()));
    if (auto committed = file->commit(); !committed) {
        if (committed.error().code == EEXIST) return base::err(cannot_create(path, committed.error()));
        return base::err(ConversionError("Unable to finish converted file").with_cause(committed.error().text()));
    }
    return base::ok_unit();
}

}  // namespace

Converted<base::Unit> check_new_target(const std::filesystem::path& path) {
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored)))
        return base::err(cannot_create(path, platform::IoError::from_errno(EEXIST)));
    return base::ok_unit();
}

Converted<std::string> encode_converted_bytes(const ConvertedWaveform& waveform, ConversionFormat format) {
    switch (format) {
        case ConversionFormat::NativeRecording:
        case ConversionFormat::LegacyRecording: return encode_native(waveform);
        case ConversionFormat::Csv: return encode_csv(waveform);
        case ConversionFormat::Vcd: return encode_vcd(waveform);
    }
    return fail("Choose a .qm, .qmwave, .csv or .vcd file");
}

Converted<base::Unit> encode_converted_waveform(const ConvertedWaveform& waveform, const std::filesystem::path& path,
                                                ConversionFormat format) {
    if (auto valid = validate_conversion_matrix(waveform); !valid) return valid;
    auto path_format = conversion_format_from_path(path);
    if (!path_format) return base::err(std::move(path_format.error()));
    if (*path_format != format) return fail("Output extension does not match the selected format");
    auto bytes = encode_converted_bytes(waveform, format);
    if (!bytes) return base::err(std::move(bytes.error()));
    if (bytes->size() > kConversionByteLimit) return fail("Encoded output exceeds the 256 MiB conversion limit");
    return write_new_file(path, *bytes);
}

}  // namespace qv::convert
