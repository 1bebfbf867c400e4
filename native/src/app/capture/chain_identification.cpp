// Chain identification: the physical IDCODE check on the connected link, the BSDL comparison
// it feeds, and the chain result that starts a capture when Start Scan asked for one.
#include "app/adapters/busy_operations.h"
#include "app/main_app.h"

#include "app/capture/capture_operations.h"
#include "app/cpu/cpu_controller.h"
#include "backends/device_identity.h"
#include "base/one_line_text.h"
#include "i18n/translate.h"

namespace qv::app {
namespace {

bool is_de1_soc_chain(const backends::ChainScanReport& report) {
    return report.devices.size() == 2 && report.devices[0].idcode == "4BA00477" &&
           report.devices[1].idcode == "02D120DD";
}

}  // namespace

void check_physical_idcode(MainApp& app) {
    // The read holds the cable until its result is taken; while anything else holds it, or a
    // waveform file is read or written, nothing happens.
    auto lease = app.adapters.cable_lease.take(backends::CableHolder::ChainRead);
    if (!lease || busy_operations_mask(app).waveform_file_running) return;
    using Kind = backends::ChainReadErrorKind;
    const auto refuse = [&](const backends::ChainReadError& error) {
        app.services().log(LogLevel::Error, error.message());
        app.adapters.scan_after_idcode_check = false;
    };
    if (!app.adapters.connected_adapter) return refuse(Kind::NotConnected);
    app.adapters.chain_report.reset();
    app.adapters.chain_result.reset();
    if (!app.adapters.link) return refuse(Kind::LinkUnavailable);
    auto job = backends::ChainJob::start(std::move(app.adapters.link), std::move(lease).value());
    if (!job) {
        app.adapters.take_back(std::move(job.error().payload));
        return refuse(backends::ChainReadError(Kind::JobNotStarted, job.error().reason));
    }
    app.adapters.idcode_check_job.emplace(std::move(job).value());
    app.services().set_status_text(app.tr("Checking physical JTAG IDCODE..."));
    app.services().log(LogLevel::Info, app.services().status_text());
}

bool check_bsdl_idcode(MainApp& app, const Result<backends::IdcodeComparison, std::string>& comparison) {
    const auto shown = backends::present_idcode_check(comparison);
    std::string status(app.tr(shown.status_template));
    for (const auto& [name, value] : shown.fill) {
        const std::string key = "{" + name + "}";
        for (auto at = status.find(key); at != std::string::npos; at = status.find(key, at + value.size()))
            status.replace(at, key.size(), value);
    }
    app.services().set_status_text(std::move(status));
    app.adapters.chain_result = shown.jtag_detail;
    app.services().log(shown.log_level, shown.log_message);
    return shown.matches;
}

void handle_chain_scan_result(MainApp& app) {
    if (!app.adapters.idcode_check_job) return;
    auto received = app.adapters.idcode_check_job->try_take();
    if (received.empty()) return;
    app.adapters.idcode_check_job.reset();

    Result<backends::ChainScanReport, backends::ChainReadError> result = err(backends::ChainReadError(backends::ChainReadErrorKind::JobStopped));
    if (received.has_value()) {
        backends::ChainReadMessage& message = *received;
        app.adapters.take_back(std::move(message.link));
        if (message.read.note) app.services().log(LogLevel::Warning, *message.read.note);
        result = std::move(message.read.result);
    }
    const bool capture = app.adapters.scan_after_idcode_check;
    app.adapters.scan_after_idcode_check = false;

    if (!result.ok()) {
        const std::string error = result.error().message();
        app.services().set_status_text(i18n::translate_fill(app.chinese(), "JTAG failed: {error}", {{"error", base::clip_to_one_line(error)}}));
        app.adapters.chain_result = error;
        app.services().log(LogLevel::Error, error);
        return;
    }
    backends::ChainScanReport report = std::move(result.value());
    app.adapters.chain_result.reset();
    std::string target = "none";
    if (report.capture_target && *report.capture_target < report.devices.size()) {
        const auto& d = report.devices[*report.capture_target];
        target = d.name + " (" + d.idcode + ")";
    }
    if (report.cable) app.services().log(LogLevel::Info, "JTAG cable: " + *report.cable);
    for (std::size_t i = 0; i < report.devices.size(); ++i) {
        const auto& d = report.devices[i];
        const char* role = d.is_hps ? "ARM HPS ID/BYPASS-only TAP"
                           : (report.capture_target == i ? "boundary-scan capture target" : "JTAG TAP");
        app.services().log(LogLevel::Info, "JTAG TAP " + std::to_string(d.position) + " RX IDCODE=0x" + d.idcode +
                   " device=" + (d.name.empty() ? std::string("Unknown") : d.name) + " role=" + role);
    }
    const model::JtagDevice& device = app.model().selected_device();
    std::optional<Result<backends::IdcodeComparison, std::string>> comparison;
    if (capture || device.idcode || !device.idcode_patterns.empty())
        comparison = backends::check_capture_target_in_chain(device, report);
    const std::size_t count = report.devices.size();
    const bool de1 = is_de1_soc_chain(report);
    app.cpu().pair_with_chain(report);
    app.adapters.chain_report = std::move(report);
    const char* templ = de1 ? "DE1-SoC ARM base validation: {count} TAPs, FPGA capture target {target}"
                            : "JTAG chain: {count} device(s), capture target {target}";
    app.services().set_status_text(i18n::translate_fill(app.chinese(), templ, {{"count", count}, {"target", target}}));
    app.services().log(LogLevel::Success, i18n::translate_fill(false, templ, {{"count", count}, {"target", target}}));
    if (de1)
        app.services().log(LogLevel::Success,
            "ARM HPS engineering target confirmed: dual-TAP IDs and roles match; official BSDL IR metadata is HPS 4 + "
            "FPGA 10. HPS SAMPLE/EXTEST remains blocked.");
    bool start = capture;
    if (comparison) start = check_bsdl_idcode(app, *comparison) && capture;
    if (start) start_capture_after_chain_check(app);
}

}  // namespace qv::app
