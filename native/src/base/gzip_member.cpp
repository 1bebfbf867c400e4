/*
 * Streams one gzip member through fixed buffers. GzipMemberWriter sends the header to its sink
 * when built, deflates each write through pump, and adds the trailer in finish; the destructor
 * only frees zlib's state, so a member without finish stays incomplete. GzipMemberReader pulls
 * compressed bytes from its source as inflate uses them up and decodes into the caller's buffer.
 * Both hold on to a failure: the writer through ok_, the reader by returning the stored error
 * again. gunzip_member runs the reader over bytes already in memory.
 */
#include "base/gzip_member.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <vector>

namespace qv::base {

namespace {
// Deflate, no flags, zero time, OS 255: nothing here depends on the clock or the machine.
constexpr std::array<std::uint8_t, 10> kGzipHeader = {0x1F, 0x8B, 0x08, 0x00, 0x00,
                                                      0x00, 0x00, 0x00, 0x00, 0xFF};
constexpr std::size_t kOutChunk = 32768;
}  // namespace

struct GzipMemberWriter::State {
    z_stream stream{};
    bool initialised = false;
    bool finished = false;
    std::uint32_t crc = 0;
    std::uint32_t length = 0;
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(kOutChunk);
};

GzipMemberWriter::GzipMemberWriter(ByteSink sink, int level)
    : state_(std::make_unique<State>()), sink_(std::move(sink)) {
    // Raw deflate (negative window bits): the header and trailer are ours.
    if (deflateInit2(&state_->stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        ok_ = false;
        return;
    }
    state_->initialised = true;
    state_->crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
    ok_ = sink_(kGzipHeader);
}

GzipMemberWriter::~GzipMemberWriter() {
    if (state_->initialised) deflateEnd(&state_->stream);
}

// Expects next_in and avail_in to be set, and hands the output to the sink one chunk at a time.
// With Z_NO_FLUSH zlib may keep some output back for later calls; Z_FINISH drives it all out.
bool GzipMemberWriter::pump(int flush) {
    auto& s = state_->stream;
    for (;;) {
        s.next_out = state_->out.data();
        s.avail_out = static_cast<uInt>(state_->out.size());
        const int rc = deflate(&s, flush);
        // Z_BUF_ERROR is no failure here: it only says a round had nothing left to do, as after a
        // chunk that was filled exactly.
        if (rc == Z_STREAM_ERROR) return ok_ = false;
        const std::size_t produced = state_->out.size() - s.avail_out;
        if (produced > 0 && !sink_(std::span<const std::uint8_t>(state_->out.data(), produced)))
            return ok_ = false;
        // Used-up input is not enough to stop: a full chunk may mean more output is waiting, so
        // another round runs until some room is left over.
        if (flush == Z_FINISH) {
            if (rc == Z_STREAM_END) return true;
        } else if (s.avail_in == 0 && s.avail_out != 0) {
            return true;
        }
    }
}

bool GzipMemberWriter::write(std::span<const std::uint8_t> bytes) {
    if (!ok_ || state_->finished) return false;
    auto& s = state_->stream;
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        // zlib counts input in a 32-bit uInt, so large spans go in pieces of at most 1 GiB: 2.5
        // GiB takes three rounds.
        const std::size_t piece = std::min<std::size_t>(bytes.size() - offset, 1u << 30);
        const auto* data = bytes.data() + offset;
        // The CRC and the length cover the text before compression, as the trailer requires.
        state_->crc = static_cast<std::uint32_t>(crc32(state_->crc, data, static_cast<uInt>(piece)));
        state_->length += static_cast<std::uint32_t>(piece);  // modulo 2^32 by design
        s.next_in = const_cast<Bytef*>(data);
        s.avail_in = static_cast<uInt>(piece);
        if (!pump(Z_NO_FLUSH)) return false;
        offset += piece;
    }
    return true;
}

bool GzipMemberWriter::write(std::string_view text) {
    return write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                               text.size()));
}

// Works once, and then closes the writer to further writes. With no write before it, the result is
// a valid member of empty text.
bool GzipMemberWriter::finish() {
    if (!ok_ || state_->finished) return false;
    auto& s = state_->stream;
    s.next_in = nullptr;
    s.avail_in = 0;
    // Must come before the trailer, since it sends out the compressed bytes zlib still holds.
    if (!pump(Z_FINISH)) return false;
    state_->finished = true;
    std::array<std::uint8_t, 8> trailer{};
    for (int i = 0; i < 4; ++i) {
        trailer[i] = static_cast<std::uint8_t>(state_->crc >> (8 * i));
        trailer[4 + i] = static_cast<std::uint8_t>(state_->length >> (8 * i));
    }
    return ok_ = sink_(trailer);
}

struct GzipMemberReader::State {
    z_stream stream{};
    bool initialised = false;
    bool done = false;
    bool input_ended = false;
    std::optional<GzipReadError> failed;
    ByteSource source;
    std::uint64_t max_output = 0;
    std::uint64_t produced = 0;
    std::vector<std::uint8_t> in;
};

