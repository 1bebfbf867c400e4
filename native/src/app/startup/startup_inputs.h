#pragma once
// What the application's construction reads from outside the process.

#include "base/result.h"
#include "debug/mcu_probe_library.h"
#include "i18n/ui_language.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

// What construction reads from outside: the per-user folder lookup, the preview option and the
// debug-probe library the MCU tab uses.
struct StartupInputs {
    Result<std::filesystem::path, std::string> per_user_folder = err(std::string("not looked up"));
    std::optional<std::string> ui_preview;  // raw QUELLMAR_UI_PREVIEW, already known to be UTF-8
    i18n::UiLanguage language = i18n::UiLanguage::English;
    std::optional<std::filesystem::path> language_file;
    std::vector<std::string> extra_serial_ports;  // device paths the terminal lists beside the found ports
    std::optional<debug::McuProbeLibrary> mcu_probe_library;  // absent: OpenOCD
};

// Reads LOCALAPPDATA, the stored UI language and QUELLMAR_UI_PREVIEW.
StartupInputs startup_inputs_from_environment();

}  // namespace qv::app
