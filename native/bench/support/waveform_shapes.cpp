/*
 * Generates repeatable waveforms by arithmetic on the timestamp or sample number, with no random
 * source. The two VCD writers append text to a buffered file that spills to disk as it fills,
 * while the capture is built whole in memory and then handed to the program's own recording or VCD
 * writer.
 */
#include "support/waveform_shapes.h"

#include <fstream>
#include <string>
#include <utility>

#include "formats/qm/recording_writer.h"
#include "formats/vcd/vcd_writer.h"

namespace qv::bench {
namespace {

// Signal p gets the identifier "v" plus its number, which the value lines of both writers must
// repeat.
std::string declarations(std::size_t signals) {
    std::string text = "$timescale 1 us $end\n$scope module bench $end\n";
    for (std::size_t p = 0; p < signals; ++p) text += "$var wire 1 v" + std::to_string(p) + " SIG" + std::to_string(p) + " $end\n";
    return text + "$upscope $end\n$enddefinitions $end\n";
}

// Text appended in memory and written out a MiB at a time.
class ChunkedFile {
public:
    explicit ChunkedFile(const std::filesystem::path& path) : out_(path, std::ios::binary | std::ios::trunc) {}
    std::string& text() { return text_; }
    // Includes text not yet written out, so a byte budget does not depend on when the buffer is
    // flushed.
    std::uint64_t bytes() const { return written_ + text_.size(); }
    // Called after each whole timestamp, so the buffer may pass a MiB by one timestamp's text.
    void flush_full() {
        if (text_.size() >= (1u << 20)) flush();
    }
    bool finish() {
        flush();
        out_.close();
        // Stream errors stick, so this one check after closing covers a failed open, write or
        // close.
        return static_cast<bool>(out_);
    }

private:
    void flush() {
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        written_ += text_.size();
        text_.clear();
    }
    std::ofstream out_;
    std::string text_;
    std::uint64_t written_ = 0;
};

}  // namespace

bool write_narrow_vcd(const std::filesystem::path& path, std::uint64_t timestamps, std::uint64_t max_bytes) {
    ChunkedFile file(path);
    file.text() = declarations(8);
    int level[8] = {};
    for (std::uint64_t t = 0; t < timestamps && file.bytes() < max_bytes; ++t) {
        // 5 and 8 share no factor, so every 8 timestamps visit each signal once: 0, 5, 2, 7, 4, 1,
        // 6, 3. t / 8 moves the start of the next round, which begins at 1.
        const std::size_t p = (t * 5 + t / 8) % 8;
        level[p] ^= 1;
        std::string& text = file.text();
        text += '#';
        text += std::to_string(t * 10);
        text += '\n';
        text += static_cast<char>('0' + level[p]);
        text += 'v';
        // One digit is enough because p stays below 8.
        text += static_cast<char>('0' + p);
        text += '\n';
        file.flush_full();
    }
    return file.finish();
}

bool write_wide_vcd(const std::filesystem::path& path, std::size_t signals, std::uint64_t timestamps) {
    ChunkedFile file(path);
    file.text() = declarations(signals);
    for (std::uint64_t t = 0; t < timestamps; ++t) {
        std::string& text = file.text();
        text += '#' + std::to_string(t * 10) + '\n';
        for (std::size_t p = 0; p < signals; ++p) {
            // Shifts run from 3 to 10: signal 0 toggles every 8 timestamps, signal 7 every 1024,
            // and signal 8 repeats signal 0.
            const unsigned shift = static_cast<unsigned>(p % 8 + 3);
            // Bit `shift` of t can change only at multiples of 2^shift, so other timestamps need
            // no line. Timestamp 0 gives every signal its starting value.
            if (t != 0 && t % (std::uint64_t{1} << shift) != 0) continue;
            text += ((t >> shift) & 1) ? '1' : '0';
            text += 'v' + std::to_string(p) + '\n';
        }
        file.flush_full();
    }
    return file.finish();
}

GeneratedCapture generate_capture(std::uint64_t samples, std::size_t pins) {
    GeneratedCapture capture;
    capture.device.id = "bench";
    capture.device.name = "Bench device";
    for (std::size_t p = 0; p < pins; ++p) {
        model::Pin pin;
        pin.id = "IO_L" + std::to_string(p) + "P_T1_MRCC_14";
        pin.name = pin.id;
        pin.number = "A" + std::to_string(p);
        pin.port = pin.name;
        pin.direction = model::PinDirection::Bidir;
        pin.display_order = static_cast<std::uint32_t>(p);
        pin.visible = true;
        capture.device.pins.push_back(pin);
    }
    capture.samples.resize(samples);
    for (std::uint64_t i = 0; i < samples; ++i) {
        auto& s = capture.samples[i];
        s.levels.resize(pins);
        s.drives.resize(pins);
        for (std::size_t p = 0; p < pins; ++p) {
            // The pin shows one bit of the sample number: pin 0 flips every sample, pin 3 every 8,
            // pin 15 every 32768, and pin 16 starts over like pin 0.
            s.levels[p] = static_cast<std::uint8_t>((i >> (p % 16)) & 1);
            // Every third pin holds a constant 2; the others drive the same value as their level.
            s.drives[p] = static_cast<std::uint8_t>(p % 3 == 0 ? 2 : (i >> (p % 16)) & 1);
        }
        s.index = i;
        s.time_us = i * 1000;
    }
    return capture;
}

std::string save_capture_recording(GeneratedCapture capture, const std::filesystem::path& path) {
    formats::qm::RecordingWriteInput input;
    input.path = path;
    input.device = std::move(capture.device);
    input.sample_count = capture.samples.size();
    input.source = "generated-test";
    // One segment spans the whole capture; an empty capture has no last sample to end it and gets
    // none. This and the sample count must be read before the samples are moved out below.
    if (!capture.samples.empty()) input.segments.push_back({0, capture.samples.back().time_us, std::nullopt});
    input.tail = std::move(capture.samples);
    auto saved = formats::qm::write_recording(input, {});
    return saved ? "" : saved.error().message();
}

std::string export_capture_vcd(const GeneratedCapture& capture, const std::filesystem::path& path) {
    auto written = formats::vcd::write_vcd_file(path, capture.device, capture.samples);
    return written ? "" : written.error().message();
}

}  // namespace qv::bench
