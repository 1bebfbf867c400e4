#pragma once
// The converter's strict CSV reader: the first column holds exact decimal times in the unit its
// header names (never guessed), every other column one digital signal. Quoting errors are
// refused and every row must be as wide as the header. The tables libsigrok writes (PulseView,
// sigrok-cli) are read too: their comment lines before the header give the sample rate and the
// channel names where the header does not. The text is taken piece by piece and each row goes
// on as it ends.

#include "convert/conversion_error.h"
#include "convert/conversion_stream.h"
#include "convert/converted_waveform.h"

#include <memory>
#include <string_view>

namespace qv::convert {

class CsvConversionReader {
public:
    explicit CsvConversionReader(ConversionSink& sink);
    ~CsvConversionReader();
    // The next piece of the text (UTF-8 already checked), then end() once.
    Converted<base::Unit> feed(std::string_view piece);
    Converted<base::Unit> end();

private:
    struct State;
    std::unique_ptr<State> state_;
};

Converted<ConvertedWaveform> import_csv_for_conversion(std::string_view text);

}  // namespace qv::convert
