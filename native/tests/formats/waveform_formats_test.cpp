/*
 * Checks the table of waveform formats and then uses it to drive real files through the writers
 * and the loader. The first tests hold the table to its own rules and to the lookups by id, key
 * and path. The later ones write a small generated waveform with each writer the table offers, and
 * where the format can also be read they load it back and compare. A format added to the table is
 * thereby tested without a new case here, provided that it can represent the fixture.
 */
#include "formats/waveform_formats.h"
#include "formats/png/png_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/ascii_text.h"
#include "formats/waveform_loader.h"
#include "support/recording_test_support.h"

namespace qv::formats {
namespace {

TEST(WaveformFormats, EveryRowIsConsistent) {
    std::set<WaveformFormatId> ids;
    std::set<std::string_view> keys;
    // Filled across all rows, since a path lookup can return only one format per extension.
    // Converter extensions are kept apart because they may repeat a format's own.
    std::set<std::string> extensions, converter_extensions;
    for (const WaveformFormat& format : waveform_formats()) {
        SCOPED_TRACE(format.key);
        EXPECT_TRUE(ids.insert(format.id).second);
        EXPECT_TRUE(keys.insert(format.key).second);
        // Compares addresses: the lookup must return the table's own row, not an equal copy.
        EXPECT_EQ(&waveform_format(format.id), &format);
        EXPECT_FALSE(format.display_name.empty());
        EXPECT_FALSE(format.extensions.empty());
        for (const std::string_view extension : format.extensions) {
            // Table extensions must be lower case already; the path lookup accepts any case in the
            // path.
            EXPECT_EQ(base::ascii_lower(extension), extension);
            EXPECT_TRUE(extensions.insert(std::string(extension)).second) << extension << " is claimed twice";
        }
        EXPECT_TRUE(format.read || format.write) << "a format with neither direction";
        EXPECT_FALSE(format.label.empty());
        EXPECT_FALSE(format.keeps.empty());
        for (const std::string_view extension : format.converter_extensions)
            EXPECT_TRUE(converter_extensions.insert(std::string(extension)).second) << extension << " is converted two ways";
        // What an agent may export to, the program writes, under the format's first extension.
        if (format.agent_export) {
            EXPECT_TRUE(format.write);
            EXPECT_EQ(agent_export_format(format.key), &format);
        }
        // A writable format has a Save dialog filter for one of its own extensions.
        EXPECT_EQ(format.save_filter.has_value(), format.write != nullptr);
        if (format.save_filter) {
            EXPECT_FALSE(format.save_filter->name.empty());
            EXPECT_TRUE(std::count(format.extensions.begin(), format.extensions.end(), format.save_filter->extension));
        }
    }
    // The exact set is pinned, so adding or removing a converter extension needs a change here
    // too.
    EXPECT_EQ(converter_extensions, (std::set<std::string>{"qm", "qmwave", "csv", "vcd"}));
    EXPECT_EQ(agent_export_format("qm"), nullptr);
}

TEST(WaveformFormats, ExtensionsMatchInAnyAsciiCase) {
    // Only the text after the last dot of the file name counts. A leading dot alone begins a name
    // (".vcd"), and a trailing slash leaves no file name, so both give no format.
    const struct {
        const char* path;
        std::optional<WaveformFormatId> format;
    } cases[] = {
        {"a.vcd", WaveformFormatId::Vcd},
        {"/x/a.VCD", WaveformFormatId::Vcd},
        {"x.y.Vcd", WaveformFormatId::Vcd},
        {"run.QM", WaveformFormatId::NativeRecording},
        {"a.json", WaveformFormatId::LegacyRecording},
        {"out.csv", WaveformFormatId::Csv},
        {"a.vcdx", std::nullopt},
        {".vcd", std::nullopt},
        {"vcd", std::nullopt},
        {"a.", std::nullopt},
        {"..", std::nullopt},
        {"dir.vcd/", std::nullopt},
    };
    for (const auto& c : cases) {
        const WaveformFormat* found = waveform_format_for_path(c.path);
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.format) << c.path;
    }
}

// Three pins, of which the power pin is not listed as a signal and stays at 1. The clock
// alternates with each sample, and the data pin holds each of its four levels for three samples:
// samples 6 to 8 have level 2, and sample 12 starts again at 0.
model::LoadedWaveform round_trip_fixture() {
    model::LoadedWaveform w;
    w.device = test::make_device({test::make_pin("A1", "CLK"), test::make_pin("B2", "DATA", model::PinDirection::Bidir),
                                     test::make_pin("C3", "VCC", model::PinDirection::Power)});
    w.signal_pins = {0, 1};
    for (std::uint64_t i = 0; i < 40; ++i) {
        const auto clk = static_cast<std::uint8_t>(i % 2);
        const auto data = static_cast<std::uint8_t>((i / 3) % 4);  // 0, 1, Z and X
        w.samples.push_back(model::HistorySample{{clk, data, 1}, {}, i, i * 250});
    }
    // One segment from the first sample to the last, which is at 39 * 250 = 9,750 us.
    w.segments = {{0, 39 * 250, std::nullopt}};
    w.source = "generated-test";
    return w;
}

// The level of the pin shown as `name` in every sample, in sample order.
std::vector<std::uint8_t> levels_of(const model::LoadedWaveform& w, const std::string& name) {
    std::vector<std::uint8_t> levels;
    // Searches by shown name, so the comparison does not depend on the order of the pins in a
    // loaded device. An unknown name gives an empty list.
    for (std::size_t p = 0; p < w.device.pins.size(); ++p) {
        if (w.device.pins[p].display_name() != name) continue;
        for (const auto& s : w.samples) levels.push_back(s.levels.at(p));
    }
    return levels;
}

// Every format that can be both written and read gives back, through the loader, the
// times and levels it was given.
TEST(WaveformFormats, EveryWritableAndReadableFormatRoundTrips) {
    const auto dir = test::fresh_test_dir("formats");
    const model::LoadedWaveform original = round_trip_fixture();
    std::size_t round_trips = 0;
    for (const WaveformFormat& format : waveform_formats()) {
        if (!format.read || !format.write) continue;
        SCOPED_TRACE(format.key);
        ++round_trips;
        // The extension matters here: it is what leads the loader to this format's reader.
        const auto path = dir / ("trip." + std::string(format.extensions.front()));
        auto written = format.write(path, original);
        ASSERT_TRUE(written.ok()) << written.error().message();
        LoadProgress progress;
        auto loaded = load_recording_file(path, std::nullopt, progress);
        ASSERT_TRUE(loaded.ok()) << loaded.error().message() << ": " << loaded.error().cause;
        EXPECT_EQ(progress.last(), 100);
        // Must come before the samples are counted or indexed, as packed rows are not yet in the
        // samples list.
        model::unpack_rows(*loaded);  // a VCD's rows come packed
        ASSERT_EQ(loaded->samples.size(), original.samples.size());
        for (std::size_t i = 0; i < original.samples.size(); ++i)
            EXPECT_EQ(loaded->samples[i].time_us, original.samples[i].time_us) << i;
        // Only the two signal pins are compared; the power pin is not a signal and need not
        // survive the trip.
        for (const char* signal : {"CLK", "DATA"}) EXPECT_EQ(levels_of(*loaded, signal), levels_of(original, signal)) << signal;
    }
    // Keeps the test from passing when the table offers nothing to loop over.
    EXPECT_GE(round_trips, 2u);
}

// A file name may take the file system's whole limit: the writers' temporary names beside the
// target are shortened, the target's never. PNG images are saved the same way.
TEST(WaveformFormats, EveryWriterSavesUnderTheLongestLegalName) {
    test::TempFolder dir;
    const auto longest = [&](std::string_view extension) {
        // The name comes to exactly 255 bytes, the usual limit for one path component: for "qm",
        // 252 letters, the dot and two more.
        return dir.path() / (std::string(255 - 1 - extension.size(), 'w') + "." + std::string(extension));
    };
    for (const WaveformFormat& format : waveform_formats()) {
        if (!format.write) continue;
        const auto path = longest(format.extensions.front());
        auto written = format.write(path, round_trip_fixture());
        EXPECT_TRUE(written.ok()) << format.key << ": " << written.error().message();
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << format.key;
    }
    // One RGBA pixel, four bytes.
    const std::vector<std::uint8_t> pixel = {1, 2, 3, 4};
    const auto image = longest("png");
    auto shot = png::write_png_rgba(image, 1, 1, pixel);
    EXPECT_TRUE(shot.ok()) << shot.error();
    EXPECT_TRUE(std::filesystem::is_regular_file(image));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    // One PNG plus one file per writable format. The count relies on their first extensions being
    // distinct, and a leftover temporary file would raise it.
    EXPECT_EQ(entries, 1 + static_cast<std::size_t>(std::count_if(
                               waveform_formats().begin(), waveform_formats().end(),
                               [](const WaveformFormat& f) { return f.write != nullptr; })))
        << "only the targets are left";
}

// A name no readable format claims is read as a recording; its first bytes decide the form.
TEST(WaveformFormats, UnclaimedNamesAreReadAsRecordings) {
    const auto dir = test::fresh_test_dir("formats");
    const auto& native = waveform_format(WaveformFormatId::NativeRecording);
    // The csv extension does belong to a format, but to one without a reader, so it does not stop
    // the contents from being recognised.
    for (const char* name : {"capture.csv", "capture.bin", "capture"}) {
        ASSERT_TRUE(native.write(dir / name, round_trip_fixture()).ok());
        LoadProgress progress;
        auto loaded = load_recording_file(dir / name, std::nullopt, progress);
        ASSERT_TRUE(loaded.ok()) << name << ": " << loaded.error().message();
        EXPECT_EQ(loaded->source, "generated-test") << name;
    }
}

}  // namespace
}  // namespace qv::formats
