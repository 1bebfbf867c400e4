#pragma once
// The interface tour's road through the frame: started at first run or from the Help menu, one
// stop per frame ringed and explained, ended by the card's buttons with the record written.

#include "app/frame/frame_context.h"

#include <cstdint>
#include <optional>

namespace qv::app {

class MainApp;

// Help > Interface Tour: the tour runs again from its first stop.
void start_interface_tour(MainApp& app);

// Before the panels: the first stop opens the Pins drawer so that it is drawn and recorded.
void prepare_interface_tour_stop(MainApp& app);

// After the panels have recorded their rectangles; the setup guide is not drawn while the tour
// runs.
void run_interface_tour(MainApp& app, FrameContext& ctx, FramePainter& painter);

// Ends the tour, shows the setup guide and remembers that the tour was shown; a record that
// cannot be written is logged as a warning and the tour runs again at the next start.
void save_tour_record(MainApp& app, std::optional<std::uint64_t> now_unix_ms);

}  // namespace qv::app
