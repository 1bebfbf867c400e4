#pragma once
// How a CPU ID read, validation, snapshot or waveform task failed, and its one sentence.

#include <cstdint>
#include <string>
#include <variant>

namespace qv::app {

namespace cpu_outcome {
struct UnsupportedBackend {};
struct ChainReadFailed {};
struct TapCountMismatch {
    std::uint64_t expected = 0;
    std::uint64_t actual = 0;
};
struct InvalidIdentity {};
struct ProfileMismatch {};
struct SnapshotFailed {};
struct SnapshotDecodeFailed {};
struct TaskStopped {};
}  // namespace cpu_outcome

using CpuValidationOutcome =
    std::variant<cpu_outcome::UnsupportedBackend, cpu_outcome::ChainReadFailed, cpu_outcome::TapCountMismatch,
                 cpu_outcome::InvalidIdentity, cpu_outcome::ProfileMismatch, cpu_outcome::SnapshotFailed,
                 cpu_outcome::SnapshotDecodeFailed, cpu_outcome::TaskStopped>;

// In the window's language.
std::string cpu_validation_outcome_message(bool chinese, const CpuValidationOutcome& outcome);

}  // namespace qv::app
