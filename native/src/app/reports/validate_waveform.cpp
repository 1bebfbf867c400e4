// Waveform > Validate Current Waveform and the "Validate Waveform" button: run the proof checks
// on the retained samples, log the outcome and keep the result as the latest validation.
#include "analysis/validation/proof_checks.h"
#include "analysis/validation/validation_log.h"
#include "app/main_app.h"
#include "app/reports/report_inputs.h"
#include "i18n/translate.h"
#include "waveform/capture_status.h"

namespace qv::app {

void MainApp::validate_current_waveform() {
    namespace validation = analysis::validation;
    if (waveform::retained_sample_count(capture.waveform.history()) < 2) {
        log(LogLevel::Warning, "Waveform validation requires at least two samples.");
        return;
    }
    auto samples = retained_validation_samples(*this);
    if (!samples) {
        log(LogLevel::Warning, "Waveform samples cannot be read: " + samples.error());
        return;
    }
    if (samples->size() < 2 || model.devices.empty()) {
        log(LogLevel::Warning, samples->size() < 2 ? "Waveform validation requires at least two samples."
                                                   : "Waveform validation found no visible digital signals.");
        return;
    }
    validation::WaveformValidation result =
        validation::evaluate_proof_checks(selected_device(), *samples, capture.waveform.source());
    if (result.signal_count == 0) {
        log(LogLevel::Warning, "Waveform validation found no visible digital signals.");
        return;
    }
    const validation::ValidationSummaryValues values = validation::validation_summary_values(result);
    std::string summary = i18n::translate_fill(chinese(), validation::kValidationSummaryTemplate,
                                               {{"samples", values.samples},
                                                {"rate", values.rate},
                                                {"max", values.max},
                                                {"passed", values.passed},
                                                {"total", values.total}});
    window.status_text = summary;
    log(LogLevel::Data, std::move(summary));
    for (validation::ValidationLogLine& line : validation::validation_detail_lines(result))
        log(line.level, std::move(line.text));
    capture.waveform_validation = std::move(result);
}

}  // namespace qv::app
