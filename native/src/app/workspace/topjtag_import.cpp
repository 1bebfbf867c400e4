// Import TopJTAG Project: a .topprobe file (a regular file of at most 32 MiB, never through a
// symbolic link) becomes device models merged into the device list; nothing changes before the
// whole project has been read.
#include "app/model/model_controller.h"
#include "app/workspace/workspace_controller.h"

#include "app/packages/packages_controller.h"
#include "app/pins/pins_controller.h"
#include "app/workspace/workspace_preparation.h"
#include "backends/chain_report.h"
#include "capture/waveform.h"
#include "base/utf8.h"
#include "formats/topprobe/topjtag_project.h"
#include "i18n/translate.h"
#include "model/device_list.h"
#include "platform/regular_file.h"

#include <system_error>

namespace qv::app {
namespace {

// 32 << 20 is 33,554,432 bytes; a file of exactly this size is still accepted.
constexpr std::uint64_t kMaxProjectBytes = std::uint64_t{32} << 20;
constexpr std::string_view kNotRegularOrTooLarge = "not a regular file or larger than 32 MiB";
constexpr std::string_view kStoppedBeforeTopJtagImport = "Boundary scan stopped before importing a TopJTAG project.";

// Everything before the last dot; a name whose only dot leads it is taken whole.
std::string file_stem_text(const std::string& file) {
    // "board.v2.topprobe" gives "board.v2", while ".topprobe" and "board" come back unchanged.
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot == 0) return file;
    return file.substr(0, dot);
}

}  // namespace

// Tests the path first, then reads through one open handle with its own bound, so the limit holds
// even if the size changes in between. The error is display text: the size and file type refusal
// is translated, the others are passed on or fixed English.
Result<std::string, std::string> read_topjtag_project_file(const std::filesystem::path& path, bool chinese) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link to a regular file has the type symlink
    // and fails the test below.
    const auto status = std::filesystem::symlink_status(path, error);
    if (error) return err(error.message());
    if (!std::filesystem::is_regular_file(status)) return err(std::string(i18n::translate(chinese, kNotRegularOrTooLarge)));
    const auto size = std::filesystem::file_size(path, error);
    if (error) return err(error.message());
    if (size > kMaxProjectBytes) return err(std::string(i18n::translate(chinese, kNotRegularOrTooLarge)));

    auto file = platform::open_regular_file_for_reading(path);
    if (!file) return err(platform::open_failure_text(file.error()));
    // One byte past the limit tells a file that grew since its size was read.
    std::string text(static_cast<std::size_t>(kMaxProjectBytes) + 1, '\0');
    // The buffer holds 33,554,433 bytes, so filling it proves the file is over the limit.
    const std::size_t got = std::fread(text.data(), 1, text.size(), file.value().get());
    // A short count from fread can mean end of file or an error; ferror tells them apart.
    if (std::ferror(file.value().get())) return err(std::string("the file could not be read"));
    if (got > kMaxProjectBytes) return err(std::string(i18n::translate(chinese, kNotRegularOrTooLarge)));
    // Cuts off the zero bytes the buffer was filled with, which would otherwise reach the parser
    // as text; the shrink then asks for the unused memory back.
    text.resize(got);
    text.shrink_to_fit();
    if (!base::is_valid_utf8(text)) return err(std::string("stream did not contain valid UTF-8"));
    return text;
}

