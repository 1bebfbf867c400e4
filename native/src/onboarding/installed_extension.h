#pragma once
// Installation records of the feature packages: extensions/<package id>/installed.json in the
// per-user folder. A package counts as installed exactly while a valid, matching record exists.

#include "base/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace qv::onboarding {

inline constexpr std::string_view INSTALLED_EXTENSION_SCHEMA = "quellmar.installed-extension/v1";
inline constexpr std::uintmax_t INSTALLED_RECORD_MAX_BYTES = 4096;

enum class ExtensionStateErrorKind { Unavailable, Read, Write, Invalid };

struct ExtensionStateError {
    ExtensionStateErrorKind kind = ExtensionStateErrorKind::Invalid;
    std::string os_error;  // only for Read and Write

    std::string message() const;
};

struct InstalledExtensionRecord {
    std::string schema;
    std::string extension_id;
    std::string package_version;
    bool bundled = true;
};

// One of the seven feature packages the program knows.
struct FeaturePackage {
    std::string_view id;
    std::string_view expected_version;
};

inline constexpr FeaturePackage CPU_BOUNDARY_IO_PACKAGE{"quellmar.cpu-boundary-io", "0.1.0-beta.1"};
inline constexpr FeaturePackage WAVEFORM_COMPARE_PACKAGE{"quellmar.waveform-compare", "0.1.0-beta.1"};
inline constexpr FeaturePackage WAVEFORM_CONVERTER_PACKAGE{"quellmar.waveform-converter", "0.1.0-beta.1"};
inline constexpr FeaturePackage TOPJTAG_IMPORT_PACKAGE{"quellmar.topjtag-import", "0.1.0-beta.1"};
inline constexpr FeaturePackage MCU_DEBUG_PACKAGE{"quellmar.mcu-debug", "0.1.0-alpha.1"};
inline constexpr FeaturePackage CPU_DEBUG_PACKAGE{"quellmar.cpu-debug", "0.1.0-alpha.1"};
inline constexpr FeaturePackage AGENT_MCP_PACKAGE{"quellmar.agent-mcp", "0.1.0-beta.2"};

// The per-user folder joined with "extensions"; creates nothing.
Result<std::filesystem::path, ExtensionStateError> extensions_dir();
// The same from an already looked-up per-user folder (its own error is discarded).
Result<std::filesystem::path, ExtensionStateError> extensions_dir_in(
    const Result<std::filesystem::path, std::string>& per_user_folder);

// Installed yes/no; "no" also for a missing file and for a well-formed record of another
// package, version or schema.
Result<bool, ExtensionStateError> read_installed_extension(const std::filesystem::path& extensions_folder,
                                                           std::string_view package_id,
                                                           std::string_view expected_version);

Status<ExtensionStateError> write_installed_extension_record(const std::filesystem::path& extensions_folder,
                                                             std::string_view package_id,
                                                             std::string_view package_version);

Status<ExtensionStateError> remove_installed_extension_record(const std::filesystem::path& extensions_folder,
                                                              std::string_view package_id);

// The record's exact bytes on disk (pretty JSON, two-space indent, no final newline).
std::string installed_extension_json(const InstalledExtensionRecord& record);

}  // namespace qv::onboarding