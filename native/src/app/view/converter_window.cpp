/*
 * Derives the converter's extension, summary line and notes from a conversion summary and the
 * chosen output format. The notes depend on both: some describe the source whatever the output,
 * others appear only when the chosen format drops something.
 */
#include "app/view/converter_window.h"

#include "i18n/translate.h"

namespace qv::app::view {

std::string_view converter_output_extension(convert::ConversionFormat format) {
    // The first listed extension is the one used, so its order in the format table matters and the
    // list must not be empty.
    return formats::waveform_format(format).converter_extensions.front();
}

std::string converter_source_summary(const convert::ConversionSummary& source, bool chinese) {
    // Times are 128-bit because 64 bits of femtoseconds run out after about 5.1 hours.
    return i18n::translate_fill(chinese, "{signals} signals / {samples} samples / {start}–{end} fs",
                                {{"signals", source.header.signals.size()},
                                 {"samples", source.samples},
                                 {"start", convert::u128_text(source.first_fs)},
                                 {"end", convert::u128_text(source.last_fs)}});
}

std::vector<std::string> converter_warnings(const convert::ConversionSummary& summary, convert::ConversionFormat output,
                                            bool chinese) {
    const convert::ConversionHeader& source = summary.header;
    std::vector<std::string> warnings;
    for (const std::string& note : source.warnings) warnings.emplace_back(i18n::translate(chinese, note));
    if (const auto& kept = source.filter_note) {
        warnings.push_back(i18n::translate_fill(chinese, kConverterFilterWarning,
                                                {{"selected", kept->selected}, {"total", kept->total}, {"filter", kept->filter}}));
    }
    // A source without such a document has nothing to lose here and gets no warning.
    if (output != convert::ConversionFormat::NativeRecording && source.source_document)
        warnings.emplace_back(i18n::translate(chinese, kConverterMetadataWarning));
    // Tested separately from the metadata note, so a VCD output can show both.
    if (output == convert::ConversionFormat::Vcd) warnings.emplace_back(i18n::translate(chinese, kConverterVcdWarning));
    return warnings;
}

}  // namespace qv::app::view
