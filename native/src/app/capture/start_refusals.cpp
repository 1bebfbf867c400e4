#include "app/capture/start_refusals.h"

#include "capture/scan_start_rules.h"

namespace qv::app {

std::optional<backends::CaptureStartError> sample_refusal(const model::JtagDevice& device) {
    using Kind = backends::CaptureStartErrorKind;
    if (!device.sample_instruction) return backends::CaptureStartError(Kind::NoSampleInstruction);
    if (!capture::sample_opcode_agrees(*device.sample_instruction)) return backends::CaptureStartError(Kind::SampleOpcodeMismatch);
    if (device.sample_needs_review) return backends::CaptureStartError(Kind::SampleUnreviewed);
    return std::nullopt;
}

}  // namespace qv::app
