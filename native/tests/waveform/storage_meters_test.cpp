/*
 * Checks the capture buffer meters, from reading the store to drawing and describing the result.
 * meter_quantities gathers the raw counts, the byte functions turn them into use and limits, and
 * meter_ratios relates the two. The ratios then decide the fill, its colour and whether the strip
 * gives room to the meters. A quantities object can also be filled in by hand, as the arithmetic
 * tests do.
 */
#include "waveform/storage_meters.h"
#include "support/waveform_history_probe.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv::waveform {
namespace {

TEST(StorageMeters, FiguresFromTheStoreSaturateAndNeverDivideByZero) {
    MeterQuantities q;
    q.memory_samples = 1'000;
    q.queued_samples = 24;
    q.watched_pins = 16;
    q.change_words = 500;
    q.ram_buffer_mib = 1;
    q.storage_limit_gib = 2;
    // Queued samples still occupy memory, so 1,000 + 24 are counted at 80 bytes for 16 watched
    // pins, and the 500 change words add 8 bytes each.
    EXPECT_EQ(ram_in_use_bytes(q), 1'024u * 80 + 4'000);
    EXPECT_EQ(ram_budget_bytes(q), 1u << 20);
    EXPECT_EQ(disk_limit_bytes(q), 2ull << 30) << "no cache limit: the storage setting";
    // The limits are set one after another on the same object, each overriding the one before:
    // storage setting, configured limit, effective limit.
    q.configured_limit_bytes = 5'000;
    EXPECT_EQ(disk_limit_bytes(q), 5'000u);
    q.effective_limit_bytes = 4'000;
    EXPECT_EQ(disk_limit_bytes(q), 4'000u) << "the effective limit wins";

    MeterQuantities empty;
    // Both limits are at least 1 byte, which keeps the ratios defined when nothing is configured.
    EXPECT_EQ(ram_budget_bytes(empty), 1u);
    EXPECT_EQ(disk_limit_bytes(empty), 1u);
    EXPECT_EQ(meter_ratios(empty).disk, 0.0);

    MeterQuantities huge;
    // Either count alone would overflow once multiplied by its byte size, so both the products and
    // their sum must saturate. A wrapped total could show a full buffer as nearly empty.
    huge.memory_samples = std::numeric_limits<std::uint64_t>::max();
    huge.change_words = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(ram_in_use_bytes(huge), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(meter_ratios(huge).ram, 1.0) << "a ratio never passes 1";
}

TEST(StorageMeters, FillWidthAndColour) {
    // The full width is 50 points, so 0.71 gives 35.5. Ratios above 1 stop at 50, and amber begins
    // strictly above 0.7.
    struct Case {
        double ratio;
        float width;
        bool amber;
    } cases[] = {
        {0.01, 1.5f, false},  // the 3 % minimum
        {0.5, 25.0f, false},
        {0.7, 35.0f, false},  // exactly 70 % stays grey
        {0.70000002, 35.0f, true},
        {0.71, 35.5f, true},
        {3.0, 50.0f, true},   // full and amber
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(meter_fill_width(c.ratio), c.width) << c.ratio;
        EXPECT_EQ(meter_fill_is_amber(c.ratio), c.amber) << c.ratio;
    }
}

TEST(StorageMeters, StripMakesRoomForTheMetersWhenTheyMatter) {
    // The track gets the available width less 200 points, or less 390 when the meters are shown:
    // 500 leaves 300 or 110. At 300 with meters the result would be −90, so the 80-point minimum
    // applies. One high ratio, RAM or disk, is enough to bring the meters in.
    struct Case {
        float available;
        MeterRatios ratios;
        bool failed;
        bool meters;
        float track;
    } cases[] = {
        {600, {0, 0}, false, true, 210},      // always room at 560 and above
        {500, {0, 0}, false, false, 300},     // 190 points more track without meters
        {500, {0.8, 0}, false, true, 110},
        {500, {0, 0.75}, false, true, 110},
        {500, {0, 0}, true, true, 110},       // a cache failure always shows
        {300, {0, 0}, true, true, 80},        // the track keeps 80 points
    };
    for (const auto& c : cases) {
        const StripReservation r = strip_reservation(c.available, c.ratios, c.failed);
        EXPECT_EQ(r.show_meters, c.meters) << c.available;
        EXPECT_EQ(r.track_width, c.track) << c.available;
    }
}

TEST(StorageMeters, TooltipText) {
    MeterQuantities q;
    // No pins are watched here, so a sample takes 64 bytes; the 10 queued ones are added before
    // rounding to 1.0.
    q.memory_samples = 16'320;  // × 64 bytes = 0.996 MiB
    q.queued_samples = 10;
    q.ram_buffer_mib = 512;
    // Retained samples are the written plus the queued ones, 90 + 10 = 100; the samples in memory
    // are not added.
    q.samples_written = 90;
    q.bytes_written = 3ull << 29;  // 1.5 GiB
    q.queued_writes = 2;
    q.storage_limit_gib = 10;
    EXPECT_EQ(meter_tooltip(q, std::nullopt),
              "Capture buffer\nRAM      1.0 / 512.0 MB\nStorage  1.50 / 10.00 GB\n100 retained samples\n2 queued writes");
    EXPECT_EQ(meter_tooltip(q, std::string("disk full")),
              "Capture buffer\nRAM      1.0 / 512.0 MB\nStorage  1.50 / 10.00 GB\n100 retained samples\n2 queued writes"
              "\n\ndisk full");
}

TEST(StorageMeters, ReadFromTheCaptureStore) {
    // The probe gives direct access to the store's internals, so the figures can be set without
    // running a capture.
    capture::WaveformHistory store;
    capture::WaveformHistoryProbe::watched_pins(store) = {0, 3};
    // The change words are summed over the lists, 2 + 0 + 0 + 1 = 3, with empty lists adding
    // nothing.
    capture::WaveformHistoryProbe::change_lists(store) = {{1, 2}, {}, {}, {3}};
    capture::WaveformHistoryProbe::cache_writer(store).samples_in_flight = 7;
    capture::WaveformHistoryProbe::cache_writer(store).bytes_written = 99;
    capture::WaveformHistoryProbe::cache_writer(store).blocks_in_flight = 1;
    const MeterQuantities q = meter_quantities(store);
    EXPECT_EQ(q.watched_pins, 2u);
    EXPECT_EQ(q.change_words, 3u);
    EXPECT_EQ(q.queued_samples, 7u);
    EXPECT_EQ(q.bytes_written, 99u);
    EXPECT_EQ(q.queued_writes, 1u);
    // Comparing with the store's own value keeps the test independent of the default buffer size.
    EXPECT_EQ(q.ram_buffer_mib, store.ram_buffer_mib());
}

}  // namespace
}  // namespace qv::waveform
