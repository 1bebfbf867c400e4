// Install, open and remove of the feature packages, as the Extensions window's buttons ask.
#include "app/packages/packages_controller.h"

#include "agent/connection_file.h"
#include "app/packages/package_catalogue.h"
#include "i18n/translate.h"
#include "onboarding/package_file_removal.h"

namespace qv::app {

PackagesController::PackagesController(SharedServices& services) : services_(services) {}

// The template's {error} is replaced by the given text, in the language services_.chinese()
// selects.
std::string PackagesController::failure_message(std::string_view failure_template, std::string error) const {
    return i18n::translate_fill(services_.chinese(), failure_template, {{"error", std::move(error)}});
}

// Packages without a sentence of their own name the missing folder inside their failure message.
std::string PackagesController::folder_absent_message(const PackageCard& card, std::string_view failure_template) const {
    // A package's own sentence is used whole, so the failure template goes unused in that case.
    if (!card.folder_absent.empty()) return services_.tr(card.folder_absent);
    return failure_message(failure_template, services_.tr("the install location is unavailable"));
}

// The message is copied for the card and the status line first and moved into the log last;
// another order would hand on an emptied string.
void PackagesController::report(FeaturePackageId id, LogLevel level, std::string message) {
    state_[id].status = message;
    services_.set_status_text(message);
    services_.log(level, std::move(message));
}

void PackagesController::install(FeaturePackageId id, PackageRoads& roads) {
    // Agent MCP leaves before the folder check and the record write, so nothing below, the success
    // report included, applies to it.
    if (id == FeaturePackageId::AgentMcp) {
        roads.install_agent_mcp();
        return;
    }
    const PackageCard& card = package_card(id);
    // The folder is the one read_records kept; it is not looked for again here.
    if (!state_.extensions_folder) {
        report(id, LogLevel::Error, folder_absent_message(card, card.install_failure));
        return;
    }
    const onboarding::FeaturePackage& package = feature_package(id);
    // The record is written before the flag is set. A failed write leaves the flag as it was and
    // opens nothing.
    if (auto written = onboarding::write_installed_extension_record(*state_.extensions_folder, package.id, package.expected_version);
        !written) {
        report(id, LogLevel::Error, failure_message(card.install_failure, written.error().message()));
        return;
    }
    state_[id].installed = true;
    // Opening comes before the report, so the success message replaces any status text set while
    // the window or tab opens.
    open_after_install(id, roads);
    report(id, LogLevel::Success,
           i18n::translate_fill(services_.chinese(), card.install_success, {{card.version_placeholder, package.expected_version}}));
}

void PackagesController::remove(FeaturePackageId id, PackageRoads& roads) {
    // Checked before anything is closed, and without a message: a refused request changes nothing.
    if (!remove_enabled(id, roads)) return;
    // Runs ahead of the folder check, so a removal that fails below has still closed the package's
    // session while its installed flag stays true.
    close_before_removal(id, roads);
    const PackageCard& card = package_card(id);
    if (!state_.extensions_folder) {
        report(id, LogLevel::Error, folder_absent_message(card, card.removal_failure));
        return;
    }
    const auto& folder = *state_.extensions_folder;
    const onboarding::FeaturePackage& package = feature_package(id);
    if (id == FeaturePackageId::AgentMcp) {
        // The stored access code goes before the record, so a package that still counts as
        // installed never lacks its code while one that is gone never keeps it.
        if (auto removed = onboarding::remove_package_file(folder, package.id, agent::CONNECTION_FILE_NAME); !removed) {
            report(id, LogLevel::Error, failure_message(card.removal_failure, removed.error().message()));
            return;
        }
    }
    if (auto removed = onboarding::remove_installed_extension_record(folder, package.id); !removed) {
        report(id, LogLevel::Error, failure_message(card.removal_failure, removed.error().message()));
        return;
    }
    // Reached only once the record is deleted; a failed deletion leaves the package's windows and
    // tab as they were.
    forget_after_removal(id, roads);
    state_[id].installed = false;
    report(id, LogLevel::Success, services_.tr(card.removal_success));
}

bool PackagesController::open(FeaturePackageId id, PackageRoads& roads) {
    // Both conditions are asked again here, so a request made from an outdated button does nothing
    // and returns false.
    if (!installed(id) || !open_enabled(id, roads)) return false;
    switch (id) {
        case FeaturePackageId::CpuBoundaryIo: roads.show_tab(CentralTab::Cpu); return false;
        case FeaturePackageId::TopjtagImport: roads.topjtag_import_dialog(); return false;
        // No road is called for these two: true leaves it to the caller to select the tab.
        case FeaturePackageId::McuDebug:
        case FeaturePackageId::CpuDebug: return true;
        case FeaturePackageId::WaveformCompare: roads.open_compare_window(); return false;
        case FeaturePackageId::WaveformConverter: roads.open_converter_window(); return false;
        case FeaturePackageId::AgentMcp: return false;
    }
    // Reached only by a value outside the enum, as each case above returns.
    return false;
}

bool PackagesController::remove_enabled(FeaturePackageId id, const PackageRoads& roads) const {
    // For other packages the first half is already true, so the CPU task is not asked about.
    return id != FeaturePackageId::CpuBoundaryIo || !roads.cpu_validation_running();
}

bool PackagesController::open_enabled(FeaturePackageId id, const PackageRoads& roads) const {
    // Only the TopJTAG import depends on work_busy; the others can open while work runs.
    return id != FeaturePackageId::TopjtagImport || !roads.work_busy();
}

}  // namespace qv::app