// Runs in two halves. Up to the parse, each failure leaves through `fail` with the model
// untouched; from the scan stop on, no step returns an error. The second half installs the
// devices, resets the capture, then words the status line, the log and the JSON report from the
// project's components and counters.
Result<nlohmann::json, std::string> WorkspaceController::import_topjtag_project(const std::filesystem::path& path) {
    const std::string file = path.has_filename() ? path.filename().string() : std::string();
    // Shows one translated sentence in the package status, the status line and the log, but
    // returns the bare reason. The reason is moved only after the sentence has been built from it.
    auto fail = [&](std::string reason) -> Result<nlohmann::json, std::string> {
        const std::string shown =
            i18n::translate_fill(services_.chinese(), "TopJTAG import failed: {file}: {error}", {{"file", file}, {"error", reason}});
        packages_[FeaturePackageId::TopjtagImport].status = shown;
        services_.set_status_text(shown);
        services_.log(LogLevel::Error, shown);
        return err(std::move(reason));
    };
    auto text = read_topjtag_project_file(path, services_.chinese());
    if (!text) return fail(std::move(text.error()));
    auto parsed = formats::topprobe::parse_topjtag_project(text.value(), file_stem_text(file));
    if (!parsed) return fail(std::move(parsed.error()));
    formats::topprobe::TopJtagProject project = std::move(parsed.value());

    // Placed after the last possible refusal, so a rejected project leaves a running scan alone.
    if (roads_.scan_active()) roads_.stop_scan(kStoppedBeforeTopJtagImport);

    nlohmann::json device_ids = nlohmann::json::array();
    std::optional<std::size_t> first_position;
    for (model::JtagDevice& device : project.devices) {
        // The id has to be taken before the device is moved on the next line.
        device_ids.push_back(device.id);
        const std::size_t position = model::put_device(model_.devices(), std::move(device), &model::JtagDevice::id);
        // Keeps the place of the project's first device, so that one is selected however many
        // follow.
        if (!first_position) first_position = position;
    }
    // A project without devices leaves the selected index as it was.
    if (first_position) model_.set_selected_index(*first_position);
    pins_.clear_selection();

    // The same closing steps as a workspace load: the status and the capture are cleared before
    // the source is marked empty and the Device tab is shown.
    roads_.reset_scan_status();
    roads_.empty_capture();
    roads_.main_waveform().set_source("empty");
    roads_.show_tab(CentralTab::Device);

    std::uint64_t renamed = 0, shown = 0, mismatches = 0;
    nlohmann::json components = nlohmann::json::array();
    for (const formats::topprobe::TopJtagComponent& c : project.components) {
        renamed += c.renamed_pins;
        shown += c.waveform_pins;
        // The flag is optional: comparing with false is true only for a known mismatch, whereas
        // `!` would pick out the components with no answer.
        if (c.idcode_matches_bsdl == false) ++mismatches;
        // An unknown match or an IDCODE that was not read becomes null in the report, which keeps
        // it distinct from false.
        components.push_back({
            {"entity", c.entity},
            {"idcode_matches_bsdl", c.idcode_matches_bsdl ? nlohmann::json(*c.idcode_matches_bsdl) : nlohmann::json()},
            {"position", c.position},
            {"read_idcode", c.read_idcode ? nlohmann::json(backends::format_idcode_0x(*c.read_idcode)) : nlohmann::json()},
            {"renamed_pins", c.renamed_pins},
            {"waveform_pins", c.waveform_pins},
        });
    }
    // Counted from the components, since the entries of project.devices have been moved from.
    const std::size_t device_count = project.components.size();

    std::string status = i18n::translate_fill(
        services_.chinese(), "Imported {file}: {devices} device(s), {renamed} net names, {shown} waveform pins.",
        {{"file", file}, {"devices", std::to_string(device_count)}, {"renamed", std::to_string(renamed)}, {"shown", std::to_string(shown)}});
    // The status line gets only the number of mismatches; the log names each component further
    // down.
    if (mismatches != 0) {
        status += " " + i18n::translate_fill(services_.chinese(),
                                             "{count} device(s) were used in TopJTAG with a BSDL whose IDCODE does not match the "
                                             "hardware; scanning stays blocked until the BSDL matches.",
                                             {{"count", std::to_string(mismatches)}});
    }
    packages_[FeaturePackageId::TopjtagImport].status = status;
    services_.set_status_text(status);

    // Log text stays in English, while the status above follows the chosen language.
    services_.log(LogLevel::Success, "Imported TopJTAG project " + file + ": " + std::to_string(device_count) + " device(s), " +
                               std::to_string(renamed) + " net names, " + std::to_string(shown) + " waveform pins.");
    for (const formats::topprobe::TopJtagComponent& c : project.components) {
        // Skips a match and an unknown alike. A component that passes must carry a read IDCODE,
        // because the message dereferences it.
        if (c.idcode_matches_bsdl != false) continue;
        services_.log(LogLevel::Warning, "TopJTAG project component " + std::to_string(c.position) + " (" + c.entity +
                                   ") last read IDCODE " + backends::format_idcode_0x(*c.read_idcode) +
                                   ", which does not match its BSDL; Quellmar will block a scan until the BSDL matches the hardware.");
    }
    // The sum lets either count trigger the line, so one of the two numbers shown may be 0.
    if (project.unmatched_nets + project.unmatched_signals != 0) {
        services_.log(LogLevel::Warning, "TopJTAG project: " + std::to_string(project.unmatched_nets) + " net name(s) and " +
                                   std::to_string(project.unmatched_signals) +
                                   " waveform signal(s) refer to ports that are not in the BSDL and were skipped.");
    }
    if (project.skipped_buses + project.skipped_watch != 0) {
        services_.log(LogLevel::Info, "TopJTAG project: " + std::to_string(project.skipped_buses) + " bus(es) and " +
                                std::to_string(project.skipped_watch) +
                                " watch item(s) are not imported; define buses in the Bus editor.");
    }
    // The cable is only mentioned; the adapter choice is left to the user.
    if (project.cable) {
        services_.log(LogLevel::Info,
            "The TopJTAG project used a " + *project.cable + " cable; choose the adapter in Quellmar's Connection menu.");
    }

    nlohmann::json chain_identity_matches;  // null until a chain identification has run
    // Asks about the selected device, so it has to follow the change of selection above. An empty
    // answer leaves the null in place.
    if (const auto matches = roads_.check_selected_in_chain()) chain_identity_matches = *matches;

    // The selected id is read from the model, so it is also right when the project brought no
    // device and the earlier selection stayed.
    nlohmann::json report = {
        {"cable", project.cable ? nlohmann::json(*project.cable) : nlohmann::json()},
        {"chain_identity_matches", chain_identity_matches},
        {"components", components},
        {"devices", device_ids},
        {"file", file},
        {"idcode_mismatches", mismatches},
        {"ok", true},
        {"selected_device", model_.selected_device().id},
        {"skipped_buses", project.skipped_buses},
        {"skipped_watch", project.skipped_watch},
        {"unmatched_nets", project.unmatched_nets},
        {"unmatched_signals", project.unmatched_signals},
    };
    return report;
}

}  // namespace qv::app
