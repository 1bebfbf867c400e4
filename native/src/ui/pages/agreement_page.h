#pragma once
// The first-run agreement page: the only thing a frame shows until the user accepts.

#include "app/frame/frame_context.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages {

void draw_agreement_page(app::MainApp& app, app::FrameContext& ctx, app::AgreementColumn column,
                         const shell::UiFonts& fonts);

}  // namespace qv::ui::pages
