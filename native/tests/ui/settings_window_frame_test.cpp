// The Settings window drawn by ImGui without a display: its size follows the screen, each tab
// draws its page, the Waveform page holds the RAM budget only while it shows, and the update
// window shows only with a manifest and only on the Updates page.
#include "app/frame/widget_positions.h"
#include "app/main_app.h"
#include "support/test_files.h"
#include "testing/headless_imgui.h"
#include "ui/pages/settings/settings_pages.h"
#include "ui/pages/settings/settings_window.h"
#include "support/waveform_history_probe.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>

namespace qv::ui {
namespace {

using app::view::SettingsTab;

// Draws the Settings window by itself, passing it a callback that draws the page of whichever tab
// it asks for, and checks which widgets the last frame recorded. Tests change the app's settings,
// window or updater state, run frames and read the result. Drawing can itself change state: the
// Waveform page limits the RAM budget and the Updates page can close the update window. The number
// of frames run therefore matters, not only the final state.
class SettingsFrames : public ::testing::Test {
protected:
    void SetUp() override {
        app::widget_positions().enable();
        app::StartupInputs in;
        in.per_user_folder = folder_.path();
        app_ = std::make_unique<app::MainApp>(app::MainApp::create(in));
        app_->window().set_settings_open(true);
    }
    void TearDown() override { app_.reset(); }

    // Runs two frames by default so that ImGui can lay out the second from what it measured in the
    // first. Tests pass 1 where a single frame must be enough for the effect.
    void frames(int count = 2) {
        for (int i = 0; i < count; ++i) {
            ImGui::NewFrame();
            app::widget_positions().frame_started();
            // Called even while Settings is closed, so the window itself must then draw nothing
            // and leave the callback alone.
            pages::settings::settings_window(app_->settings(), app_->window(), [this](SettingsTab tab) {
                pages::settings::settings_page({app_->services(), app_->workspace(), app_->capture(), app_->model(), app_->terminal(),
                                                app_->updater(), app_->settings(), app_->reports()},
                                               tab, imgui_->fonts());
            });
            ImGui::Render();
        }
    }
    // Looks only at the last frame, so a widget that has since disappeared counts as not drawn.
    bool drawn(std::string_view name) const { return app::widget_positions().last_frame().count(std::string(name)) > 0; }

    test::TempFolder folder_;
    // The height of 1000 is part of the window size check in the first test; changing it changes
    // the expected height.
    std::unique_ptr<testing::HeadlessImGui> imgui_ = std::make_unique<testing::HeadlessImGui>(ImVec2(1440, 1000));
    std::unique_ptr<app::MainApp> app_;
};

TEST_F(SettingsFrames, EachTabDrawsItsPage) {
    // Each widget must belong to one page alone, because the loop also checks that it is missing
    // from the other four.
    const std::pair<SettingsTab, const char*> pages[] = {
        {SettingsTab::General, "settings.workspace.save"},   {SettingsTab::Capture, "settings.sample_interval"},
        {SettingsTab::Waveform, "settings.waveform.ram_bar"}, {SettingsTab::Terminal, "settings.terminal.macros"},
        {SettingsTab::UpdatesAndAbout, "settings.updates.check"},
    };
    for (const auto& [tab, widget] : pages) {
        app_->settings().show_tab(tab);
        frames();
        EXPECT_TRUE(drawn(widget)) << widget;
        // Catches a page that stays on screen after the tab changes: 5 tabs with 4 others each
        // make 20 checks.
        for (const auto& [other, other_widget] : pages)
            if (other != tab) EXPECT_FALSE(drawn(other_widget)) << other_widget << " beside " << widget;
    }
    app_->settings().show_tab(SettingsTab::Advanced);
    frames();
    EXPECT_TRUE(drawn("settings.tab.advanced"));
    // On a 1000-point screen the page is 560 high, the window 44 more.
    const auto window = app::widget_positions().last_frame().at("settings.window");
    EXPECT_FLOAT_EQ(window.max_y - window.min_y, 604.0f);

    app_->window().set_settings_open(false);
    frames();
    EXPECT_FALSE(drawn("settings.window"));
    EXPECT_EQ(app_->settings().tab(), SettingsTab::Advanced);  // kept for the next opening
}

TEST_F(SettingsFrames, WaveformPageHoldsTheRamBudgetWhileItShows) {
    auto& store = app_->capture().waveform().history();
    // The probe writes the store's field directly, which gets a value in that is out of range.
    capture::WaveformHistoryProbe::ram_buffer_mib(store) = 20000;
    app_->settings().show_tab(SettingsTab::General);
    frames();
    // Another page leaves the value alone, so it is the Waveform page that applies the limit.
    EXPECT_EQ(store.ram_buffer_mib(), 20000u);
    app_->settings().show_tab(SettingsTab::Waveform);
    frames();
    // 20000 is brought down to the upper limit.
    EXPECT_EQ(store.ram_buffer_mib(), 8192u);
    capture::WaveformHistoryProbe::ram_buffer_mib(store) = 10;
    // One frame is enough, and the page is already showing: the limit is applied while it draws,
    // not only when the tab is opened. Here 10 is raised to the lower limit of 128.
    frames(1);
    EXPECT_EQ(store.ram_buffer_mib(), 128u);
}

TEST_F(SettingsFrames, UpdateWindowNeedsAManifestAndTheUpdatesPage) {
    app_->settings().show_tab(SettingsTab::UpdatesAndAbout);
    app_->updater().set_window_open(true);
    frames(1);
    // Drawing the page took back the request made above.
    EXPECT_FALSE(app_->updater().state().window_open);  // nothing to show without a manifest
    EXPECT_FALSE(drawn("update.window"));

    updater::UpdateManifest manifest;
    manifest.version = "1.0.2";
    manifest.release_date = "2026-12-15";
    manifest.release_notes = {"Fixes"};
    app::UpdaterState shown;
    shown.manifest = manifest;
    shown.window_open = true;
    // Replaces the updater's whole state, so nothing from the step before carries over.
    app_->updater().replace_state(std::move(shown));
    frames();
    EXPECT_TRUE(drawn("update.window"));
    EXPECT_TRUE(drawn("update.start_download"));
    EXPECT_TRUE(drawn("settings.updates.open_flow"));

    // Another page hides the window without closing it.
    app_->settings().show_tab(SettingsTab::General);
    frames();
    EXPECT_FALSE(drawn("update.window"));
    // The flag survives the change of page, which is why the window returns below without being
    // opened again.
    EXPECT_TRUE(app_->updater().state().window_open);
    app_->settings().show_tab(SettingsTab::UpdatesAndAbout);
    frames();
    EXPECT_TRUE(drawn("update.window"));

    // A verified download offers install permission instead.
    app::UpdaterState downloaded;
    downloaded.manifest = manifest;
    downloaded.window_open = true;
    // The version matches the manifest's. Only the path is recorded; the test creates nothing
    // there.
    downloaded.downloaded = updater::DownloadedUpdate{"1.0.2", folder_.path() / "Quellmar-Vorn-1.0.2"};
    app_->updater().replace_state(std::move(downloaded));
    frames();
    EXPECT_TRUE(drawn("update.allow_install"));
    // The install button takes the download button's place and does not join it.
    EXPECT_FALSE(drawn("update.start_download"));
}

}  // namespace
}  // namespace qv::ui
