#pragma once
// Binding a device model to a capture segment, and checking before retained data is
// interpreted again that the current model is still the one the data was captured with.

#include "base/result.h"
#include "model/capture_segment_meta.h"
#include "model/jtag_device.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::model {

inline constexpr std::string_view kAcquisitionModelDiffers =
    "Device, pin alias, direction, order, or BSR mapping differs from acquisition; retained data cannot be "
    "reinterpreted as this model.";
inline constexpr std::string_view kSegmentWithoutStartIdentity = "Capture segment has no start identity.";
inline constexpr std::string_view kCannotBindPrefix = "Cannot bind acquisition model: ";

// The longest data register a capture may shift; lengths and cell numbers beyond it are
// never trusted from a file.
inline constexpr std::uint32_t kMaxRegisterBits = 524'296;

// The canonical text of a model: the device's compact JSON with every pin's view state
// and live level neutralised (not visible, level x, display order 0).
Result<std::string, std::string> canonical_model_json(const JtagDevice& device);

// SHA-256 of the canonical text, as 64 lower-case hexadecimal characters.
Result<std::string, std::string> device_model_sha256(const JtagDevice& device);

bool instruction_eq(const std::optional<JtagInstruction>& a, const std::optional<JtagInstruction>& b);
bool pins_equal(std::span<const Pin> a, std::span<const Pin> b);

// Whether every field that decides how captured bits are read is equal.
bool acquisition_models_equal(const JtagDevice& acquired, const JtagDevice& device);

// A capture may shift the device's SAMPLE instruction only when its opcode is exactly as
// long as the instruction register (and the register is of a sane size): a mismatched
// opcode could select another instruction, EXTEST included, and drive pins.
Status<std::string> check_sample_instruction_shiftable(const JtagDevice& device);

// The check against the fields of a provenance record: `model_sha256` and the kept copy
// must both be present and the copy equal to `device`; the device's SAMPLE instruction
// must also be shiftable.
Status<std::string> check_acquisition_model(const std::optional<std::string>& model_sha256,
                                            const std::optional<JtagDevice>& acquisition_model,
                                            const JtagDevice& device);

// The same over the provenance record itself (any record with the fields
// `model_sha256` and `acquisition_model`).
template <typename Meta>
Status<std::string> check_acquisition_model(const Meta& meta, const JtagDevice& device) {
    return check_acquisition_model(meta.model_sha256, meta.acquisition_model, device);
}

// Binds `device` to the provenance record for the segment just opened. `Meta` has the
// fields outcome, model_sha256, source, segment_start_us, segment_started_unix_ms,
// completed_end_us, failure and acquisition_model.
template <typename Meta>
void bind_acquisition_model(Meta& meta, const JtagDevice& device, std::string source, std::uint64_t segment_start_us,
                            std::optional<std::uint64_t> segment_started_unix_ms) {
    const auto interrupt = [&meta](std::string sentence) {
        meta.outcome = AcquisitionOutcome::Interrupted;
        if (!meta.failure) meta.failure = std::move(sentence);
        meta.completed_end_us.reset();
    };
    meta.segment_started_unix_ms = segment_started_unix_ms;
    meta.segment_start_us = segment_start_us;
    meta.completed_end_us.reset();
    meta.model_sha256.reset();
    meta.acquisition_model.reset();
    meta.failure.reset();
    meta.source = std::move(source);
    meta.outcome = AcquisitionOutcome::Running;

    auto fingerprint = device_model_sha256(device);
    if (!fingerprint) {
        interrupt(std::string(kCannotBindPrefix) + fingerprint.error());
        return;
    }
    if (!segment_started_unix_ms) {
        interrupt(std::string(kSegmentWithoutStartIdentity));
        return;
    }
    meta.model_sha256 = std::move(fingerprint.value());
    meta.acquisition_model = device;
}

}  // namespace qv::model