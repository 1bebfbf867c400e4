// The Settings window's size and tab column, and the Waveform page's figures and budget rows.
#include <gtest/gtest.h>

#include <cmath>

#include "app/view/settings_tabs.h"
#include "app/view/waveform_settings.h"

using namespace qv::app::view;

TEST(SettingsWindow, PageHeightAndTabColumn) {
    // Pairs are screen height and page height. The result bottoms out at 320 for both 400 and 0,
    // gives 440 at 600 and 560 at 1000. Only the first element names the pair type; the bare
    // braces after it take theirs from it.
    for (auto [screen, page] : {std::pair{400.f, 320.f}, {600.f, 440.f}, {1000.f, 560.f}, {0.f, 320.f}})
        EXPECT_EQ(settings_page_height(screen), page) << screen;
    std::vector<std::string_view> texts;
    for (const auto& entry : kSettingsTabs) {
        texts.push_back(entry.text);
        // Compares two booleans, so a separator missing before Advanced fails and so does one
        // before another tab.
        EXPECT_EQ(entry.separator_before, entry.tab == SettingsTab::Advanced) << entry.text;
    }
    EXPECT_EQ(texts, (std::vector<std::string_view>{"General", "Capture", "Waveform", "Terminal", "Updates and about",
                                                    "Advanced"}));
}

TEST(WaveformSettings, DurationEstimates) {
    // NaN, negative and infinite input give "n/a", yet negative zero is not below zero and must
    // print without its sign. Seconds drop a zero decimal ("0 s") while larger units keep it ("2.0
    // h"). 90 / 60 is 1.5 min, and 3817749.7 / 86400 is 44.2 d.
    for (auto [seconds, text] : {std::pair<double, const char*>{NAN, "n/a"}, {-1, "n/a"}, {INFINITY, "n/a"},
                                 {-0.0, "0 s"}, {42.5, "42.5 s"}, {59.5, "59.5 s"}, {0.1, "0.1 s"}, {90, "1.5 min"},
                                 {7200, "2.0 h"}, {172800, "2.0 d"}, {3817749.7, "44.2 d"}})
        EXPECT_EQ(format_duration_estimate(seconds), text) << seconds;
}

