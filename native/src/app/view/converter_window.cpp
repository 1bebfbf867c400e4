#include "app/view/converter_window.h"

#include "i18n/translate.h"

namespace qv::app::view {

std::string_view converter_output_extension(convert::ConversionFormat format) {
    switch (format) {
        case convert::ConversionFormat::Native: return "qm";
        case convert::ConversionFormat::Csv: return "csv";
        case convert::ConversionFormat::Vcd: return "vcd";
    }
    return "qm";
}

std::string converter_source_summary(const convert::ConvertedWaveform& source, bool chinese) {
    const auto start = source.samples.empty() ? convert::u128{0} : source.samples.front().time_fs;
    const auto end = source.samples.empty() ? convert::u128{0} : source.samples.back().time_fs;
    return i18n::translate_fill(chinese, "{signals} signals / {samples} samples / {start}–{end} fs",
                                {{"signals", source.signals.size()},
                                 {"samples", source.samples.size()},
                                 {"start", convert::u128_text(start)},
                                 {"end", convert::u128_text(end)}});
}

std::vector<std::string> converter_warnings(const convert::ConvertedWaveform& source, convert::ConversionFormat output) {
    std::vector<std::string> warnings = source.warnings;
    if (output != convert::ConversionFormat::Native && source.source_document) warnings.emplace_back(kConverterMetadataWarning);
    if (output == convert::ConversionFormat::Vcd) warnings.emplace_back(kConverterVcdWarning);
    return warnings;
}

}  // namespace qv::app::view
