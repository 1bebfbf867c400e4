#include "ui/pages/waveform_view/waveform_toolbar.h"

namespace qv::ui::pages::waveform_view {

void waveform_toolbar_row(app::MainApp&, qv::waveform::WaveformRecord, std::span<const model::Pin>, const shell::UiFonts&) {}

void compact_waveform_toolbar(qv::waveform::WaveformRecord, const shell::UiFonts&) {}

}  // namespace qv::ui::pages::waveform_view
