/*
 * Wraps Nettle's init, update and digest calls for data held in memory, fed in pieces or read from
 * a file. The one-shot functions keep the context on the stack, while Sha256Stream owns one on the
 * heap behind an untyped pointer, so its header does not need Nettle. The file function drives
 * such a stream and shares the hexadecimal conversion with the others.
 */
#include "base/sha256.h"

#include <nettle/sha2.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace qv::base {
namespace {

sha256_ctx* as_context(void* context) { return static_cast<sha256_ctx*>(context); }

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

Sha256Digest sha256(std::span<const std::uint8_t> bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), bytes.data());
    Sha256Digest digest{};
    sha256_digest(&context, digest.size(), digest.data());
    return digest;
}

Sha256Digest sha256(std::string_view bytes) {
    return sha256(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string to_lower_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // The high half comes first and leading zeros stay, so 0x0a gives "0a" and a digest is
        // always 64 characters.
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0f]);
    }
    return text;
}

Sha256Stream::Sha256Stream() : context_(new sha256_ctx) { sha256_init(as_context(context_)); }

// The cast restores the real type, since deleting through a void pointer is undefined.
Sha256Stream::~Sha256Stream() { delete as_context(context_); }

void Sha256Stream::update(std::span<const char> bytes) {
    sha256_update(as_context(context_), bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

Sha256Digest Sha256Stream::finish() {
    Sha256Digest digest{};
    // Nettle also resets the context here, so a later update starts a new message.
    sha256_digest(as_context(context_), digest.size(), digest.data());
    return digest;
}

bool equal_in_constant_time(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // Differing bits accumulate and are never cleared, so the loop runs over the full length
    // wherever the texts differ.
    for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) { return to_lower_hex(sha256(bytes)); }

std::string sha256_hex(std::string_view bytes) { return to_lower_hex(sha256(bytes)); }

Result<std::string, std::string> sha256_file_hex(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return err(path.string() + ": " + std::strerror(errno));
    Sha256Stream digest;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (n > 0) digest.update(std::span<const char>(buffer.data(), n));
        // A short read means either the end or an error, and ferror tells which. A file of exactly
        // 64 KiB needs a second read, which returns 0. After an error the partial digest is
        // dropped.
        if (n < buffer.size()) {
            if (std::ferror(file.get())) return err(path.string() + ": " + std::strerror(errno));
            break;
        }
    }
    return to_lower_hex(digest.finish());
}

}  // namespace qv::base
