#include "app/capture/start_refusals.h"

#include "capture/scan_start_rules.h"

namespace qv::app {

std::optional<backends::CaptureStartError> sample_refusal(const model::JtagDevice& device) {
    using Kind = backends::CaptureStartErrorKind;
    switch (capture::sample_instruction_state(device)) {
        case capture::SampleInstructionState::Missing: return backends::CaptureStartError(Kind::NoSampleInstruction);
        case capture::SampleInstructionState::Inconsistent: return backends::CaptureStartError(Kind::SampleOpcodeMismatch);
        case capture::SampleInstructionState::Unreviewed: return backends::CaptureStartError(Kind::SampleUnreviewed);
        case capture::SampleInstructionState::Ready: break;
    }
    return std::nullopt;
}

}  // namespace qv::app
