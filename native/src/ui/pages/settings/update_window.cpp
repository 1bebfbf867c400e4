/*
 * Draws the update window for the manifest the updater holds: version, release notes, step list
 * and the part that fits the current stage. The drawing functions see the updater as const and
 * return the user's choice as a request. update_window carries that request out after the window
 * has ended, so closing, downloading and installing are all started in one place.
 */
#include "ui/pages/settings/update_window.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "app/updater/updater_controller.h"
#include "app/view/update_panel.h"
#include "i18n/translate.h"
#include "updater/package_ownership.h"
#include "ui/pages/settings/settings_widgets.h"
#include "ui/widgets/widget_names.h"

namespace qv::ui::pages::settings {
namespace {

// What the user asked for in this frame. None is the usual result and leaves everything as it is.
enum class Request { None, Close, StartDownload, Install };

constexpr ImU32 kLightGreen = IM_COL32(144, 238, 144, 255);

void update_steps_row() {
    const char* steps[] = {"Check", "Download", "Verify", "Install"};
    // The count must match the array above; a fifth step needs both changed. The printed number is
    // i + 1, so the row runs from 1 to 4.
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            ImGui::SameLine();
            widgets::text_view("\xE2\x86\x92");
            ImGui::SameLine();
        }
        widgets::text_view(std::to_string(i + 1) + ". " + widgets::tr(steps[i]));
    }
}

// Draws the text and buttons of the current stage and reports a click as a request.
Request stage_part(const app::UpdaterController& updates, bool chinese) {
    const auto& u = updates.state();
    Request request = Request::None;
    switch (u.stage) {
        case app::UpdateStage::StartingInstaller:
            wrapped(widgets::tr("Install allowed; handing over to the updater and restarting\u2026"));
            break;
        case app::UpdateStage::Idle:
            // Tested before the download state, so a copy run by a package manager is offered only
            // "Close", even if a file had been downloaded.
            if (updates.package_managed()) {
                wrapped(widgets::tr(updater::kPackageManagedText));
                widgets::name_last_item("update.package_managed");
                if (ImGui::Button(widgets::tr("Close").c_str())) request = Request::Close;
            } else if (!u.downloaded) {
                wrapped(widgets::tr("New version information received; download not started. This never installs automatically."));
                // Closing the window is all this does; no download has been started at this point.
                if (ImGui::Button(widgets::tr("Cancel").c_str())) request = Request::Close;
                ImGui::SameLine();
                if (ImGui::Button(widgets::tr("Start download").c_str())) request = Request::StartDownload;
                widgets::name_last_item("update.start_download");
            } else {
                widgets::text_view(widgets::tr("Downloaded 100% \u00B7 SHA-256 verified"));
                widgets::wrapped_coloured_text(kLightGreen, widgets::tr("The update file is verified; install permission not given yet."));
                if (ImGui::Button(widgets::tr("Install later").c_str())) request = Request::Close;
                ImGui::SameLine();
                if (ImGui::Button(widgets::tr("Allow install and restart").c_str())) request = Request::Install;
                widgets::name_last_item("update.allow_install");
                // The hover test refers to the last item drawn, so nothing else may be drawn
                // between the button and this line.
                if (ImGui::IsItemHovered())
                    ImGui::SetTooltip("%s", widgets::tr("The program closes, replaces the installed program and reopens after verification").c_str());
            }
            break;
        // Covers every stage other than Idle and StartingInstaller; these show progress and offer
        // no button.
        default: {
            // The fraction is optional. Without it the sine is moved from -1..1 into the bar's
            // range: 0.5 + 0.5 * 1 = 1 at the top and 0.5 - 0.5 = 0 at the bottom, with one full
            // swing taking about 2.1 seconds.
            const auto bar = app::view::download_bar(chinese, u.progress);
            // Without a known size the bar runs back and forth.
            const float fraction = bar.fraction ? *bar.fraction
                                                : static_cast<float>(0.5 + 0.5 * std::sin(ImGui::GetTime() * 3.0));
            ImGui::ProgressBar(fraction, ImVec2(-1, 0), bar.text.c_str());
            widgets::name_last_item("update.progress");
        }
    }
    return request;
}

