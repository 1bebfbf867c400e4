/*
 * Turns the package counts, the capture state and an optional instruction name into the texts and
 * colour of one summary row. The counts and the instruction are filled in whatever the state is;
 * only the capture label and its colour depend on the switch between them.
 */
#include "app/view/chip_summary.h"

#include "i18n/translate.h"

namespace qv::app::view {
namespace {

constexpr Rgba kLiveGreen{52, 211, 153, 255};
constexpr Rgba kLight{227, 227, 227, 255};
constexpr Rgba kAmber{251, 191, 36, 255};
constexpr Rgba kWaiting{151, 151, 151, 255};

}  // namespace

ChipSummary chip_summary(const ChipSummaryInputs& in, bool chinese) {
    ChipSummary out;
    out.counts = i18n::translate_fill(chinese, "{pins} package pins / {io_count} I/O / {boundary_count} boundary cells",
                                      {{"pins", in.counts.pins},
                                       {"io_count", in.counts.io},
                                       {"boundary_count", in.counts.boundary_cells}});
    // There is no default case, so a compiler can warn when an enumerator is added. A state
    // without a case would leave the label empty.
    switch (in.capture) {
        case waveform::CaptureState::Live:
            out.capture_label = i18n::translate(chinese, "Live state");
            out.capture_colour = kLiveGreen;
            break;
        case waveform::CaptureState::Replay:
            // Without a file name the label still reads as a sentence, with the word "recording"
            // in its place.
            out.capture_label = i18n::translate_fill(chinese, "Replay of {file}", {{"file", in.replay_file.value_or("recording")}});
            out.capture_colour = kLight;
            break;
        case waveform::CaptureState::Demo:
            out.capture_label = i18n::translate(chinese, "Demo, synthetic data");
            out.capture_colour = kAmber;
            break;
        case waveform::CaptureState::Stopped:
        case waveform::CaptureState::NoData:
            // The two states share a branch because a stopped store can also be empty. Only
            // Stopped with data promises a last state; Stopped without data, and NoData whatever
            // has_data says, show the waiting text.
            if (in.capture == waveform::CaptureState::Stopped && in.has_data) {
                out.capture_label = i18n::translate(chinese, "Last captured state");
                out.capture_colour = kLight;
            } else {
                out.capture_label = i18n::translate(chinese, "Waiting for the first sample");
                out.capture_colour = kWaiting;
            }
            break;
    }
    out.instruction = i18n::translate_fill(chinese, "Instruction: {instruction} — observe only, pins are not driven",
                                           {{"instruction", in.sample_instruction.value_or("SAMPLE")}});
    return out;
}

}  // namespace qv::app::view
