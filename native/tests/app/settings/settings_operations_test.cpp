// The notices: split into lines as the view lays them out, the range of lines drawn for a
// scroll position, and saving them byte for byte (or logging why not).
#include "app/main_app.h"
#include "app/settings/settings_operations.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/open_dialog.h"
#include "platform/save_dialog.h"
#include "support/test_files.h"
#include "app/view/update_panel.h"

using namespace qv::app;

TEST(Notices, LinesAndTheRangeDrawn) {
    using Lines = std::vector<std::string_view>;
    // Both "\r\n" and "\n" end a line, and an empty line in the middle is kept. A newline at the
    // very end adds no empty line, only one "\r" is removed before "\n", and empty text gives no
    // lines at all.
    EXPECT_EQ(split_notice_lines("a\r\nb\n\nc"), (Lines{"a", "b", "", "c"}));
    EXPECT_EQ(split_notice_lines("a\n"), (Lines{"a"}));
    EXPECT_EQ(split_notice_lines("a\r\r\n"), (Lines{"a\r"}));
    EXPECT_EQ(split_notice_lines(""), Lines{});

    struct Case {
        float top, bottom;
        std::size_t count, first, last;
    };
    // Rows 10 high.
    for (const auto& c : {Case{0, 100, 1000, 0, 11}, Case{95, 195, 1000, 9, 21}, Case{9900, 10000, 1000, 989, 1000},
                          Case{0, 100, 5, 0, 5}, Case{-5, 50, 1000, 0, 6}, Case{0, 100, 0, 0, 0}}) {
        // The range includes first but not last. Scrolled to 95..195, rows 9 to 19 are in view and
        // row 20 is drawn as a spare. At 9900, row 989 ends exactly at the top edge and is still
        // included. A negative top starts at row 0, and last never goes past the count, so five
        // lines give 0 to 5.
        const auto range = visible_line_range(c.top, c.bottom, 10.0f, c.count);
        EXPECT_EQ(range.first, c.first) << c.top;
        EXPECT_EQ(range.last, c.last) << c.top;
    }
}

TEST(Notices, SavedByteForByteOrTheFailureLogged) {
    qv::test::TempFolder folder;
    StartupInputs inputs;
    inputs.per_user_folder = folder.path();
    auto app = MainApp::create(inputs);
    // Mixed line endings and a multi-byte character would come out changed if the text were
    // converted or encoded again on its way to the file.
    const std::string notices = "NOTICES\r\nline two\n\xE7\xB9\x81\n";
    std::optional<std::filesystem::path> answer = folder.path() / "THIRD-PARTY-NOTICES.txt";
    std::optional<qv::platform::SaveDialogRequest> asked;
    // The handler refers to local variables, so the previous one is put back at the end of the
    // test.
    auto previous = qv::platform::set_save_dialog_handler([&](const qv::platform::SaveDialogRequest& r) {
        asked = r;
        return answer;
    });
    const auto last_log = [&] { return app.services().activity().activity_log.entries.back().message; };

    app.settings().save_third_party_notices(notices);
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(*asked, (qv::platform::SaveDialogRequest{"Text", "txt", std::nullopt, "THIRD-PARTY-NOTICES.txt"}));
    EXPECT_EQ(qv::test::read_file(*answer), notices);
    EXPECT_EQ(last_log(), "Saved the third-party notices to " + answer->string() + ".");

    const auto locked = folder.path() / "locked";
    // Mode 0500 takes away write permission, so no file can be created inside. Mode 0700 is
    // restored afterwards so that the temporary folder can be cleaned up.
    std::filesystem::create_directories(locked);
    ::chmod(locked.c_str(), 0500);
    answer = locked / "THIRD-PARTY-NOTICES.txt";
    const auto entries = app.services().activity().activity_log.entries.size();
    app.settings().save_third_party_notices(notices);
    // Root is not bound by the mode bits and its save can succeed, so the failure is expected only
    // for other users.
    if (::geteuid() != 0) {
        // Finding the text at position 0 is a prefix test. The reason that follows depends on the
        // system.
        EXPECT_EQ(last_log().rfind("Could not save the third-party notices: ", 0), 0u) << last_log();
        EXPECT_EQ(app.services().activity().activity_log.entries.size(), entries + 1);
    }
    ::chmod(locked.c_str(), 0700);

    answer.reset();  // cancelled: nothing happens
    const auto before = app.services().activity().activity_log.entries.size();
    app.settings().save_third_party_notices(notices);
    EXPECT_EQ(app.services().activity().activity_log.entries.size(), before);
    qv::platform::set_save_dialog_handler(previous);
}

