#pragma once
// The BSDL reader: one file's text becomes one device model. It reads a fixed subset of
// the language (entity, register lengths, pin map, port clause, boundary register,
// instruction opcodes, IDCODE register) and fails only when the device would have no
// name, no pins, or a malformed IDCODE register.

#include "base/result.h"
#include "model/jtag_device.h"
#include "formats/bsdl/bsdl_cells.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::formats::bsdl {

enum class BsdlErrorKind {
    NoEntityName,
    NoPinMap,
    IdcodeNotLiterals,
    IdcodeUnterminated,
    IdcodeTrailingOperator,
    IdcodeTooLong,
    IdcodePatternCount,
    IdcodePatternBits,
    IdcodePatternLsb,
    FileUnreadable,  // detail: the file reader's text
};

struct BsdlError {
    BsdlErrorKind kind = BsdlErrorKind::NoEntityName;
    std::string detail;

    std::string message() const;
};

// Longest joined IDCODE_REGISTER content accepted, in bytes, plus one.
inline constexpr std::size_t kIdcodeContentLimit = 2112;
inline constexpr std::size_t kMaxIdcodePatterns = 64;

Result<model::JtagDevice, BsdlError> parse_bsdl(std::string_view text, const std::filesystem::path& source_path);

// The endings a BSDL file goes by, without the dot: Import BSDL offers them, and a BSDL folder
// is searched for them whatever their case (vendors ship .bsd, .bsdl, .bsm and .BSD alike).
inline constexpr std::array<std::string_view, 4> kBsdlExtensions = {"bsd", "bsdl", "bsm", "txt"};
bool has_bsdl_extension(std::string_view file_name);

// Reads the file (a regular file of at most 16 MiB, UTF-8) and parses it.
Result<model::JtagDevice, BsdlError> parse_bsdl_file(const std::filesystem::path& path);

// Comments removed (from "--" to the end of the line, a carriage return before the line
// feed going with them), then CR LF pairs turned into LF.
std::string clean_bsdl_text(std::string_view text);

// The cells of a BOUNDARY_REGISTER body (quotes already removed, '&' already blanks).
std::vector<BsdlRawCell> collect_bsdl_captures(std::string_view register_text);

// Joins a chain of double-quoted literals separated by '&'.
Result<std::string, BsdlErrorKind> join_idcode_literals(std::string_view text);

}  // namespace qv::formats::bsdl