/*
 * Gathers the facts shown for one pin and chooses the sentence that qualifies its level.
 * ball_inspector checks the index, formats the header texts and then asks inspector_sentence for
 * the explanation. Both depend on `sampled`, which tells whether the pin's value may be shown yet.
 * Port, ball and state labels are translated here, while the sentence is returned in English with
 * a flag.
 */
#include "app/view/ball_inspector.h"

#include "app/pins/pin_value_text.h"
#include "base/ascii_text.h"
#include "base/unicode_text.h"
#include "i18n/translate.h"

namespace qv::app::view {
namespace {

constexpr Rgba kWarningAmber{251, 191, 36, 255};
constexpr Rgba kSentenceGrey{170, 170, 170, 255};

}  // namespace

// The tests run from the most basic obstacle to the least: no signal role, no boundary cell, no
// sample. The first that applies wins, so a power-type pin without a cell gets the role message.
// Only a pin that passes all three reaches the wording by direction. The english view points at
// string literals, so it stays valid after the return.
InspectorSentence inspector_sentence(const model::Pin& pin, bool sampled) {
    if (!model::direction_is_signal(pin.direction)) {
        return {"Package role only: this pin is not a boundary-scan waveform signal.", false, kWarningAmber};
    }
    if (!pin.bsr_cell) {
        return {"No observable boundary cell is mapped. Do not use this view to infer the physical pin level.", false,
                kWarningAmber};
    }
    if (!sampled) {
        return {"The BSDL mapping is available, but no sample has arrived yet. The logic state is intentionally blank.",
                false, kSentenceGrey};
    }
    switch (pin.direction) {
        case model::PinDirection::Output:
            return {"The value is the available boundary-scan sample for this output. Confirm board loading and "
                    "readback behavior before treating it as the driven pad level.",
                    true, kSentenceGrey};
        case model::PinDirection::Bidir:
            return {"Bidirectional capability is known. The sampled level is valid, but active input/output drive "
                    "mode is not known until the BSDL control cell is mapped.",
                    true, kSentenceGrey};
        case model::PinDirection::Z:
            return {"The pin is configured as high impedance. Use Waveform to confirm whether Z persists over the "
                    "required interval.",
                    true, kSentenceGrey};
        // Takes the input wording for every signal direction not named above.
        default:
            return {"The value is observed through the input boundary cell. Compare transitions in Waveform before "
                    "treating a static level as expected behavior.",
                    true, kSentenceGrey};
    }
}

std::optional<BallInspector> ball_inspector(std::span<const model::Pin> pins, std::optional<std::size_t> current,
                                            bool sampled, bool chinese) {
    // The index can outlast a change to a shorter pin list, so it is checked before use; an index
    // equal to the size is already outside.
    if (!current || *current >= pins.size()) return std::nullopt;
    const model::Pin& pin = pins[*current];
    BallInspector out;
    out.name = pin.display_name();
    // A number made only of blanks counts as missing too, but a real one is shown untrimmed.
    const bool blank_number = base::trim_unicode_space(pin.number).empty();
    out.ball = i18n::translate_fill(chinese, "Ball {ball}", {{"ball", blank_number ? std::string("—") : pin.number}});
    out.role_word = base::ascii_upper(model::pin_direction_name(pin.direction));
    out.role_colour = role_colour(pin.direction);
    out.port = i18n::translate_fill(chinese, "Port {port}", {{"port", pin.port}});
    // Passes the cell's disabled result only when the pin has high-impedance data; otherwise
    // pin_value_text receives an empty optional.
    const std::optional<model::BsrDisabledResult> disabled =
        pin.bsr_high_impedance ? std::optional(pin.bsr_high_impedance->disabled_result) : std::nullopt;
    // Before sampling the stored value is not read, so a default level cannot pass for a measured
    // one.
    const std::string state = sampled ? pin_value_text(pin.value, pin.drive, disabled, true) : std::string("--");
    out.state = i18n::translate_fill(chinese, "State {state}", {{"state", state}});
    out.bsr = pin.bsr_cell ? "BSR " + std::to_string(*pin.bsr_cell) : std::string("No BSR cell");
    out.sentence = inspector_sentence(pin, sampled);
    return out;
}

}  // namespace qv::app::view
