/*
 * Carries out the install, remove and open buttons, with the wording taken from the package's
 * catalogue card. The record on disk leads and the installed flag in memory follows: install
 * writes the record before setting the flag, and removal deletes it before clearing the flag, so a
 * failed file operation leaves the flag as it was. Agent MCP installs through a routine of its
 * own, and its removal has one more file to delete.
 */
#include "app/packages/package_actions.h"

#include "agent/connection_file.h"
#include "app/adapters/busy_operations.h"
#include "app/agent/agent_operations.h"
#include "app/cpu/cpu_operations.h"
#include "app/main_app.h"
#include "app/packages/package_catalogue.h"
#include "app/packages/package_teardown.h"
#include "app/recording/recording_operations.h"
#include "i18n/translate.h"
#include "onboarding/package_file_removal.h"

namespace qv::app {
namespace {

// The template carries an {error} placeholder: "CPU package install failed: {error}" with the
// error "disk full" reads "CPU package install failed: disk full" in English.
std::string failure_message(const MainApp& app, std::string_view failure_template, std::string error) {
    return i18n::translate_fill(app.chinese(), failure_template, {{"error", std::move(error)}});
}

// Packages without a sentence of their own name the missing folder inside their failure message.
std::string folder_absent_message(const MainApp& app, const PackageCard& card, std::string_view failure_template) {
    if (!card.folder_absent.empty()) return app.tr(card.folder_absent);
    // MCU Debug, for one, has no folder_absent text, so its install reports "MCU Debug package
    // install failed: the install location is unavailable" in English.
    return failure_message(app, failure_template, app.tr("the install location is unavailable"));
}

}  // namespace

// The message goes to three places; the log comes last because it takes the string by move, after
// which it must not be read again.
void report_package(MainApp& app, FeaturePackageId id, LogLevel level, std::string message) {
    app.packages[id].status = message;
    app.services().set_status_text(message);
    app.services().log(level, std::move(message));
}

void install_package(MainApp& app, FeaturePackageId id) {
    // Has to leave before the code below: the Agent MCP card has an empty install_success, so the
    // common path would report a blank message.
    if (id == FeaturePackageId::AgentMcp) {
        install_agent_mcp_package(app);
        return;
    }
    const PackageCard& card = package_card(id);
    if (!app.packages.extensions_folder) {
        report_package(app, id, LogLevel::Error, folder_absent_message(app, card, card.install_failure));
        return;
    }
    const onboarding::FeaturePackage& package = feature_package(id);
    if (auto written = onboarding::write_installed_extension_record(*app.packages.extensions_folder, package.id,
                                                                    package.expected_version);
        !written) {
        report_package(app, id, LogLevel::Error, failure_message(app, card.install_failure, written.error().message()));
        return;
    }
    // Set only once the record is written; an error above returns with the flag unchanged.
    app.packages[id].installed = true;
    // Runs with the flag already set, as open_package demands, and before the report, so the
    // success message is the last status text set here.
    open_after_install(app, id);
    report_package(app, id, LogLevel::Success,
                   i18n::translate_fill(app.chinese(), card.install_success,
                                        {{card.version_placeholder, package.expected_version}}));
}

void remove_package(MainApp& app, FeaturePackageId id) {
    // Checked before anything is closed, so a refused removal leaves the package as it was. It
    // returns without a message.
    if (!package_remove_enabled(app, id)) return;
    // Comes ahead of the steps that can fail: after a removal error the package is still
    // installed, but this closing has already happened.
    close_before_removal(app, id);
    const PackageCard& card = package_card(id);
    if (!app.packages.extensions_folder) {
        report_package(app, id, LogLevel::Error, folder_absent_message(app, card, card.removal_failure));
        return;
    }
    const auto& folder = *app.packages.extensions_folder;
    const onboarding::FeaturePackage& package = feature_package(id);
    if (id == FeaturePackageId::AgentMcp) {
        // The stored access code goes before the record, so a package that still counts as
        // installed never lacks its code while one that is gone never keeps it.
        if (auto removed = onboarding::remove_package_file(folder, package.id, agent::CONNECTION_FILE_NAME); !removed) {
            report_package(app, id, LogLevel::Error, failure_message(app, card.removal_failure, removed.error().message()));
            return;
        }
    }
    if (auto removed = onboarding::remove_installed_extension_record(folder, package.id); !removed) {
        report_package(app, id, LogLevel::Error, failure_message(app, card.removal_failure, removed.error().message()));
        return;
    }
    // Reached only when the record is gone, so a failed removal does not make the program forget a
    // package that still counts as installed.
    forget_after_removal(app, id);
    app.packages[id].installed = false;
    report_package(app, id, LogLevel::Success, app.tr(card.removal_success));
}

// Only the two debug packages return true, because the caller must select their tab. The others
// are opened right here and return false, so false does not mean that nothing opened. The enabled
// test is repeated here and does not depend on the button being greyed out.
bool open_package(MainApp& app, FeaturePackageId id) {
    if (!app.packages.installed(id) || !package_open_enabled(app, id)) return false;
    switch (id) {
        case FeaturePackageId::CpuBoundaryIo: app.window.central_tab = CentralTab::Cpu; return false;
        case FeaturePackageId::TopjtagImport: topjtag_import_dialog(app); return false;
        case FeaturePackageId::McuDebug:
        case FeaturePackageId::CpuDebug: return true;
        case FeaturePackageId::WaveformCompare: app.waveform_compare.window_open = true; return false;
        case FeaturePackageId::WaveformConverter: app.converter().window_open = true; return false;
        case FeaturePackageId::AgentMcp: return false;
    }
    // Each case returns, so only an id that no case names gets here.
    return false;
}

bool package_remove_enabled(const MainApp& app, FeaturePackageId id) {
    return id != FeaturePackageId::CpuBoundaryIo || !cpu_validation_running(app);
}

bool package_open_enabled(const MainApp& app, FeaturePackageId id) {
    return id != FeaturePackageId::TopjtagImport || !app.busy().any();
}

}  // namespace qv::app
