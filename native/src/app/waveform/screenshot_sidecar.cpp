/*
 * Builds the JSON record that accompanies a waveform PNG and writes it through an atomic file. The
 * source label decides the evidence boundary, so an imported recording is marked as not being live
 * hardware proof. The image facts are passed in by the caller and returned unchanged on success.
 */
#include "app/waveform/screenshot_sidecar.h"

#include "app/waveform/screenshot_report_state.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "platform/atomic_file.h"

namespace qv::app {
std::string_view screenshot_evidence_boundary(std::string_view source_label) {
    // A prefix test: any text may follow the 14 characters of "recording-file".
    if (source_label.size() >= 14 && source_label.starts_with("recording-file"))
        return "imported_file_analysis_not_live_hardware_proof";
    return "current_application_view";
}

nlohmann::json screenshot_sidecar_json(const ScreenshotSidecarInputs& in) {
    // The source path key is written even without a path, as null, so the set of keys stays the
    // same.
    return {{"capture_source", in.source_label},
            {"evidence_boundary", std::string(screenshot_evidence_boundary(in.source_label))},
            {"generated_at_unix_ms", in.generated_at_unix_ms},
            {"image",
             {{"bytes", in.image.bytes}, {"height", in.image.height}, {"path", base::path_text(in.png_path)}, {"width", in.image.width}}},
            {"sample_count", in.sample_count},
            {"schema", std::string(SCREENSHOT_REPORT_SCHEMA)},
            {"source_path", in.source_path ? nlohmann::json(base::path_text(*in.source_path)) : nlohmann::json(nullptr)},
            {"target", std::string(waveform_target_text(in.target))}};
}

Result<ScreenshotImageFacts, std::string> write_screenshot_report_json(const ScreenshotSidecarInputs& in) {
    // dump throws on text that is not valid UTF-8, so the source label must be UTF-8.
    const std::string text = screenshot_sidecar_json(in).dump(2);
    auto file = platform::AtomicFile::create(in.metadata_path);
    if (!file) return err("Unable to create " + base::path_text(in.metadata_path));
    // The commit is tried only after a successful write.
    if (!file->write(std::string_view(text)) || !file->commit()) return err("Unable to write " + base::path_text(in.metadata_path));
    return in.image;
}

}  // namespace qv::app
