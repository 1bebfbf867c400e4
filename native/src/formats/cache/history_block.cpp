/*
 * Saves retained samples as block files and reads them back. A file starts with an eight-byte
 * magic whose version character tells the reader how to go on: 1 is a plain body, 2 a gzip body, 3
 * a gzip body that also holds drives. The body is a sample count, a pin count and records of equal
 * size, with integers in little-endian order. The reader hides plain and compressed input behind
 * BlockByteReader, so a single decoder serves the three versions.
 */
#include "formats/cache/history_block.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "base/gzip_member.h"

namespace qv::formats::cache {

namespace {

constexpr std::size_t kFileBuffer = 1 << 20;
constexpr std::size_t kDecoderInput = 32768;
// Far above the longest boundary register the capture accepts (524,296 cells).
constexpr std::uint32_t kMaxBlockPins = 1u << 20;
constexpr std::array<char, 8> magic_for(char version) {
    return {'Q', 'M', 'H', 'I', 'S', 'T', version, '\0'};
}

// Shifting out the bytes, lowest first, makes the file independent of the host's byte order;
// get_u64 is the inverse.
void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::string errno_text(int e) { return std::system_category().message(e); }

// Reads exact byte counts from either a plain file or a gzip member.
class BlockByteReader {
public:
    virtual ~BlockByteReader() = default;
    virtual Status<std::string> read_exact(std::uint8_t* out, std::size_t n) = 0;
};

class FileBytes final : public BlockByteReader {
public:
    // Borrows the handle and does not close it, so the owner has to outlive this object.
    explicit FileBytes(std::FILE* f) : f_(f) {}
    Status<std::string> read_exact(std::uint8_t* out, std::size_t n) override {
        const std::size_t got = std::fread(out, 1, n, f_);
        if (got == n) return ok_unit();
        if (std::ferror(f_)) return err(std::string("unable to read history block: ") + errno_text(errno));
        return err(std::string("unexpected end of file"));
    }
    // Unlike read_exact, a short count is no error here, and zero means the end of the file.
    Result<std::size_t, std::string> read_some(std::span<std::uint8_t> buf) {
        const std::size_t got = std::fread(buf.data(), 1, buf.size(), f_);
        if (got == 0 && std::ferror(f_))
            return err(std::string("unable to read history block: ") + errno_text(errno));
        return got;
    }

private:
    std::FILE* f_;
};

class GzipBytes final : public BlockByteReader {
public:
    // The lambda keeps a reference to file, which must outlive this reader. Decompression starts
    // at the file's current position, so the magic has to be consumed first.
    explicit GzipBytes(FileBytes& file)
        : reader_([&file](std::span<std::uint8_t> buf) { return file.read_some(buf); },
                  UINT64_MAX, kDecoderInput) {}
    Status<std::string> read_exact(std::uint8_t* out, std::size_t n) override {
        std::size_t done = 0;
        // One call to the decompressor may deliver fewer bytes than asked for, so this repeats
        // until n are there.
        while (done < n) {
            auto got = reader_.read(std::span<std::uint8_t>(out + done, n - done));
            if (!got) return err(got.error().message);
            if (*got == 0) return err(std::string("unexpected end of file"));
            done += *got;
        }
        return ok_unit();
    }

private:
    base::GzipMemberReader reader_;
};

std::uint64_t get_u64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Samples are appended as they are decoded. If the file holds fewer records than its count
// announces, the call fails but the samples read so far stay in out.
Status<std::string> decode_history_block(BlockByteReader& in, bool with_drives,
                                         std::vector<model::HistorySample>& out) {
    std::array<std::uint8_t, 12> head{};
    if (auto r = in.read_exact(head.data(), head.size()); !r) return r;
    const std::uint64_t count = get_u64(head.data());
    const std::uint32_t pins = static_cast<std::uint32_t>(head[8]) | (static_cast<std::uint32_t>(head[9]) << 8) |
                               (static_cast<std::uint32_t>(head[10]) << 16) |
                               (static_cast<std::uint32_t>(head[11]) << 24);
    // A pin count beyond any boundary register would only make the record buffer huge.
    if (pins > kMaxBlockPins) return err(std::string("history block declares an implausible pin count"));
    // Four pins share a byte, rounded up: 5 pins take 2 bytes. With drives a record is then 16 + 2
    // * 2 = 20 bytes, the 16 being index and time.
    const std::size_t packed = (static_cast<std::size_t>(pins) + 3) / 4;
    std::vector<std::uint8_t> record(16 + packed * (with_drives ? 2 : 1));
    // Records are read one by one; the announced count never reserves memory up front.
    for (std::uint64_t k = 0; k < count; ++k) {
        if (auto r = in.read_exact(record.data(), record.size()); !r) return r;
        model::HistorySample s;
        s.index = get_u64(record.data());
        s.time_us = get_u64(record.data() + 8);
        auto unpack = [&](const std::uint8_t* base, model::PinCodes& values) {
            values = model::pooled_pin_codes();
            values.resize(pins);
            // The lowest two bits belong to the first pin: byte 0xE4 unpacks to 0, 1, 2, 3.
            for (std::uint32_t j = 0; j < pins; ++j) values[j] = (base[j / 4] >> (2 * (j % 4))) & 3;
        };
        unpack(record.data() + 16, s.levels);
        // Without drives in the file the list is left untouched, and an empty one is what makes
        // the writer choose version 2.
        if (with_drives) unpack(record.data() + 16 + packed, s.drives);
        out.push_back(std::move(s));
    }
    return ok_unit();
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

}  // namespace

// Eight digits are a minimum width, so larger block numbers simply give longer names.
std::string history_block_file_name(std::uint64_t block_number) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%08llu", static_cast<unsigned long long>(block_number));
    return std::string("block-") + digits + ".qmhist";
}

void pack_two_bit_values(std::span<const std::uint8_t> values, std::uint32_t count, std::uint8_t* out) {
    const std::size_t bytes = (static_cast<std::size_t>(count) + 3) / 4;
    // Clearing comes first because the loop only ORs bits in. out must have room for all these
    // bytes.
    std::memset(out, 0, bytes);
    for (std::uint32_t j = 0; j < count; ++j) {
        // Only two bits are kept, and a position past the end of values is stored as 3. Values {1,
        // 2} with a count of 3 give 1 + (2 << 2) + (3 << 4) = 57.
        const std::uint8_t v = j < values.size() ? (values[j] & 3) : 3;
        out[j / 4] |= static_cast<std::uint8_t>(v << (2 * (j % 4)));
    }
}

std::vector<std::uint8_t> encode_history_block_body(const std::vector<model::HistorySample>& samples,
                                                    bool with_drives) {
    std::uint32_t pins = 0;
    // The widest sample sets the pin count for the whole block. Shorter ones are padded with 3 and
    // come back at full width.
    for (const auto& s : samples) pins = std::max<std::uint32_t>(pins, static_cast<std::uint32_t>(s.levels.size()));
    const std::size_t packed = (static_cast<std::size_t>(pins) + 3) / 4;
    std::vector<std::uint8_t> body;
    body.reserve(12 + samples.size() * (16 + packed * (with_drives ? 2 : 1)));
    put_u64(body, samples.size());
    put_u32(body, pins);
    for (const auto& s : samples) {
        put_u64(body, s.index);
        put_u64(body, s.time_us);
        const std::size_t at = body.size();
        body.resize(at + packed * (with_drives ? 2 : 1));
        pack_two_bit_values(s.levels, pins, body.data() + at);
        // In a block with drives, a sample that has none is stored as all 3 and no longer reads
        // back as empty.
        if (with_drives) pack_two_bit_values(s.drives, pins, body.data() + at + packed);
    }
    return body;
}

Result<std::uint64_t, std::string> write_history_block(const std::filesystem::path& path,
                                                       const std::vector<model::HistorySample>& samples) {
    bool with_drives = false;
    // A single sample with drives is enough to make the whole block version 3.
    for (const auto& s : samples) with_drives = with_drives || !s.drives.empty();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return err("unable to create " + path.string() + ": " + errno_text(errno));
    // Only a file this call created is removed again.
    auto fail = [&](std::string message) -> Result<std::uint64_t, std::string> {
        // Closes the file before removing it; after the release further down this does nothing, so
        // fail stays usable there.
        file.reset();
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return err(std::move(message));
    };
    // The buffer has to be set before the first read or write on the stream.
    std::setvbuf(file.get(), nullptr, _IOFBF, kFileBuffer);
    const auto magic = magic_for(with_drives ? '3' : '2');
    if (std::fwrite(magic.data(), 1, magic.size(), file.get()) != magic.size())
        return fail("unable to write " + path.string() + ": " + errno_text(errno));
    std::string write_error;
    base::GzipMemberWriter gz(
        [&](std::span<const std::uint8_t> bytes) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size()) return true;
            // Saved at once, since later calls may change errno before the message is built.
            write_error = errno_text(errno);
            return false;
        },
        1);
    const auto body = encode_history_block_body(samples, with_drives);
    if (!gz.write(body) || !gz.finish())
        return fail("unable to write " + path.string() + ": " +
                    (write_error.empty() ? std::string("compression failed") : write_error));
    // Data may still sit in the stdio buffer, so a full disk might show up only here or at the
    // close.
    if (std::fflush(file.get()) != 0)
        return fail("unable to write " + path.string() + ": " + errno_text(errno));
    // Released so that the result of fclose can be checked, which FileCloser ignores, and so that
    // the handle is not closed twice.
    std::FILE* raw = file.release();
    if (std::fclose(raw) != 0) return fail("unable to close " + path.string() + ": " + errno_text(errno));
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return fail("unable to read the size of " + path.string() + ": " + ec.message());
    return static_cast<std::uint64_t>(size);
}

Status<std::string> read_history_block(const std::filesystem::path& path,
                                       std::vector<model::HistorySample>& out) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return err(errno_text(errno));
    std::setvbuf(file.get(), nullptr, _IOFBF, kFileBuffer);
    FileBytes bytes(file.get());
    std::array<std::uint8_t, 8> magic{};
    if (auto r = bytes.read_exact(magic.data(), magic.size()); !r) return r;
    auto is = [&](char version) {
        const auto m = magic_for(version);
        return std::memcmp(magic.data(), m.data(), 8) == 0;
    };
    // The eight magic bytes are already consumed, so either decoder starts right at the body.
    if (is('3') || is('2')) {
        GzipBytes gz(bytes);
        return decode_history_block(gz, is('3'), out);
    }
    if (is('1')) return decode_history_block(bytes, false, out);
    return err(path.string() + " is not a Quellmar history block");
}

}  // namespace qv::formats::cache
