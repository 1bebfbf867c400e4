#pragma once
// SHA-256 digests as lower-case hexadecimal text (Nettle underneath).

#include "base/result.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace qv::base {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::span<const std::uint8_t> bytes);
Sha256Digest sha256(std::string_view bytes);

std::string sha256_hex(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::string_view bytes);

std::string to_lower_hex(std::span<const std::uint8_t> bytes);

// A digest fed piece by piece, for data that never sits in memory whole.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void update(std::span<const char> bytes);
    Sha256Digest finish();

private:
    void* context_;  // Nettle's sha256_ctx
};

// Equal texts, compared in time that does not depend on where they first differ.
bool equal_in_constant_time(std::string_view a, std::string_view b);

// Streams the file through the digest in 64 KiB pieces; the error is the system's message
// prefixed with the path.
Result<std::string, std::string> sha256_file_hex(const std::filesystem::path& path);

}  // namespace qv::base