/*
 * Reads a file once, block by block, and runs two tests on the same bytes: the first 20 are kept
 * for the ELF header check, and each block is fed to MarkerSearch. check_program_identity accepts
 * the file only if both tests pass. A read failure gives WriteFailed, so callers can tell it from
 * a file that was read but is not this program.
 */
#include "updater/program_identity.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/file_blocks.h"

namespace qv::updater {
namespace {

// Referenced by address, so it lies whole in the program's read-only data, where the search of
// a copy finds it.
constexpr char kMarker[] = "QuellmarVorn program image, apply-update marker 1";

constexpr std::size_t kHeadBytes = 20;  // up to and including e_machine
constexpr unsigned char kElfClass64 = 2;
constexpr unsigned char kElfClass32 = 1;
constexpr unsigned char kLittleEndian = 1;
constexpr unsigned char kBigEndian = 2;
constexpr std::uint16_t kTypeExecutable = 2;
constexpr std::uint16_t kTypeShared = 3;

constexpr std::uint16_t own_machine() {
#if defined(__x86_64__)
    return 62;
#elif defined(__aarch64__)
    return 183;
#elif defined(__i386__)
    return 3;
#elif defined(__arm__)
    return 40;
#elif defined(__riscv)
    return 243;
#else
    return 0;  // unknown here: the processor is not compared
#endif
}

// Reads two bytes in this machine's own order, so it is right only for a header whose byte-order
// field has already matched. On a little-endian machine the bytes 3e 00 give 0x003e, which is 62.
std::uint16_t half_word(std::span<const unsigned char> head, std::size_t at) {
    const auto first = static_cast<std::uint16_t>(head[at]);
    const auto second = static_cast<std::uint16_t>(head[at + 1]);
    if constexpr (std::endian::native == std::endian::little) return static_cast<std::uint16_t>(first | (second << 8));
    return static_cast<std::uint16_t>((first << 8) | second);
}

}  // namespace

std::string_view program_marker() { return kMarker; }

bool is_executable_image(std::span<const unsigned char> head) {
    // Comes first because the checks below read up to byte 19.
    if (head.size() < kHeadBytes) return false;
    if (head[0] != 0x7f || head[1] != 'E' || head[2] != 'L' || head[3] != 'F') return false;
    if (head[4] != (sizeof(void*) == 8 ? kElfClass64 : kElfClass32)) return false;
    if (head[5] != (std::endian::native == std::endian::little ? kLittleEndian : kBigEndian)) return false;
    const std::uint16_t type = half_word(head, 16);
    if (type != kTypeExecutable && type != kTypeShared) return false;
    return own_machine() == 0 || half_word(head, 18) == own_machine();
}

// matched_ survives between calls, which is how a marker split across blocks is found. It reaches
// the marker's length only together with found_, and the early return then keeps the index in
// range.
void MarkerSearch::feed(std::span<const unsigned char> bytes) {
    const std::string_view marker = program_marker();
    for (const unsigned char byte : bytes) {
        if (found_) return;
        // The marker's first letter occurs in it only once, so a mismatch restarts at this byte.
        if (static_cast<char>(byte) == marker[matched_]) {
            if (++matched_ == marker.size()) found_ = true;
        } else {
            // After "Que", a second "Q" leaves one byte matched, not zero.
            matched_ = static_cast<char>(byte) == marker[0] ? 1 : 0;
        }
    }
}

Status<UpdateError> check_program_identity(const std::filesystem::path& path) {
    std::array<unsigned char, kHeadBytes> head{};
    std::size_t head_filled = 0;
    MarkerSearch search;
    std::vector<unsigned char> block(64 * 1024);
    auto read = platform::read_file_blocks(path, block, [&](std::span<const unsigned char> bytes) {
        for (std::size_t i = 0; i < bytes.size() && head_filled < head.size(); ++i) head[head_filled++] = bytes[i];
        search.feed(bytes);
    });
    if (!read) return err(UpdateError::with_io(UpdateErrorKind::WriteFailed, read.error()));
    // A file shorter than 20 bytes hands over only the bytes it had, so the size test refuses it.
    if (!is_executable_image(std::span<const unsigned char>(head.data(), head_filled)) || !search.found())
        return err(UpdateError::simple(UpdateErrorKind::NotInstalledCopy));
    return ok_unit();
}

}  // namespace qv::updater