TEST(UpdatePanel, DownloadBarAndCheckButton) {
    using qv::updater::DownloadProgress;
    struct Case {
        std::optional<DownloadProgress> progress;
        std::string text;
        std::optional<float> fraction;
    };
    // The first number is the total and the second the bytes received. For the third case 1153434
    // / 4194304 = 0.275, shown as 1.1 of 4.0 MiB and rounded to 28%. A missing or zero total gives
    // neither a percentage nor a fraction, which also avoids dividing by zero. When 200 of 100
    // bytes have arrived, the text says 200% but the bar stops at 1.0.
    const Case cases[] = {
        {std::nullopt, "Preparing download\u2026", 0.0f},
        {DownloadProgress{3 * 1048576, 3 * 1048576, true}, "Downloaded 100% \u00B7 verifying SHA-256\u2026", 1.0f},
        {DownloadProgress{4 * 1048576, 1048576 + 104858, false}, "Downloading 1.1 / 4.0 MiB (28%)", 0.275f},
        {DownloadProgress{std::nullopt, 5 * 1048576 / 2, false}, "Downloaded 2.5 MiB", std::nullopt},
        {DownloadProgress{0, 1048576, false}, "Downloaded 1.0 MiB", std::nullopt},
        {DownloadProgress{100, 200, false}, "Downloading 0.0 / 0.0 MiB (200%)", 1.0f},
    };
    for (const auto& c : cases) {
        const auto bar = view::download_bar(false, c.progress);
        EXPECT_EQ(bar.text, c.text);
        // An absent fraction differs from 0.0: no progress yet gives an empty bar, an unknown
        // total gives no fraction. This check also guards the dereference below.
        ASSERT_EQ(bar.fraction.has_value(), c.fraction.has_value()) << c.text;
        if (c.fraction) EXPECT_NEAR(*bar.fraction, *c.fraction, 0.001f) << c.text;
    }
    // Of these three stages only Checking changes the label. A running download leaves it as it
    // is.
    EXPECT_EQ(view::check_button_label(UpdateStage::Checking), "Checking...");
    EXPECT_EQ(view::check_button_label(UpdateStage::Idle), "Check for Updates");
    EXPECT_EQ(view::check_button_label(UpdateStage::Downloading), "Check for Updates");
}

// Browse beside the BSDL folder asks the chooser for a folder and keeps the one chosen; a
// cancelled chooser keeps the folder named before.
TEST(BsdlFolder, BrowseKeepsTheChosenFolderAndACancelKeepsTheOneBefore) {
    qv::test::TempFolder folder;
    StartupInputs inputs;
    inputs.per_user_folder = folder.path();
    auto app = MainApp::create(inputs);
    // The test does not create this folder, so the chosen path is kept as given.
    std::optional<std::filesystem::path> answer = folder.path() / "bsdl";
    std::vector<qv::platform::OpenDialogRequest> asked;
    auto previous = qv::platform::set_open_dialog_handler([&](const qv::platform::OpenDialogRequest& r) {
        asked.push_back(r);
        return answer;
    });

    app.capture().choose_bsdl_folder();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].folder);
    EXPECT_EQ(app.capture().settings().bsdl_folder, (folder.path() / "bsdl").string());

    answer.reset();
    app.capture().choose_bsdl_folder();
    // The second request shows that the chooser did open again, so the unchanged folder is the
    // effect of the cancel.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(app.capture().settings().bsdl_folder, (folder.path() / "bsdl").string());
    qv::platform::set_open_dialog_handler(previous);
}
