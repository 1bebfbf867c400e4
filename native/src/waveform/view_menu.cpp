/*
 * Compares before storing, so that choosing the current row height reports no change.
 */
#include "waveform/view_menu.h"

namespace qv::waveform {

bool choose_row_height(capture::WaveformViewState& view, capture::RowHeight height) {
    if (view.row_height == height) return false;
    view.row_height = height;
    return true;
}

}  // namespace qv::waveform