// The notes as bullets. A list taller than the screen leaves room for scrolls in a box of its own,
// so the steps and the buttons below it stay on the screen.
void release_notes(const std::vector<std::string>& notes) {
    // Keeps 340 points for the rest of the window, but never gives the notes less than 120: a
    // display height of 1080 leaves 740, and one of 400 would leave 60 and so gets 120.
    const float room = std::max(120.0f, ImGui::GetIO().DisplaySize.y - 340.0f);
    // The scrollbar's width is taken off before it is known whether one is needed. Text wrapped in
    // the narrower space is at least as tall, so the estimate does not come out too low for the
    // boxed case.
    const float wrap_width = ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ScrollbarSize;
    float height = 0.0f;
    for (const auto& note : notes) {
        const std::string bullet = "\xE2\x80\xA2 " + note;
        // Measures the same bullet text that is drawn below, plus one item gap for each note.
        height += ImGui::CalcTextSize(bullet.c_str(), nullptr, false, wrap_width).y + ImGui::GetStyle().ItemSpacing.y;
    }
    // Kept in a variable because BeginChild and EndChild must be called as a pair.
    const bool boxed = height > room;
    if (boxed) ImGui::BeginChild("update-release-notes", ImVec2(0, room), false);
    for (const auto& note : notes) wrapped("\xE2\x80\xA2 " + note);
    if (boxed) ImGui::EndChild();
}

// Lays out the panel from top to bottom and passes the stage part's request through unchanged.
Request update_status_panel(const app::UpdaterController& updates, bool chinese, const shell::UiFonts& fonts, const updater::UpdateManifest& manifest) {
    ImGui::PushFont(fonts.heading);
    widgets::text_view(i18n::translate_fill(chinese, "Update available: v{version}", {{"version", manifest.version}}));
    ImGui::PopFont();
    widgets::text_view(app::update_channel_name(chinese) + " / " + manifest.release_date);
    ImGui::Separator();
    ImGui::PushFont(fonts.heading);
    widgets::text_view(widgets::tr("What's new"));
    ImGui::PopFont();
    release_notes(manifest.release_notes);
    ImGui::Separator();
    update_steps_row();
    const Request request = stage_part(updates, chinese);
    // The updater's status text goes below the buttons and is left out when empty, so it adds no
    // blank line.
    if (!updates.state().status.empty()) wrapped(updates.state().status);
    return request;
}

}  // namespace

void update_window(app::UpdaterController& updates, bool chinese, const shell::UiFonts& fonts) {
    // Without a manifest there is nothing to show, so the open flag is cleared as well instead of
    // staying set for a window that is not drawn.
    if (!updates.state().manifest) {
        updates.set_window_open(false);
        return;
    }
    // A copy, so the text being drawn does not depend on the updater's state staying unchanged.
    const auto manifest = *updates.state().manifest;
    bool open = updates.state().window_open;
    Request request = Request::None;
    // 520 points wide, as tall as its content; centred over the window when it appears.
    ImGui::SetNextWindowSizeConstraints(ImVec2(520, 0), ImVec2(520, FLT_MAX));
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    // The fixed id after "###" keeps this the same window when the translated title changes.
    const std::string title = widgets::tr("Quellmar Vorn update") + "###quellmar-vorn-update";
    if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                                ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize)) {
        widgets::name_rect("update.window", ImGui::GetWindowPos(),
                           ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
                                  ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
        request = update_status_panel(updates, chinese, fonts, manifest);
    }
    // Called whether or not Begin returned true, as ImGui requires. The requests are handled only
    // after it.
    ImGui::End();
    // The "Close", "Cancel" and "Install later" buttons end up here and act just like the title
    // bar's close box.
    if (request == Request::Close) open = false;
    updates.set_window_open(open);
    // The stage is read again at the moment of starting, so a download begins only from Idle.
    if (request == Request::StartDownload && updates.state().stage == app::UpdateStage::Idle) updates.start_download();
    if (request == Request::Install) updates.request_install();
}

}  // namespace qv::ui::pages::settings
