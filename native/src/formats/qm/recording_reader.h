#pragma once
// Streaming readers of the recording document. The text is consumed as it
// arrives (from the decompressor or the legacy file) and never held whole; each
// record may be an object (any key order, unknown keys skipped, a repeated key
// refused) or an array of its fields in declared order.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/json/json_events.h"
#include "formats/load_limits.h"
#include "formats/qm/recording_document.h"

namespace qv::formats::qm {

// Takes the samples as they are read when the device and the signals come before them (the
// order the writer gives), so a load need not hold every decoded sample. A sample it declines,
// and every one after it, is kept in the document's samples as usual.
class SampleRowSink {
public:
    virtual ~SampleRowSink() = default;
    // When the samples begin, with the device and the signals read; false declines them all.
    virtual bool begin(const WaveformRecording& head) = 0;
    // One sample, its level maps dense over the signals; false declines it and all after it.
    virtual bool take(const RecordingSample& sample) = 0;
};

// The read's error when the signal list passes kMaxRecordingSignals.
inline constexpr std::string_view kTooManySignalsText = "more than 20000 signals";

// Reads one whole document; the error is the JSON reader's sentence with its position. With a
// budget, the text read is counted into it and each dense row of levels is taken from it first;
// when it runs out the read fails and the budget says so. With `rows`, the samples it takes are
// left out of the document.
Result<WaveformRecording, std::string> read_recording_document(const base::json::ByteChunkSource& source,
                                                                DenseLevelBudget* budget = nullptr,
                                                                SampleRowSink* rows = nullptr);
Result<WaveformRecording, std::string> read_recording_document_text(std::string_view text);

// Level code of one JSON scalar of a "values"/"drives" object: 0 for 0, false, "0",
// "l", "low"; 1 for 1, true, "1", "h", "high"; 2 for "z"; 3 for anything else.
std::uint8_t logic_state_of_event(const base::json::Event& event);
std::uint8_t logic_state_of_text(std::string_view text);

}  // namespace qv::formats::qm