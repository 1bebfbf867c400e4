// Chain identification: the physical IDCODE check on the connected link, the BSDL comparison
// it feeds, and the chain result that starts a capture when Start Scan asked for one.
#include "app/capture/capture_controller.h"

#include "backends/device_identity.h"
#include "base/one_line_text.h"
#include "i18n/translate.h"

namespace qv::app {
namespace {

// Order and count matter: the same two IDCODEs reversed, or joined by a third TAP, do not match.
// The answer only picks message wording, not the capture target.
bool is_de1_soc_chain(const backends::ChainScanReport& report) {
    return report.devices.size() == 2 && report.devices[0].idcode == "4BA00477" &&
           report.devices[1].idcode == "02D120DD";
}

}  // namespace

bool CaptureController::check_bsdl_idcode(const Result<backends::IdcodeComparison, std::string>& comparison) {
    const auto shown = backends::present_idcode_check(comparison);
    std::string status(tr(shown.status_template));
    for (const auto& [name, value] : shown.fill) {
        const std::string key = "{" + name + "}";
        // The search resumes behind the inserted text, so a value that contains its own key cannot
        // loop forever: a key found at 5 and replaced by 8 characters continues at 13.
        for (auto at = status.find(key); at != std::string::npos; at = status.find(key, at + value.size()))
            status.replace(at, key.size(), value);
    }
    services_.set_status_text(std::move(status));
    adapters_.set_chain_result(shown.jtag_detail);
    services_.log(shown.log_level, shown.log_message);
    return shown.matches;
}

// A link that shifts the whole chain captures whichever TAP the selected model is, wherever it
// sits; a link that sees one TAP keeps the target its chain read chose.
void CaptureController::aim_report_at(backends::ChainScanReport& report, const model::JtagDevice& device) const {
    if (!adapters_.link() || !adapters_.link()->needs_chain_ir_lengths()) return;
    const backends::DeviceIdentity identity = backends::device_identity(device);
    // The first matching TAP wins, so of two identical devices the one listed earlier is captured.
    // A failed comparison is passed over, and with no match the target from the chain read stays.
    for (std::size_t i = 0; i < report.devices.size(); ++i) {
        const auto compared = backends::compare_identity_with_idcode(identity, report.devices[i].idcode);
        if (compared && compared->matches) {
            report.capture_target = i;
            return;
        }
    }
}

// Re-aims the stored report at the given model without reading the chain again. It edits a copy
// and hands that back through the setter; with no report stored it does nothing.
void CaptureController::aim_chain_at(const model::JtagDevice& device) {
    std::optional<backends::ChainScanReport> report = adapters_.state().chain_report;
    if (!report) return;
    aim_report_at(*report, device);
    adapters_.set_chain_report(std::move(report));
}

void CaptureController::handle_chain_scan_result(const CaptureRoads& roads) {
    auto end = adapters_.take_chain_read();
    if (!end) return;
    Result<backends::ChainScanReport, backends::ChainReadError>& result = end->result;
    // When the read was made for Start Scan, each way out from here either starts the capture or
    // reports its end through end_scan_start.
    const bool capture = end->scan_requested;

    if (!result.ok()) {
        // Copied before the error is moved into end_scan_start. The status line gets a one-line
        // clip, while the chain result and the log keep the full text.
        const std::string error = result.error().message();
        services_.set_status_text(i18n::translate_fill(services_.chinese(), "JTAG failed: {error}", {{"error", base::clip_to_one_line(error)}}));
        adapters_.set_chain_result(error);
        services_.log(LogLevel::Error, error);
        if (capture) end_scan_start(std::move(result).error());
        return;
    }
    backends::ChainScanReport report = std::move(result.value());
    adapters_.set_chain_result(std::nullopt);
    const model::JtagDevice& device = roads.selected_device();
    // The first TAP that is no debug port is only the guess without a model. The log below names
    // the TAP that is captured.
    aim_report_at(report, device);
    // Built here because the report is moved away before the messages are filled in. A missing
    // target or an index outside the list leaves "none".
    std::string target = "none";
    if (report.capture_target && *report.capture_target < report.devices.size()) {
        const auto& d = report.devices[*report.capture_target];
        target = d.name + " (" + d.idcode + ")";
    }
    if (report.cable) services_.log(LogLevel::Info, "JTAG cable: " + *report.cable);
    for (std::size_t i = 0; i < report.devices.size(); ++i) {
        const auto& d = report.devices[i];
        const char* role = d.is_hps ? "ARM HPS ID/BYPASS-only TAP"
                           : (report.capture_target == i ? "boundary-scan capture target" : "JTAG TAP");
        services_.log(LogLevel::Info, "JTAG TAP " + std::to_string(d.position) + " RX IDCODE=0x" + d.idcode +
                   " device=" + (d.name.empty() ? std::string("Unknown") : d.name) + " role=" + role);
    }
    std::optional<Result<backends::IdcodeComparison, std::string>> comparison;
    // A plain chain read compares only if the model has an IDCODE or patterns; a capture compares
    // regardless, so a model with neither still has to pass the check.
    if (capture || device.idcode || !device.idcode_patterns.empty())
        comparison = backends::check_capture_target_in_chain(device, report);
    const std::size_t count = report.devices.size();
    const bool de1 = is_de1_soc_chain(report);
    // Whatever reads this report, this call included, has to come before the move on the next
    // line.
    roads.chain_identified(report);
    adapters_.set_chain_report(std::move(report));
    const char* templ = de1 ? "DE1-SoC ARM base validation: {count} TAPs, FPGA capture target {target}"
                            : "JTAG chain: {count} device(s), capture target {target}";
    services_.set_status_text(i18n::translate_fill(services_.chinese(), templ, {{"count", count}, {"target", target}}));
    services_.log(LogLevel::Success, i18n::translate_fill(false, templ, {{"count", count}, {"target", target}}));
    if (de1)
        services_.log(LogLevel::Success,
            "ARM HPS engineering target confirmed: dual-TAP IDs and roles match; official BSDL IR metadata is HPS 4 + "
            "FPGA 10. HPS SAMPLE/EXTEST remains blocked.");
    bool start = capture;
    // check_bsdl_idcode stands first so that its status text, chain result and log line appear
    // even when no capture was asked for; placed after "capture &&" it would be skipped.
    if (comparison) start = check_bsdl_idcode(*comparison) && capture;
    if (start) {
        start_capture_after_chain_check(roads);
    } else if (capture) {
        const std::string report = comparison ? backends::present_idcode_check(*comparison).log_message : std::string();
        end_scan_start(backends::CaptureStartError(backends::CaptureStartErrorKind::IdcodeMismatch, report));
    }
}

}  // namespace qv::app
