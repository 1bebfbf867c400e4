#include "convert/native_conversion_reader.h"

#include "base/gzip_member.h"
#include "base/json/strict_json.h"
#include "convert/conversion_rules.h"
#include "formats/qm/recording_document.h"
#include "model/capture_segment_meta.h"

#include <cstring>
#include <span>
#include <unordered_set>

namespace qv::convert {
namespace {

constexpr std::string_view kSchema = "quellmar.waveform_recording.v1";
constexpr u128 kFsPerMillisecond = 1'000'000'000'000;
// Recordings are shallow; this bounds the reader's stack and heap on a hostile file.
constexpr std::size_t kMaxDepth = 128;

Converted<std::string> document_text(std::string_view bytes) {
    constexpr std::size_t kMagic = sizeof(formats::qm::kRecordingMagic);
    if (bytes.size() < kMagic || std::memcmp(bytes.data(), formats::qm::kRecordingMagic, kMagic) != 0) {
        if (bytes.size() > kConversionByteLimit) return fail("Decompressed QM exceeds the 256 MiB conversion limit");
        return std::string(bytes);
    }
    const auto member = bytes.substr(kMagic);
    auto text = base::gunzip_member(std::span(reinterpret_cast<const std::uint8_t*>(member.data()), member.size()),
                                    kConversionByteLimit + 1);
    if (!text) {
        if (text.error().kind == base::GzipReadError::Kind::TooLarge)
            return fail("Decompressed QM exceeds the 256 MiB conversion limit");
        return base::err(ConversionError("Invalid compressed QM recording").with_cause(text.error().message));
    }
    if (text->size() > kConversionByteLimit) return fail("Decompressed QM exceeds the 256 MiB conversion limit");
    return std::move(*text);
}

// A state value as the recording holds it: a text unchanged, anything else by its JSON text.
std::string state_text(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

Converted<u128> sample_time(const nlohmann::json& sample, const nlohmann::json* exact, std::size_t i) {
    if (exact != nullptr) {
        const auto& text = (*exact)[i];
        if (!text.is_string()) return fail("Exact QM timestamps must be decimal strings");
        auto parsed = parse_u128(text.get_ref<const std::string&>());
        if (!parsed) return fail(parsed.error());
        return *parsed;
    }
    const auto time = sample.is_object() ? sample.find("time_ms") : sample.end();
    if (!sample.is_object() || time == sample.end() || !time->is_number()) return fail("Missing numeric QM time_ms");
    return parse_decimal_timestamp_fs(time->dump(), kFsPerMillisecond);
}

}  // namespace

Converted<ConvertedWaveform> import_native_for_conversion(std::string_view bytes) {
    auto text = document_text(bytes);
    if (!text) return base::err(std::move(text.error()));
    auto parsed = base::json::parse_strict(*text, {.max_depth = kMaxDepth});
    if (!parsed) return base::err(ConversionError("Invalid QM JSON").with_cause(parsed.error().message()));
    nlohmann::json document = std::move(*parsed);
    text->clear();
    text->shrink_to_fit();

    const auto schema = document.is_object() ? document.find("schema") : document.end();
    if (!document.is_object() || schema == document.end() || !schema->is_string() || schema->get_ref<const std::string&>() != kSchema)
        return fail("Unsupported QM schema");
    // A missing, negative or fractional version is let through; only a whole one must be known.
    if (const auto version = document.find("version"); version != document.end() && version->is_number_unsigned()) {
        const auto number = version->get<std::uint64_t>();
        if (number != 1 && number != 2) return fail("Unsupported QM version");
    }
    const auto signals = document.find("signals");
    if (signals == document.end() || !signals->is_array()) return fail("QM signals must be an array");
    if (signals->empty() || signals->size() > kMaxSignals) return fail("Invalid QM signal count");
    auto labels = model::recording_signal_label(*signals);
    if (!labels) return fail(labels.error());
    std::vector<std::string> keys;
    std::unordered_set<std::string> seen;
    for (const auto& signal : *signals) {
        const auto key = signal.find("key");
        if (key == signal.end() || !key->is_string()) return fail("Missing QM signal key");
        keys.push_back(key->get<std::string>());
        if (!seen.insert(keys.back()).second) return fail("Duplicate QM signal keys");
    }
    const auto samples = document.find("samples");
    if (samples == document.end() || !samples->is_array()) return fail("QM samples must be an array");
    const std::size_t n = samples->size();
    if (n > kMaxSamples || static_cast<std::uint64_t>(n) * keys.size() > kMaxStates)
        return fail("QM exceeds the sample/state conversion budget");
    const nlohmann::json* exact = nullptr;
    if (const auto extension = document.find("converter_timestamps_fs"); extension != document.end()) {
        if (!extension->is_array() || extension->size() != n) return fail("Invalid QM exact timestamp extension");
        exact = &*extension;
    }

    ConvertedWaveform waveform;
    waveform.signals = std::move(*labels);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& sample = (*samples)[i];
        auto time = sample_time(sample, exact, i);
        if (!time) return base::err(std::move(time.error()));
        const auto values = sample.is_object() ? sample.find("values") : sample.end();
        std::string states;
        states.reserve(keys.size());
        for (const auto& key : keys) {
            const bool present = sample.is_object() && values != sample.end() && values->is_object() && values->contains(key);
            if (!present) return fail("Missing QM state for " + key + "; missing is not Z");
            auto state = parse_digital_state(state_text((*values)[key]));
            if (!state) return base::err(std::move(state.error()));
            states.push_back(*state);
        }
        if (auto added = check_conversion_budget(waveform.samples, *time, std::move(states)); !added)
            return base::err(std::move(added.error()));
    }
    waveform.source_document = std::move(document);
    return waveform;
}

}  // namespace qv::convert
