/*
 * Devices are written as JSON, optionally gzipped, and read back to show that the writer and
 * reader agree. GunzipSource hands the text over in tiny pieces, so the streaming reader must cope
 * with tokens split between chunks. The same faulty text is also read from memory and from the
 * stream, and a source that fails midway shows how its error reaches the caller.
 */
#include "model/device_json_reader.h"
#include "model/device_json_writer.h"

#include "support/sample_device.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace qv::model {
namespace {

std::string gzip(std::string_view text) {
    // Adding 16 to the window bits of 15 selects the gzip wrapper. The output is sized by
    // deflateBound, so a single call with Z_FINISH can reach the end of the stream.
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Inflates `compressed` a few bytes at a time, like a file read through a decompressor.
class GunzipSource {
public:
    // The stream points into compressed_, and zlib's state refers back to the stream object, so an
    // instance has to stay in place. The tests therefore pass it with std::ref.
    explicit GunzipSource(std::string compressed) : compressed_(std::move(compressed)) {
        inflateInit2(&stream_, 15 + 16);
        stream_.next_in = reinterpret_cast<Bytef*>(compressed_.data());
        stream_.avail_in = static_cast<uInt>(compressed_.size());
    }
    ~GunzipSource() { inflateEnd(&stream_); }

    Result<std::size_t, std::string> operator()(std::span<char> buffer) {
        // Zero bytes tell the reader that the input has ended; inflate must not be asked for more
        // after its stream end.
        if (finished_) return std::size_t{0};
        stream_.next_out = reinterpret_cast<Bytef*>(buffer.data());
        // At most seven bytes go out per call, whatever the buffer size, which splits longer keys
        // and strings.
        stream_.avail_out = static_cast<uInt>(std::min<std::size_t>(buffer.size(), 7));
        const int status = inflate(&stream_, Z_NO_FLUSH);
        if (status == Z_STREAM_END) finished_ = true;
        else if (status != Z_OK) return err(std::string("corrupt deflate stream"));
        return static_cast<std::size_t>(stream_.next_out - reinterpret_cast<Bytef*>(buffer.data()));
    }

private:
    std::string compressed_;
    z_stream stream_{};
    bool finished_ = false;
};

// These fields are not carried through the JSON, so the expected device has to be reset before it
// is compared.
JtagDevice without_runtime_fields(JtagDevice device) {
    device.sample_needs_review = false;
    for (Pin& pin : device.pins) pin.drive.reset();
    return device;
}

TEST(DeviceJsonRoundTrip, CompressedRecordingGivesTheSameDevice) {
    JtagDevice device = test::sample_device();
    // The name mixes characters that need JSON escapes with a three-byte UTF-8 character that a
    // chunk boundary may split.
    device.pins[1].name = "quote\" back\\ tab\t ctl\x01 \xE4\xB8\xAD";
    device.sample_needs_review = true;
    device.pins[0].drive = LogicState::Z;
    GunzipSource source(gzip(device_to_compact_json(device)));
    auto read = deserialize_recording_device(std::ref(source));
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_TRUE(read.value().has_value());
    EXPECT_EQ(*read.value(), without_runtime_fields(device));
}

TEST(DeviceJsonRoundTrip, WorkspaceTextAndRecordingStreamAgree) {
    std::string text;
    base::json::JsonWriter writer = base::json::JsonWriter::into(text, base::json::JsonStyle::Pretty);
    // The workspace writer emits only the elements; the caller opens and closes the array around
    // them.
    writer.begin_array();
    const JtagDevice devices[] = {test::sample_device(), JtagDevice{}};
    write_workspace_devices(writer, devices);
    writer.end_array();
    auto workspace = deserialize_workspace_devices(text);
    ASSERT_TRUE(workspace.ok()) << workspace.error();
    ASSERT_EQ(workspace.value().size(), 2u);
    EXPECT_EQ(workspace.value()[0], test::sample_device());
    EXPECT_EQ(workspace.value()[1], JtagDevice{});

    // The same faulty text gives the same message from memory and from a stream.
    const std::string bad = "{\"pins\":[{},\n{\"visible\":1}]}";
    GunzipSource source(gzip(bad));
    auto streamed = deserialize_recording_device(std::ref(source));
    auto in_memory = deserialize_recording_device_text(bad);
    ASSERT_FALSE(streamed.ok());
    ASSERT_FALSE(in_memory.ok());
    EXPECT_EQ(streamed.error(), in_memory.error());
    // The number 1 is in column 12 and the position given is 13, just behind it.
    EXPECT_EQ(streamed.error(), "invalid type: integer `1`, expected a boolean at line 2 column 13");
}

TEST(DeviceJsonRoundTrip, SourceFailureIsPassedUpUnchanged) {
    const std::string text = device_to_compact_json(test::sample_device());
    std::size_t served = 0;
    base::json::ByteChunkSource failing = [&](std::span<char> buffer) -> Result<std::size_t, std::string> {
        // With a buffer of at least 20 bytes, two calls serve 40 bytes and the third fails in the
        // middle of the document.
        if (served >= 40) return err(std::string("corrupt deflate stream"));
        const std::size_t count = std::min<std::size_t>(buffer.size(), 20);
        std::memcpy(buffer.data(), text.data() + served, count);
        served += count;
        return count;
    };
    auto read = deserialize_recording_device(failing);
    ASSERT_FALSE(read.ok());
    // The source's own text comes back without a position suffix, so a read failure is not
    // mistaken for a JSON error.
    EXPECT_EQ(read.error(), "corrupt deflate stream");
}

}  // namespace
}  // namespace qv::model