GzipMemberReader::GzipMemberReader(ByteSource source, std::uint64_t max_output,
                                   std::size_t input_buffer)
    : state_(std::make_unique<State>()) {
    state_->source = std::move(source);
    state_->max_output = max_output;
    // Never empty, because a source that delivers zero bytes is taken to have ended.
    state_->in.resize(input_buffer == 0 ? 1 : input_buffer);
    // 16 + 15: zlib parses the gzip header (any flags) and checks the trailer.
    if (inflateInit2(&state_->stream, 16 + 15) == Z_OK) {
        state_->initialised = true;
    } else {
        state_->failed = GzipReadError{GzipReadError::Kind::Corrupt, "unable to start gzip decoder"};
    }
}

GzipMemberReader::~GzipMemberReader() {
    if (state_->initialised) inflateEnd(&state_->stream);
}

std::uint64_t GzipMemberReader::decoded_bytes() const { return state_->produced; }

// For a non-empty `out`, 0 means the member has ended and zlib has checked its trailer; until then
// a successful call gives at least one byte. After the end the source is not asked again, so bytes
// behind the member are not decoded.
Result<std::size_t, GzipReadError> GzipMemberReader::read(std::span<std::uint8_t> out) {
    auto& st = *state_;
    if (st.failed) return err(*st.failed);
    if (st.done || out.empty()) return std::size_t{0};
    auto& s = st.stream;
    auto fail = [&](GzipReadError::Kind kind, std::string message) -> Result<std::size_t, GzipReadError> {
        st.failed = GzipReadError{kind, std::move(message)};
        return err(*st.failed);
    };
    s.next_out = out.data();
    // One call fills at most 1 GiB, so callers must go by the returned count.
    s.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size(), 1u << 30));
    const uInt wanted = s.avail_out;
    // Goes round until something is decoded, as inflate can take in input, such as the header,
    // without giving any output.
    while (s.avail_out == wanted) {
        if (s.avail_in == 0) {
            if (st.input_ended) return fail(GzipReadError::Kind::Truncated, "unexpected end of file");
            auto got = st.source(std::span<std::uint8_t>(st.in.data(), st.in.size()));
            if (!got) return fail(GzipReadError::Kind::Source, got.error());
            if (*got == 0) {
                st.input_ended = true;
                continue;  // let inflate report what it has; next round ends it
            }
            s.next_in = st.in.data();
            s.avail_in = static_cast<uInt>(*got);
        }
        const int rc = inflate(&s, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            st.done = true;
            break;
        }
        if (rc == Z_DATA_ERROR) {
            // zlib uses the same code for broken deflate data and for a trailer that does not
            // match; only its message tells them apart.
            const std::string msg = s.msg ? s.msg : "";
            if (msg.find("check") != std::string::npos)
                return fail(GzipReadError::Kind::Checksum,
                            "corrupt gzip stream does not have a matching checksum");
            return fail(GzipReadError::Kind::Corrupt, "corrupt deflate stream");
        }
        if (rc == Z_MEM_ERROR || rc == Z_NEED_DICT || rc == Z_STREAM_ERROR)
            return fail(GzipReadError::Kind::Corrupt, "corrupt deflate stream");
        if (rc == Z_BUF_ERROR && s.avail_in == 0 && st.input_ended)
            return fail(GzipReadError::Kind::Truncated, "unexpected end of file");
    }
    const std::size_t n = wanted - s.avail_out;
    st.produced += n;
    // Checked after decoding, so `out` may already hold the bytes that passed the limit, but they
    // are never reported as read. With a limit of 100, reads of 60 and 40 succeed and one more
    // byte fails.
    if (st.produced > st.max_output)
        return fail(GzipReadError::Kind::TooLarge, "decompressed data exceeds the load limit");
    return n;
}

// Empty or cut-off input ends as Truncated. An error drops the text decoded so far, and as each
// chunk is appended only after read has accepted it, the text never grows past `max_output`.
Result<std::string, GzipReadError> gunzip_member(std::span<const std::uint8_t> bytes,
                                                 std::uint64_t max_output) {
    std::size_t offset = 0;
    GzipMemberReader reader(
        [&](std::span<std::uint8_t> buf) -> Result<std::size_t, std::string> {
            // Gives 0 once all bytes are handed out, which the reader takes as the end of input.
            const std::size_t n = std::min(buf.size(), bytes.size() - offset);
            if (n > 0) std::memcpy(buf.data(), bytes.data() + offset, n);
            offset += n;
            return n;
        },
        max_output);
    std::string text;
    std::array<std::uint8_t, 16384> chunk{};
    for (;;) {
        auto got = reader.read(chunk);
        if (!got) return err(got.error());
        if (*got == 0) break;
        text.append(reinterpret_cast<const char*>(chunk.data()), *got);
    }
    return text;
}

}  // namespace qv::base
