#pragma once
// The ImGui side of a frame: the agreement page, the skeleton's panels, the Pins drawer handle.

#include "app/frame/frame_context.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::shell {

class ImGuiPainter : public app::FramePainter {
public:
    explicit ImGuiPainter(const UiFonts& fonts) : fonts_(fonts) {}

    void agreement_page(app::PanelSources& app, app::FrameContext& ctx, app::AgreementColumn column) override;
    void main_window_panels(app::PanelSources& app, app::FrameContext& ctx) override;
    void pins_drawer_handle(app::PanelSources& app, app::FrameContext& ctx, app::Rect handle) override;
    app::view::TourAction interface_tour_hint(app::FrameContext& ctx, const app::TourHint& hint) override;
    void windows_after_layout(app::PanelSources& app, app::FrameContext& ctx) override;

private:
    const UiFonts& fonts_;
};

}  // namespace qv::ui::shell