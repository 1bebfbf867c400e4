// The converter's state through its jobs: a read that fails leaves no source, a read that works
// keeps it for any number of conversions, an existing output is refused, removing the package
// abandons a running job and exiting stops one. The window's texts are decided from that state.
#include "app/main_app.h"

#include "app/roads/app_package_roads.h"
#include "app/view/converter_window.h"
#include "convert/conversion_rules.h"
#include "i18n/translate.h"
#include "platform/save_dialog.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv::app {
namespace {

namespace fs = std::filesystem;
using convert::ConversionFormat;

class Converter : public ::testing::Test {
protected:
    test::TempFolder dir;
    MainApp app = [this] {
        StartupInputs in;
        in.per_user_folder = dir.path();
        return MainApp::create(in);
    }();
    ConverterController& converter = app.converter();

    // Polls until the job's message has been applied.
    void finish_job() {
        ASSERT_TRUE(test::wait_until([&] {
            converter.poll_job();
            return !converter.job_running();
        }));
    }
};

TEST_F(Converter, OneSourceConvertsAgainAndAFailedReadLeavesNone) {
    app.packages().install(FeaturePackageId::WaveformConverter, AppPackageRoads(app));
    EXPECT_TRUE(converter.window_open) << "installing opens the window";
    converter.window_open = false;
    app.packages().open(FeaturePackageId::WaveformConverter, AppPackageRoads(app));
    EXPECT_TRUE(converter.window_open);

    const fs::path csv = dir.path() / "in.csv";
    test::write_file(csv, "time_ns,a,b\n1.5,1,z\n2,x,0\n");
    converter.start_read(csv);
    EXPECT_EQ(converter.status(), "Reading waveform…");
    EXPECT_TRUE(converter.wants_fast_frames());
    finish_job();
    EXPECT_EQ(converter.status(), "Ready. Review the format warnings before converting.");
    EXPECT_EQ(converter.status(true), i18n::translate(true, converter.status()));
    EXPECT_NE(converter.status(true), converter.status()) << "the status line has its Chinese text";
    ASSERT_TRUE(converter.source());
    EXPECT_EQ(converter.source_path(), csv);

    for (const auto* name : {"out.vcd", "out.qm"}) {
        converter.format = name == std::string("out.vcd") ? ConversionFormat::Vcd : ConversionFormat::NativeRecording;
        converter.start_write(dir.path() / name);
        EXPECT_EQ(converter.status(), "Converting…");
        EXPECT_TRUE(converter.source()) << "the source stays while it is written";
        finish_job();
        EXPECT_EQ(converter.status(), "Saved: " + (dir.path() / name).string());
        EXPECT_TRUE(converter.status(true).ends_with((dir.path() / name).string())) << converter.status(true);
        EXPECT_NE(converter.status(true), converter.status());
    }
    converter.start_write(dir.path() / "out.qm");
    finish_job();
    EXPECT_TRUE(converter.status().starts_with("Conversion failed: Cannot create " + (dir.path() / "out.qm").string()));

    converter.start_read(dir.path() / "missing.vcd");
    EXPECT_FALSE(converter.source()) << "a read forgets the previous source at once";
    finish_job();
    EXPECT_TRUE(converter.status().starts_with("Conversion failed: Unable to open "));
    EXPECT_FALSE(converter.source());
    EXPECT_FALSE(converter.source_path());
}

// The window converts the source it read and summed up: a file replaced in between (a simulation
// run again) is refused and no output is left, whether it reads otherwise now or is only another
// file of the same size.
TEST_F(Converter, ASourceChangedSinceItWasReadIsRefused) {
    app.packages().install(FeaturePackageId::WaveformConverter, AppPackageRoads(app));
    const fs::path csv = dir.path() / "in.csv";
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"rewritten with other samples", [&] { test::write_file(csv, "time_ns,a,b\n1.5,1,z\n2,x,0\n3,0,0\n4,1,1\n"); }},
        {"replaced by a file of the same size",
         [&] {
             test::write_file(dir.path() / "other.csv", "time_ns,a,b\n1.5,0,z\n2,x,1\n");
             fs::rename(dir.path() / "other.csv", csv);
         }},
    };
    // "Convert to new file…" asks for a new file: its dialog offers no replace.
    std::vector<platform::SaveDialogRequest> asked;
    const fs::path out = dir.path() / "out.vcd";
    const auto previous = platform::set_save_dialog_handler([&](const platform::SaveDialogRequest& request) {
        asked.push_back(request);
        return std::optional<fs::path>(out);
    });
    for (const auto& c : cases) {
        test::write_file(csv, "time_ns,a,b\n1.5,1,z\n2,x,0\n");
        converter.start_read(csv);
        finish_job();
        ASSERT_TRUE(converter.source()) << c.what;
        c.change();
        converter.format = ConversionFormat::Vcd;
        converter.run_requests({.convert = true});
        finish_job();
        ASSERT_FALSE(asked.empty());
        EXPECT_TRUE(asked.back().new_file_only);
        EXPECT_EQ(converter.status(), "Conversion failed: The source file changed since it was read; choose it again") << c.what;
        EXPECT_FALSE(fs::exists(out)) << c.what;
    }
    platform::set_save_dialog_handler(previous);
}

