#pragma once
// The stage of the one update job that may run at a time, as the window shows it.

#include <cstdint>

namespace qv::updater {

enum class UpdateStage : std::uint8_t { Checking = 0, Downloading = 1, Verifying = 2, StartingInstaller = 3, Idle = 4 };

}  // namespace qv::updater
