/*
 * Ties the compare window to the frame loop: each poll first brings the stored texts to the
 * current language, then takes the load messages. The pane and alignment work is done by free
 * functions on the one WaveformCompare held here, to which this class adds the language, the
 * package test and the open dialog.
 */
#include "app/compare/compare_controller.h"

#include "app/frame/ui_waker.h"
#include "platform/open_dialog.h"

namespace qv::app {

CompareController::CompareController(SharedServices& services, const PackagesController& packages)
    : services_(services), packages_(packages) {
    reset();
}

void CompareController::poll(FrameContext& /*ctx*/) {
    // The window keeps its texts as set; a language chosen since (or read after start-up) says
    // the fixed ones again.
    if (services_.chinese() != texts_chinese_) {
        // The old language is needed to recognise the stored texts, so texts_chinese_ may change
        // only after this call.
        retranslate_compare_texts(compare_, texts_chinese_, services_.chinese());
        texts_chinese_ = services_.chinese();
    }
    // Comes after the language step, so the texts stay current even without the package.
    if (!packages_.installed(FeaturePackageId::WaveformCompare)) return;
    poll_compare_loads(compare_, services_.chinese());
}

bool CompareController::window_shown() const {
    return packages_.installed(FeaturePackageId::WaveformCompare) && compare_.window_open;
}

void CompareController::reset() {
    texts_chinese_ = services_.chinese();
    reset_waveform_compare(compare_, texts_chinese_);
}

void CompareController::load_dialog(CompareSide side) {
    const auto path = platform::show_open_dialog({"Quellmar waveform", {"qm", "qmwave", "vcd", "json"}});
    if (!path) return;
    start_compare_load(compare_.pane(side), *path, services_.chinese(), [] { wake_ui(); });
}

void CompareController::clear_pane(CompareSide side) { clear_compare_pane(compare_.pane(side), services_.chinese()); }
void CompareController::lock() { lock_compare(compare_, services_.chinese()); }
void CompareController::unlock() { unlock_compare(compare_, services_.chinese()); }

void CompareController::follow_pane(CompareSide side, const waveform::PaneWatch& before) {
    // The app:: is needed: inside the class the plain name finds this member, which hides the free
    // function.
    app::follow_pane(compare_, side, before, services_.chinese());
}

}  // namespace qv::app
