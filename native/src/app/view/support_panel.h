#pragma once
// The First-use & Support window's rules: the recorded JTAG error reduced to a category with its
// advice, where the shown waveform came from, the snapshot of allow-listed facts and its JSON
// summary, the compatibility table and the window's fixed texts.

#include "backends/adapter_descriptor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::app::view {

enum class SupportErrorCategory : std::uint8_t {
    None = 0,
    ToolUnavailable = 1,
    IdentityMismatch = 2,
    Access = 3,
    Transport = 4,
    Unknown = 5,
};

// Absent text: None. Otherwise the ASCII-lowercased text is searched, first rule that matches wins.
SupportErrorCategory support_error_category(std::optional<std::string_view> jtag_error_text);
std::string_view category_variant_name(SupportErrorCategory category);  // "ToolUnavailable"
std::string_view category_json_name(SupportErrorCategory category);     // "tool_unavailable"
std::string_view category_advice(SupportErrorCategory category);        // English

enum class SupportProvenance : std::uint8_t { Synthetic = 0, Hardware = 1, Other = 2 };

SupportProvenance support_provenance(std::string_view waveform_source);
std::string_view provenance_json_name(SupportProvenance provenance);

struct SupportAdapter {
    backends::AdapterKind kind = backends::AdapterKind::FtdiMpsse;
    std::uint16_t vid = 0, pid = 0;
};

// Only facts that identify neither the user nor the board: no serials, paths or error texts.
struct SupportSnapshot {
    std::uint8_t schema = 1;
    std::string version;
    std::string platform;
    std::optional<SupportAdapter> adapter;
    bool connected = false;
    bool ftdi_enumeration_ok = false;
    bool jtagconfig_found = false;
    bool quartus_stp_found = false;
    SupportErrorCategory error = SupportErrorCategory::None;
    SupportProvenance provenance = SupportProvenance::Other;
    std::uint64_t displayed_samples = 0;
    std::uint64_t dropped_samples = 0;
};

// Pretty-printed with two spaces, keys in their fixed order; nothing when it cannot be written.
std::optional<std::string> support_summary_json(const SupportSnapshot& snapshot);

enum class DemoAction : std::uint8_t { None = 0, Start = 1, Exit = 2 };

// The demo's generation time as its status line gives it: whole milliseconds ("247"), one
// decimal below ten ("3.4") so that a fast run does not read 0.
std::string demo_elapsed_ms_text(double ms);

struct CompatibilityRow {
    std::string_view family, prerequisite, evidence;  // shown as they stand in both languages
};
const std::array<CompatibilityRow, 4>& compatibility_rows();
inline constexpr CompatibilityRow COMPATIBILITY_HEADER{"Family", "Backend prerequisite", "IDCODE / capture evidence"};

inline constexpr std::string_view SUPPORT_WINDOW_TITLE = "First-use & Support";
inline constexpr float SUPPORT_WINDOW_WIDTH = 640;
inline constexpr std::string_view DEMO_HEADING = "Try without hardware";
inline constexpr std::string_view DEMO_EXPLANATION =
    "Demo uses the existing 32-lane waveform generator. It is synthetic data, not a device measurement. Entry "
    "requires an empty waveform, disconnected hardware and no pending operation.";
inline constexpr std::string_view START_DEMO = "Start Demo (synthetic)";
inline constexpr std::string_view EXIT_DEMO = "Exit Demo: discard synthetic waveform and restore device selection";
inline constexpr std::string_view DEMO_HINT =
    "In the demo: select a lane in the Pins panel, zoom and pan the waveform, place cursors and read their values. "
    "Hardware trigger acquisition needs a real target.";
inline constexpr std::string_view COMPATIBILITY_HEADING = "Compatibility evidence \u2014 this build";
inline constexpr std::string_view COMPATIBILITY_NOTE =
    "Backend presence is not physical compatibility. No cable/board combination has been newly validated for this "
    "build.";
inline constexpr std::string_view ERROR_HEADING = "Next action for the recorded error";
inline constexpr std::string_view ERROR_CATEGORY_LINE = "Category: {error}";
inline constexpr std::string_view ERROR_STAYS_LOCAL =
    "The original error stays in the local System Log; it is not copied into the support summary.";
inline constexpr std::string_view PREVIEW_HEADING = "Preview before sharing";
inline constexpr std::string_view PREVIEW_ALLOWLIST =
    "Local-only allowlist: version/platform, adapter family/VID/PID, tool availability, safe error category, sample "
    "counts and provenance. No serials, paths, logs, BSDL, waveform values, account or customer names. Nothing is "
    "uploaded.";
inline constexpr std::string_view GENERATE_PREVIEW = "Generate / refresh preview";
inline constexpr std::string_view SUMMARY_UNAVAILABLE = "Summary unavailable";
inline constexpr std::string_view PREVIEW_SNAPSHOT_NOTE = "Snapshot: refresh after changing connection or capture state.";
inline constexpr std::string_view COPY_PREVIEW = "Copy this preview";

}  // namespace qv::app::view
