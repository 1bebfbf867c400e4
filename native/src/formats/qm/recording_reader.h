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

// Reads one whole document; the error is the JSON reader's sentence with its position. With a
// budget, the text read is counted into it and each dense row of levels is taken from it first;
// when it runs out the read fails and the budget says so.
Result<WaveformRecording, std::string> read_recording_document(const base::json::ByteChunkSource& source,
                                                                DenseLevelBudget* budget = nullptr);
Result<WaveformRecording, std::string> read_recording_document_text(std::string_view text);

// Level code of one JSON scalar of a "values"/"drives" object: 0 for 0, false, "0",
// "l", "low"; 1 for 1, true, "1", "h", "high"; 2 for "z"; 3 for anything else.
std::uint8_t logic_state_of_event(const base::json::Event& event);
std::uint8_t logic_state_of_text(std::string_view text);

}  // namespace qv::formats::qm