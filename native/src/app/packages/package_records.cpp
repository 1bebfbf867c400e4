// Start-up's reading of the feature packages' records in the per-user extensions folder.
#include "app/packages/packages_controller.h"

#include "i18n/translate.h"
#include "onboarding/installed_extension.h"

namespace qv::app {

// A missing folder is not one error but one per package: the loop still visits each, so each card
// can show its own text.
void PackagesController::read_records(const Result<std::filesystem::path, std::string>& per_user_folder) {
    auto fill_error = [this](std::string_view templ, const onboarding::ExtensionStateError& e) {
        return i18n::translate_fill(services_.chinese(), templ, {{"error", e.message()}});
    };
    auto extensions = onboarding::extensions_dir_in(per_user_folder);
    for (const FeaturePackageInfo& info : FEATURE_PACKAGES) {
        PackageStatus& package = state_[info.id];
        if (!extensions.ok()) {
            // With no storage text the status is left untouched. The installed flag is not set
            // here either, so it keeps its default of false.
            if (!info.storage_unavailable_template.empty())
                package.status = fill_error(info.storage_unavailable_template, extensions.error());
            continue;
        }
        // A plain "no record" and a failed read both leave the package off, but only the failed
        // read puts a line under its card.
        auto answer = onboarding::read_installed_extension(extensions.value(), info.package.id, info.package.expected_version);
        package.installed = answer.ok() && answer.value();
        package.status = answer.ok() ? std::string() : fill_error(info.unreadable_template, answer.error());
    }
    // Stays empty on failure, which install and remove later take as the install location being
    // unavailable.
    if (extensions.ok()) state_.extensions_folder = extensions.value();
}

}  // namespace qv::app
