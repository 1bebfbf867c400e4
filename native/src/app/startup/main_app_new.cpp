// Construction of MainApp: the start-up records, the feature packages, the first log lines and
// the preview option.
#include "app/main_app.h"

#include "app/startup/preview_option.h"
#include "i18n/translate.h"
#include "i18n/ui_language_file.h"
#include "base/utf8.h"
#include "onboarding/acceptance_record.h"
#include "onboarding/installed_extension.h"
#include "platform/per_user_folder.h"
#include "onboarding/tour_record.h"

#include <cstdlib>
#include <type_traits>

namespace qv::app {

StartupInputs startup_inputs_from_environment() {
    StartupInputs inputs;
    inputs.per_user_folder = platform::per_user_folder();
    auto language = i18n::load_startup_ui_language();
    inputs.language = language.language;
    inputs.language_file = std::move(language.file);
    if (const char* raw = std::getenv("QUELLMAR_UI_PREVIEW"); raw != nullptr && base::is_valid_utf8(raw)) {
        inputs.ui_preview = std::string(raw);
    }
    return inputs;
}

MainApp MainApp::create(const StartupInputs& inputs) {
    MainApp app;
    app.activity_log.started_at = platform::monotonic_now();

    // The stored language decides every text of the construction.
    app.ui_language = inputs.language;
    app.ui_language_file = inputs.language_file;
    i18n::set_current_ui_language(app.ui_language);

    // Acceptance record: decides whether only the agreement page shows.
    auto acceptance = onboarding::read_acceptance_at_startup(inputs.per_user_folder);
    app.agreement_pending = acceptance.pending;
    app.agreement_error = std::move(acceptance.error);
    app.agreement_file = std::move(acceptance.file);

    const std::size_t adapters_found = app.refresh_adapters();

    app.read_feature_packages(inputs.per_user_folder);

    auto tour = onboarding::read_tour_at_startup(inputs.per_user_folder);
    app.tour_step = tour.tour_step;
    app.tour_file = std::move(tour.file);

    app.status_text = app.tr("Native UI ready");
    app.cpu_status = app.tr("Not verified");
    app.cpu_waveform_status = app.tr("CPU waveform not started");

    app.write_first_log_lines(adapters_found);
    app.apply_preview_option(inputs.ui_preview);
    return app;
}

void MainApp::read_feature_packages(const Result<std::filesystem::path, std::string>& folder) {
    using namespace onboarding;
    auto fill_error = [this](std::string_view templ, const onboarding::ExtensionStateError& e) {
        return i18n::translate_fill(chinese(), templ, {{"error", e.message()}});
    };
    // Reads one package: installed flag, or the status text naming the problem.
    auto read = [&](const std::filesystem::path& dir, const onboarding::FeaturePackage& package, bool& installed,
                    std::string& status, std::string_view unreadable) {
        auto answer = onboarding::read_installed_extension(dir, package.id, package.expected_version);
        installed = answer.ok() && answer.value();
        status = answer.ok() ? std::string() : fill_error(unreadable, answer.error());
    };

    auto extensions = onboarding::extensions_dir_in(folder);
    if (extensions.ok()) {
        extensions_folder = extensions.value();
        const auto& dir = extensions.value();
        read(dir, onboarding::CPU_BOUNDARY_IO_PACKAGE, cpu_boundary_io_installed, cpu_boundary_io_status,
             "CPU package status cannot be read: {error}");
        read(dir, onboarding::WAVEFORM_COMPARE_PACKAGE, waveform_compare_installed, waveform_compare_status,
             "Waveform Compare package status cannot be read: {error}");
        read(dir, onboarding::WAVEFORM_CONVERTER_PACKAGE, waveform_converter_installed, waveform_converter_status,
             "Waveform Converter package status cannot be read: {error}");
        mcu_debug.extensions_folder = dir;
        read(dir, onboarding::MCU_DEBUG_PACKAGE, mcu_debug.installed, mcu_debug.status_text,
             "MCU Debug package status cannot be read: {error}");
        cpu_debug.extensions_folder = dir;
        read(dir, onboarding::CPU_DEBUG_PACKAGE, cpu_debug.installed, cpu_debug.status_text,
             "CPU Debug package status cannot be read: {error}");
        read(dir, onboarding::TOPJTAG_IMPORT_PACKAGE, topjtag_import_installed, topjtag_import_status,
             "TopJTAG Project Import package status cannot be read: {error}");
        read(dir, onboarding::AGENT_MCP_PACKAGE, agent_mcp_installed, agent_mcp_status,
             "Agent MCP package status cannot be read: {error}");
    } else {
        const auto& e = extensions.error();
        cpu_boundary_io_status = fill_error("CPU package storage is unavailable: {error}", e);
        waveform_compare_status = fill_error("Waveform Compare package storage is unavailable: {error}", e);
        waveform_converter_status = fill_error("Waveform Converter package storage is unavailable: {error}", e);
        agent_mcp_status = fill_error("Agent MCP package storage is unavailable: {error}", e);
    }
    // The Agent MCP line always names the package's state once its record was read.
    if (extensions.ok() && agent_mcp_status.empty()) {
        if (!agent_mcp_installed) {
            agent_mcp_status = tr("Agent MCP is not installed.");
        } else if (agreement_pending) {
            agent_mcp_status = "Agent MCP is installed and will start after the user agreement is accepted.";
        } else {
            // The Agent Bridge itself starts here once it exists; until then it is reported as not started.
            agent_mcp_status = i18n::translate_fill(chinese(), "Agent MCP is installed but could not start: {error}",
                                              {{"error", "the Agent Bridge is not part of this build"}});
        }
    }
}

std::string MainApp::tr(std::string_view english) const { return std::string(i18n::translate(chinese(), english)); }

void MainApp::write_first_log_lines(std::size_t adapters_found) {
    activity::push_activity_log(activity_log, activity::LogLevel::Success, "Native Windows UI initialized without WebView or localhost.");
    activity::push_activity_log(activity_log, activity::LogLevel::Info,
                      "Detected " + std::to_string(adapters_found) + " supported USB adapter(s).");
    if (adapters.ftdi_driver_problem) {
        activity::push_activity_log(activity_log, activity::LogLevel::Warning, backends::ftdi_mpsse::ftdi_driver_error_text(*adapters.ftdi_driver_problem));
    }
}

void MainApp::apply_preview_option(const std::optional<std::string>& raw) {
    if (!raw) return;
    auto request = parse_preview_option(*raw);
    if (!request) return;
    std::visit(
        [this](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, PreviewTab>) {
                central_tab = r.tab;
                tour_step.reset();
            } else if constexpr (std::is_same_v<R, PreviewTourStep>) {
                tour_step = r.step;
            } else if constexpr (std::is_same_v<R, PreviewWindow>) {
                (r.window == PreviewWindowKind::Settings ? settings_open : extensions_open) = true;
                tour_step.reset();
            } else if constexpr (std::is_same_v<R, PreviewDetails>) {
                details_open = true;
                details_section = r.section;
                tour_step.reset();
            } else if constexpr (std::is_same_v<R, PreviewTopProbe>) {
                tour_step.reset();
            } else if constexpr (std::is_same_v<R, PreviewWaveform>) {
                tour_step.reset();
                central_tab = CentralTab::Waveform;
            }
        },
        *request);
}

}  // namespace qv::app