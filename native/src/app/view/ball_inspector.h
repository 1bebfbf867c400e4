#pragma once
// The Chip page's inspector of the current pin: its header facts and the one sentence that says
// how far its shown level can be trusted.

#include "app/view/package_ball.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::app::view {

inline constexpr std::string_view kInspectorPrompt =
    "Select a package ball to inspect its net, sampled state and BSDL boundary-scan capability.";
inline constexpr Rgba kInspectorPromptColour{155, 155, 155, 255};

struct InspectorSentence {
    std::string_view english;
    bool translated = false;  // the three warnings stay English in either language
    Rgba colour;
};
InspectorSentence inspector_sentence(const model::Pin& pin, bool sampled);

struct BallInspector {
    std::string name;  // display name, shown as is
    std::string ball;  // "Ball A1" (translated); "—" when the number is blank
    std::string role_word;  // INPUT, OUTPUT, ... in the role colour, not translated
    Rgba role_colour;
    std::string port;   // "Port ..." (translated)
    std::string state;  // "State 1/Z" (translated); "--" before sampling
    std::string bsr;    // "BSR 12" or "No BSR cell", not translated
    InspectorSentence sentence;
};

// None (the prompt) when there is no current pin or it lies past this device's pins.
std::optional<BallInspector> ball_inspector(std::span<const model::Pin> pins, std::optional<std::size_t> current,
                                            bool sampled, bool chinese);

}  // namespace qv::app::view