TEST_F(Converter, RemovingThePackageAbandonsARunningJob) {
    app.packages().install(FeaturePackageId::WaveformConverter, AppPackageRoads(app));
    const fs::path csv = dir.path() / "in.csv";
    test::write_file(csv, "time_fs,a\n1,1\n");
    converter.start_read(csv);
    app.packages().remove(FeaturePackageId::WaveformConverter, AppPackageRoads(app));
    EXPECT_FALSE(converter.window_open);
    EXPECT_FALSE(converter.job_running());
    EXPECT_TRUE(converter.status().empty());
    converter.on_exit();  // the abandoned job ends and is joined
    converter.poll_job();
    EXPECT_FALSE(converter.source()) << "its message found no receiver";
}

// Closing the program while a long conversion runs stops it at its next read rather than waiting
// for it: as a stopped save, it leaves no file, and no temporary beside the target.
TEST_F(Converter, ExitStopsARunningConversionAndLeavesNoFile) {
    app.packages().install(FeaturePackageId::WaveformConverter, AppPackageRoads(app));
    const fs::path vcd = dir.path() / "long.vcd";
    {
        std::string text = "$timescale 1ns $end\n$scope module top $end\n$var wire 1 a sig $end\n$upscope $end\n$enddefinitions $end\n";
        for (int t = 0; text.size() < (std::size_t{8} << 20); ++t) text += "#" + std::to_string(t * 10) + "\n" + (t % 2 ? "1a\n" : "0a\n");
        test::write_file(vcd, text);
    }
    converter.start_read(vcd);
    finish_job();
    ASSERT_TRUE(converter.source()) << converter.status();

    converter.format = ConversionFormat::NativeRecording;
    converter.start_write(dir.path() / "long.qm");
    converter.on_exit();
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_TRUE(entry.path().extension() != ".qm" && entry.path().filename().string().find(".writing-") == std::string::npos)
            << entry.path() << " was left by the stopped conversion";
}

TEST(ConverterWindowView, WarningsFollowTheOutputFormat) {
    convert::ConvertedWaveform source;
    source.signals = {"a"};
    source.samples = {{7, "1"}};
    source.warnings = {"own note"};
    const std::string metadata(view::kConverterMetadataWarning), vcd(view::kConverterVcdWarning);
    struct Case {
        bool native_source;
        ConversionFormat output;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {false, ConversionFormat::NativeRecording, {"own note"}},
        {false, ConversionFormat::Csv, {"own note"}},
        {false, ConversionFormat::Vcd, {"own note", vcd}},
        {true, ConversionFormat::NativeRecording, {"own note"}},
        {true, ConversionFormat::Csv, {"own note", metadata}},
        {true, ConversionFormat::Vcd, {"own note", metadata, vcd}},
    };
    for (const auto& c : cases) {
        auto shown = source;
        if (c.native_source) shown.source_document = convert::NativeSourceDocument{};
        EXPECT_EQ(view::converter_warnings(convert::summary_of(shown), c.output, false), c.warnings);
    }

    // In Chinese every note has its Chinese text, the filter's counts and text filled in.
    convert::ConvertedWaveform filtered = source;
    filtered.warnings = {std::string(convert::kPrecisionNote)};
    filtered.filter_note = convert::ConvertedWaveform::FilterNote{2, 3, "clk,data"};
    filtered.source_document = convert::NativeSourceDocument{};
    const auto english = view::converter_warnings(convert::summary_of(filtered), ConversionFormat::Vcd, false);
    const auto chinese = view::converter_warnings(convert::summary_of(filtered), ConversionFormat::Vcd, true);
    ASSERT_EQ(english.size(), 4u);
    EXPECT_EQ(english[1],
              "Explicit VCD name filter selected 2 of 3 scalar signals. Unselected signals are not exported; every timestamp "
              "is retained. Filter: clk,data");
    ASSERT_EQ(chinese.size(), english.size());
    for (std::size_t i = 0; i < chinese.size(); ++i) EXPECT_NE(chinese[i], english[i]) << english[i];
    EXPECT_TRUE(chinese[1].ends_with("clk,data"));
    // A one-sample source starts and ends at the same time.
    EXPECT_EQ(view::converter_source_summary(convert::summary_of(source), false), "1 signals / 1 samples / 7–7 fs");
}

}  // namespace
}  // namespace qv::app
