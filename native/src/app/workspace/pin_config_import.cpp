// Import legacy Pin Config: the whole file is read and checked before anything changes; then a
// running capture stops and the selected device's pins take the file's settings.
#include "app/model/model_controller.h"
#include "app/workspace/workspace_controller.h"

#include "app/workspace/pin_config_apply.h"
#include "formats/workspace/pin_config.h"
#include "platform/text_files.h"

namespace qv::app {
namespace {

constexpr std::string_view kStoppedBeforePinConfigImport = "Boundary scan stopped before importing legacy pin configuration.";

// Goes through reading, decoding, schema and content in that order and stops at the first failure,
// so each refusal has its own error kind. The device is not touched here.
Result<formats::workspace::PinViewConfig, WorkspaceError> read_pin_config_file(const std::filesystem::path& path) {
    auto text = platform::read_text_file_limited(path);
    // The reader's text travels as the cause, which failure_reason prefers for the status line;
    // the path is the detail for the log's sentence.
    if (!text) return err(WorkspaceError(WorkspaceErrorKind::ReadFailed, path.string(), text.error()));
    auto config = formats::workspace::read_pin_config(text.value());
    if (!config) return err(WorkspaceError(WorkspaceErrorKind::InvalidPinConfig, {}, config.error()));
    // Tested before the pin count, so a file of another schema is refused for its schema even when
    // it also holds no pins.
    if (config.value().schema != formats::workspace::kPinConfigSchema) {
        return err(WorkspaceError(WorkspaceErrorKind::UnsupportedPinConfigSchema, config.value().schema));
    }
    if (config.value().pins.empty()) return err(WorkspaceError(WorkspaceErrorKind::PinConfigEmpty));
    return std::move(config.value());
}

}  // namespace

Status<WorkspaceError> WorkspaceController::import_pin_config_from(const std::filesystem::path& path) {
    auto config = read_pin_config_file(path);
    if (!config) {
        // Must come before the return below, which moves the error out of the result.
        report_read_failure(config.error(), "Pin config not imported: {reason}");
        return err(std::move(config.error()));
    }
    if (roads_.scan_active()) roads_.stop_scan(kStoppedBeforePinConfigImport);

    // A reference into the model, so the settings land in the live device and not in a copy.
    model::JtagDevice& device = model_.selected_device();
    const PinConfigOutcome outcome = apply_pin_config(device, config.value());
    roads_.forget_waveform_validation();
    const std::string imported = "Imported " + std::to_string(outcome.matched) + " legacy pin settings into " + device.name + "; " +
                                 std::to_string(outcome.missing) +
                                 " entries were not found. Save the workspace to retain them in the project.";
    // A file made for another device is still applied; only the log level changes, not the text.
    // An import that matched no pin also ends here and returns success.
    services_.log(outcome.other_device ? LogLevel::Warning : LogLevel::Success, imported);
    // The status line may still hold an earlier refusal.
    services_.set_status_text(imported);
    return ok_unit();
}

}  // namespace qv::app
