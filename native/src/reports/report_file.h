#pragma once
// The pretty JSON file of a report export. The text goes to a temporary file beside the target
// that is renamed over it only when complete, so a failed export never leaves a half-written
// report (nor destroys an earlier one of the same name).

#include "base/json/json_writer.h"
#include "base/result.h"
#include "platform/io_error.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace qv::reports {

inline constexpr std::size_t kReportWriteBuffer = 8192;

enum class ReportFileErrorKind : std::uint8_t { Create, Write };

struct ReportFileError {
    ReportFileErrorKind kind = ReportFileErrorKind::Create;
    std::filesystem::path path;
    platform::IoError cause;  // travels with the error; not part of its text

    // "Unable to create {path}" or "Unable to write {path}".
    std::string text() const;
};

// Writes the document that `body` produces (one JSON value) pretty-printed: two-space
// indentation, ": " after keys, no line break after the last bracket.
Status<ReportFileError> write_pretty_json_stream(const std::filesystem::path& path,
                                                 const std::function<void(base::json::JsonWriter&)>& body);

// A value tree, keys in the tree's order (byte order for nlohmann::json), non-finite floats null.
Status<ReportFileError> write_pretty_json_file(const std::filesystem::path& path, const nlohmann::json& value);

}  // namespace qv::reports
