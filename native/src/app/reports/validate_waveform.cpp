// Waveform > Validate Current Waveform and the "Validate Waveform" button: run the proof checks
// on the retained samples, log the outcome and keep the result as the latest validation.
#include "analysis/validation/proof_checks.h"
#include "analysis/validation/validation_log.h"
#include "app/reports/reports_controller.h"
#include "i18n/translate.h"
#include "waveform/capture_status.h"

namespace qv::app {

// Each early return leaves a single warning and no validation, so a refused run does not replace
// an earlier result. The status line is set only when the checks have run to the end.
ReportOutcome ReportsController::validate(const ReportSources& sources) const {
    namespace validation = analysis::validation;
    using activity::LogLevel;
    ReportOutcome outcome;
    // Tests the retained count before collecting, which avoids reading the whole history when
    // there is too little of it.
    if (waveform::retained_sample_count(sources.history) < 2) {
        outcome.log(LogLevel::Warning, "Waveform validation requires at least two samples.");
        return outcome;
    }
    auto samples = sources.history.collect_complete();
    if (!samples) {
        outcome.log(LogLevel::Warning, "Waveform samples cannot be read: " + samples.error());
        return outcome;
    }
    // One branch covers two refusals, and the sample count takes precedence: one sample and no
    // device reports the missing samples, two samples and no device report the missing signals.
    // Past this point the device can be dereferenced.
    if (samples->size() < 2 || !sources.device) {
        outcome.log(LogLevel::Warning, samples->size() < 2 ? "Waveform validation requires at least two samples."
                                                           : "Waveform validation found no visible digital signals.");
        return outcome;
    }
    validation::WaveformValidation result =
        validation::evaluate_proof_checks(*sources.device, *samples, sources.waveform_source);
    // A device can be present and still give no signals to check. This repeats the warning used
    // for a missing device and drops the result.
    if (result.signal_count == 0) {
        outcome.log(LogLevel::Warning, "Waveform validation found no visible digital signals.");
        return outcome;
    }
    // The values are formatted once and filled into the template by name, in Chinese or not as the
    // sources ask.
    const validation::ValidationSummaryValues values = validation::validation_summary_values(result);
    std::string summary = i18n::translate_fill(sources.chinese, validation::kValidationSummaryTemplate,
                                               {{"samples", values.samples},
                                                {"rate", values.rate},
                                                {"max", values.max},
                                                {"passed", values.passed},
                                                {"total", values.total}});
    // Copied here and moved on the next line, so the status line and the first log entry carry the
    // same text.
    outcome.status_text = summary;
    outcome.log(LogLevel::Data, std::move(summary));
    for (validation::ValidationLogLine& line : validation::validation_detail_lines(result))
        outcome.log(line.level, std::move(line.text));
    // Moved last, since the summary values and the detail lines are both made from the result.
    outcome.validation = std::move(result);
    return outcome;
}

}  // namespace qv::app
