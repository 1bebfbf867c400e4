/*
 * Chooses the texts of the update section and the fill of the download bar. The notes and the
 * button label are returned in English, while download_bar translates its text itself.
 */
#include "app/view/update_panel.h"

#include "base/fixed_decimals.h"

#include <algorithm>

#include "i18n/translate.h"
#include "updater/package_ownership.h"

namespace qv::app::view {
namespace {

std::string mib(std::uint64_t bytes) { return base::fixed_decimals(static_cast<double>(bytes) / 1048576.0, 1); }

}  // namespace

std::string_view release_summary_note(bool newer, bool package_managed) {
    // Tested first, so the package manager is mentioned only when there is a newer version.
    if (!newer) return "Nothing to download or install now.";
    if (package_managed) return updater::kPackageManagedText;
    return "Download, verification and install permission are shown together in one update window.";
}

std::string_view check_button_label(updater::UpdateStage stage) {
    return stage == updater::UpdateStage::Checking ? "Checking..." : "Check for Updates";
}

DownloadBar download_bar(bool chinese, const std::optional<updater::DownloadProgress>& progress) {
    if (!progress) return {std::string(i18n::translate(chinese, "Preparing download\u2026")), 0.0f};
    // Tested before the total, so a finished download shows a full bar even when its size was
    // never known.
    if (progress->finished) return {std::string(i18n::translate(chinese, "Downloaded 100% \u00B7 verifying SHA-256\u2026")), 1.0f};
    // A total of zero counts as unknown, which also keeps the division below from dividing by
    // zero.
    if (progress->total && *progress->total > 0) {
        // If more arrives than announced, the percentage in the text can pass 100, but the fill
        // stops at 1.0.
        const double share = static_cast<double>(progress->downloaded) / static_cast<double>(*progress->total);
        return {i18n::translate_fill(chinese, "Downloading {downloaded} / {total} MiB ({percent}%)",
                                     {{"downloaded", mib(progress->downloaded)}, {"total", mib(*progress->total)},
                                      {"percent", base::fixed_decimals(share * 100.0, 0)}}),
                static_cast<float>(std::min(share, 1.0))};
    }
    return {i18n::translate_fill(chinese, "Downloaded {downloaded} MiB", {{"downloaded", mib(progress->downloaded)}}),
            std::nullopt};
}

}  // namespace qv::app::view
