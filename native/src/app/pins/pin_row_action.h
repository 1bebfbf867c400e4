#pragma once
// What a pin row's context menu asks the Pins drawer to do; the drawer carries it out after
// the frame's lists have been drawn.

#include <cstdint>

namespace qv::app {

enum class PinRowActionKind : std::uint8_t {
    Rename,
    SetVisible,
    ShowOnly,
    MoveToTop,
    MoveToBottom,
    UseAsTrigger,
    CopyNames,
    RestoreName,
};

struct PinRowAction {
    PinRowActionKind kind = PinRowActionKind::Rename;
    bool visible = false;  // SetVisible only: show (true) or hide (false)

    static PinRowAction of(PinRowActionKind kind) { return {kind, false}; }
    static PinRowAction set_visible(bool show) { return {PinRowActionKind::SetVisible, show}; }
    friend bool operator==(const PinRowAction&, const PinRowAction&) = default;
};

}  // namespace qv::app