TEST(WaveformSettings, PinsSampleSizeRatioAndRate) {
    qv::model::JtagDevice device;
    auto add = [&](qv::model::PinDirection direction, bool visible) {
        qv::model::Pin pin;
        pin.direction = direction;
        pin.visible = visible;
        device.pins.push_back(pin);
    };
    // Eight visible inputs count; the visible power pin and the hidden output added next do not,
    // which leaves 8 of the 10 pins.
    for (int i = 0; i < 8; ++i) add(qv::model::PinDirection::Input, true);
    add(qv::model::PinDirection::Power, true);
    add(qv::model::PinDirection::Output, false);
    EXPECT_EQ(selected_signal_pin_count({device}, 7), 8u);  // the index is clamped to the last device
    // With no devices there is no last one to clamp to, so the count is 0.
    EXPECT_EQ(selected_signal_pin_count({}, 0), 0u);
    // The sizes fit 16 bytes plus two bits a pin, rounded up to whole bytes: 8 pins add 2 bytes, 9
    // pins add 3.
    EXPECT_EQ(bytes_per_sample(8), 18u);
    EXPECT_EQ(bytes_per_sample(9), 19u);
    EXPECT_EQ(bytes_per_sample(0), 16u);

    // Below 1,000 samples the ratio stays at 1.0 whatever was written. From there it is bytes
    // written over samples times bytes per sample, held to 0.01..1.0: 9000 / 18000 is 0.5, 1 /
    // 18000 is raised to 0.01, and 1000000 / 18000 is cut to 1.0.
    EXPECT_EQ(compression_ratio(999, 10, 18), 1.0);
    EXPECT_DOUBLE_EQ(compression_ratio(1000, 9000, 18), 0.5);
    EXPECT_EQ(compression_ratio(1000, 1, 18), 0.01);
    EXPECT_EQ(compression_ratio(1000, 1'000'000, 18), 1.0);
    EXPECT_DOUBLE_EQ(cache_write_rate(1.0, 1000, 18), 18000.0);
    // An interval of 0 counts as 1 us, which avoids a division by zero: 1,000,000 samples a second
    // times 16 bytes.
    EXPECT_DOUBLE_EQ(cache_write_rate(1.0, 0, 16), 16'000'000.0);

    // 64 GiB at 18,000 B/s with plenty of room: about 44 days, green.
    auto line = capacity_line(false, 64, std::uint64_t{1} << 42, 18000.0, 1.0);
    // The limit is taken in binary units but the other sizes print in decimal ones: 18,000 B/s
    // over 86,400 s is 1.6 GB, and 2^42 bytes is 4398.0 GB.
    EXPECT_EQ(line.text,
              "Estimated capacity 44.2 d  |  limit 64 GB  |  24 h needs 1.6 GB  |  SSD free 4398.0 GB  |  conservative "
              "uncompressed estimate");
    EXPECT_TRUE(line.enough_for_a_day);
    // Free space smaller than the limit bounds it, and a measured ratio shows.
    line = capacity_line(false, 64, 1'000'000'000, 18000.0, 0.25);
    // 13.9 h fits 900,000,000 bytes at 18,000 B/s, so a tenth of the free space is held back. The
    // ratio of 0.25 only changes the wording; it does not stretch the time again.
    EXPECT_EQ(line.text.substr(0, 27), "Estimated capacity 13.9 h  ");
    EXPECT_NE(line.text.find("  |  measured compression 25.0%"), std::string::npos);
    EXPECT_FALSE(line.enough_for_a_day);
    EXPECT_EQ(storage_limit_hover(false, 1, std::nullopt, 8, 1000, 18000.0, 1.0),
              "At 8 pins and 1.000 ms/sample: about 16.6 h. Conservative estimate before compression is measured.");
}

TEST(WaveformSettings, BudgetRowsStayInRange) {
    EXPECT_EQ(ram_buffer_after(128, true, false), 128u);
    EXPECT_EQ(ram_buffer_after(8192, false, true), 8192u);
    // Each press adds 256: 1024, 1280, 1536, 1792.
    EXPECT_EQ(ram_buffer_after(ram_buffer_after(ram_buffer_after(1024, false, true), false, true), false, true), 1792u);
    // The range 128..8192 is applied even when neither button is pressed, so an out-of-range
    // stored value is pulled back in.
    EXPECT_EQ(ram_buffer_after(20000, false, false), 8192u);
    EXPECT_EQ(ram_buffer_after(0, false, false), 128u);
    EXPECT_EQ(storage_limit_after(1, true, false), 1u);
    EXPECT_EQ(storage_limit_after(2048, false, true), 2048u);
    EXPECT_EQ(storage_limit_after(0, false, false), 1u);
    EXPECT_EQ(storage_limit_after(10, true, false), 9u);

    const auto bar = ram_bar(false, {1000, 8, 100, 0, 1, 3 * 1048576});
    // 8,000 + 64,000 + 800 is 72,800 bytes of a 1 MB budget, about 0.07, which the text rounds to
    // 0.1. A megabyte is 1048576 bytes here, unlike the decimal sizes in the capacity line.
    EXPECT_DOUBLE_EQ(bar.fraction, (1000.0 * 8 + 64 * 1000 + 8 * 100) / 1048576.0);
    EXPECT_EQ(bar.text, "RAM 0.1 / 1.0 MB -> SSD cache 3.0 MB");
    // The product of the first two fields does not fit in 64 bits and the budget is zero, yet the
    // fraction must still end at 1.0.
    EXPECT_EQ(ram_bar(false, {UINT64_MAX, UINT64_MAX, 0, 0, 0, 0}).fraction, 1.0);
    EXPECT_EQ(cache_summary_line(1500, 600, 1000, 2, 1), "SSD cache: 3 blocks / 2 writes + 1 queued / 2100 samples");
    EXPECT_EQ(cache_summary_line(0, 0, 0, 0, 0), "SSD cache: 0 blocks / 0 writes + 0 queued / 0 samples");
}
