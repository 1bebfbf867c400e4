#pragma once
// The Waveform Compare window's subsystem: its two panes and their alignment, the pane's open
// dialog, the frame's polling of both panes while the package is installed, and the reset when
// the package goes.

#include "app/compare/waveform_compare.h"
#include "app/controller.h"
#include "app/packages/packages_controller.h"
#include "app/shared_services.h"

namespace qv::app {

class CompareController final : public Controller {
public:
    // Starts closed with both panes empty and the alignment reset.
    CompareController(SharedServices& services, const PackagesController& packages);

    // The frame's phase: both panes' load messages, only while the package is installed.
    void poll(FrameContext& ctx) override;

    // The window is drawn: the package is installed and the window open.
    bool window_shown() const;
    bool window_open() const { return compare_.window_open; }
    void set_window_open(bool open) { compare_.window_open = open; }
    // Closes the window, empties both panes and resets the alignment.
    void reset();

    // "Load waveform file": the open dialog, then the pane's load. Cancelling changes nothing.
    void load_dialog(CompareSide side);
    void clear_pane(CompareSide side);
    // "Align and lock" and "Unlock".
    void lock();
    void unlock();
    // After the drawing of one pane: the other follows any change while locked.
    void follow_pane(CompareSide side, const waveform::PaneWatch& before);

    // The panes and the alignment targets, which the window browses and edits in place.
    WaveformCompare& compare() { return compare_; }
    const WaveformCompare& compare() const { return compare_; }

private:
    SharedServices& services_;
    const PackagesController& packages_;
    WaveformCompare compare_;
    bool texts_chinese_ = false;  // the language the stored texts were set in
};

}  // namespace qv::app
