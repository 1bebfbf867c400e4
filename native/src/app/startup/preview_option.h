#pragma once
// QUELLMAR_UI_PREVIEW: "key:value" asking the window to start on a given page, window, drawer
// or file, for screenshots and demonstrations.

#include "app/window/ui_enums.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <variant>

namespace qv::app {

struct PreviewTab { CentralTab tab; };
struct PreviewTourStep { std::uint64_t step; };
enum class PreviewWindowKind : std::uint8_t { Settings, Extensions };
struct PreviewWindow { PreviewWindowKind window; };
struct PreviewDetails { DetailsSection section; };
struct PreviewTopProbe { std::filesystem::path path; };
struct PreviewWaveform { std::filesystem::path path; };

using PreviewRequest =
    std::variant<PreviewTab, PreviewTourStep, PreviewWindow, PreviewDetails, PreviewTopProbe, PreviewWaveform>;

// Nothing for an absent value, a value without a colon, an unknown key or a value that
// matches nothing. Keys are case-sensitive; words are compared ignoring ASCII case.
std::optional<PreviewRequest> parse_preview_option(std::string_view value);

// Reads the environment variable; nothing when it is absent or not valid UTF-8.
std::optional<PreviewRequest> preview_option_from_environment();

}  // namespace qv::app