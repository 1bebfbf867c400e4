/*
 * Checks the small helpers around files: the text shown for a path, what a save dialog is asked
 * for, and the line kept when a capture stops. No real dialog opens; a handler installed in its
 * place records each request and returns an answer chosen by the test. That handler is shared by
 * the process and refers to local variables, so each dialog test puts the previous one back before
 * its fatal assertions, which could leave the function early.
 */
#include "app/files/file_helpers.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/save_dialog.h"

namespace fs = std::filesystem;

// A trailing slash is ignored, so a folder gives its own name. Where no real name remains, as with
// "/" or "..", the whole path is the text. A byte that isn't valid UTF-8 becomes the replacement
// character, so the result can always be displayed.
TEST(PathFileNameText, NameOrWholePath) {
    struct Case {
        fs::path path;
        const char* text;
    } cases[] = {
        {"/captures/run 1.qm", "run 1.qm"},
        {"relative.vcd", "relative.vcd"},
        {"/captures/dir/", "dir"},
        {"/", "/"},
        {"/captures/..", "/captures/.."},
        {"", ""},
        {fs::path(std::string("/x/bad\xff.qm")), "bad\xEF\xBF\xBD.qm"},
    };
    for (const auto& c : cases) EXPECT_EQ(qv::app::path_file_name_text(c.path), c.text) << c.path;
}

// The current path is split into folder and name. A bare "bare.vcd" has no folder, so none is
// proposed, and without a path the default name takes the format's extension.
TEST(BuildFileDialog, ProposesTheCurrentNameInItsFolderOrADefault) {
    std::vector<qv::platform::SaveDialogRequest> asked;
    std::optional<fs::path> answer = fs::path("/chosen/out.qm");
    auto previous = qv::platform::set_save_dialog_handler([&](const qv::platform::SaveDialogRequest& request) {
        asked.push_back(request);
        return answer;
    });
    EXPECT_EQ(qv::app::build_file_dialog("Quellmar .QM waveform", "qm", fs::path("/captures/run.qm")), answer);
    // The handler reads `answer` by reference, so from here on it acts as a cancelled dialog.
    answer.reset();
    EXPECT_EQ(qv::app::build_file_dialog("CSV report", "csv", std::nullopt), std::nullopt);
    qv::app::build_file_dialog("Value Change Dump", "vcd", fs::path("bare.vcd"));
    qv::platform::set_save_dialog_handler(previous);

    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], (qv::platform::SaveDialogRequest{"Quellmar .QM waveform", "qm", fs::path("/captures"), "run.qm"}));
    EXPECT_EQ(asked[1], (qv::platform::SaveDialogRequest{"CSV report", "csv", std::nullopt, "quellmar-capture.csv"}));
    EXPECT_EQ(asked[2], (qv::platform::SaveDialogRequest{"Value Change Dump", "vcd", std::nullopt, "bare.vcd"}));
}

TEST(BuildFileDialog, WaveformFormatsUseTheirOwnFilter) {
    using qv::formats::WaveformFormatId;
    std::vector<qv::platform::SaveDialogRequest> asked;
    auto previous = qv::platform::set_save_dialog_handler([&](const qv::platform::SaveDialogRequest& request) {
        asked.push_back(request);
        return std::optional<fs::path>();
    });
    qv::app::waveform_save_dialog(WaveformFormatId::NativeRecording, fs::path("/captures/run.qm"));
    qv::app::waveform_save_dialog(WaveformFormatId::Vcd, std::nullopt);
    qv::app::waveform_save_dialog(WaveformFormatId::Csv, std::nullopt);
    // This returns empty like a cancelled dialog would; that no dialog was opened shows only in
    // the count of three requests.
    EXPECT_EQ(qv::app::waveform_save_dialog(WaveformFormatId::LegacyRecording, std::nullopt), std::nullopt);
    qv::platform::set_save_dialog_handler(previous);

    ASSERT_EQ(asked.size(), 3u);  // none for the legacy form, which is never written
    EXPECT_EQ(asked[0], (qv::platform::SaveDialogRequest{"Quellmar .QM waveform", "qm", fs::path("/captures"), "run.qm"}));
    EXPECT_EQ(asked[1], (qv::platform::SaveDialogRequest{"Value Change Dump", "vcd", std::nullopt, "quellmar-capture.vcd"}));
    EXPECT_EQ(asked[2], (qv::platform::SaveDialogRequest{"CSV report", "csv", std::nullopt, "quellmar-capture.csv"}));
}

TEST(RecordStopStatus, LineCarriesLocalTimeLastSampleAndMessage) {
    qv::app::CaptureStopStatus status;
    qv::app::record_stop_status(status, "Boundary scan worker stopped.");
    ASSERT_TRUE(status.text.has_value());
    // The time itself can't be predicted, so only its shape is matched, including the offset from
    // UTC.
    const std::regex stamp(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} [+-]\d{2}:\d{2} \| last sample: none \| Boundary scan worker stopped\.$)");
    EXPECT_TRUE(std::regex_match(*status.text, stamp)) << *status.text;

    status.last_sample_us = 123456;
    qv::app::record_stop_status(status, "Stopped.");
    // Only the end is compared, as the time stamp in front varies.
    EXPECT_TRUE(status.text->ends_with(" | last sample: 123456 us | Stopped.")) << *status.text;
    // Writing the line reads the last sample time but does not use it up.
    EXPECT_EQ(status.last_sample_us, 123456u);
}
