// MainApp::update: the frame start (agreement gate, window handle, close guard), the phases in
// their fixed order and the next-frame request.
#include "app/agent/agent_controller.h"
#include "app/adapters/cpu_cable_road.h"
#include "app/cpu/cpu_controller.h"
#include "app/main_app.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/recording/recording_controller.h"
#include "app/reports/reports_controller.h"
#include "app/updater/updater_controller.h"
#include "app/waveform/waveform_report_controller.h"

#include "app/view/agent_panel_summary.h"
#include "app/view/window_layout.h"
#include "model/pin_layout_fingerprint.h"

#include <algorithm>
#include <atomic>

namespace qv::app {
namespace {

// 0 means "none yet"; written once by the UI thread, read by connection threads.
std::atomic<std::uintptr_t> g_main_window_handle{0};

}  // namespace

void publish_main_window_handle(std::uintptr_t handle) { g_main_window_handle.store(handle, std::memory_order_release); }

std::optional<std::uintptr_t> published_main_window_handle() {
    const auto handle = g_main_window_handle.load(std::memory_order_acquire);
    if (handle == 0) return std::nullopt;
    return handle;
}

void MainApp::update(FrameContext& ctx, FramePainter& painter) {
    // The store's view left for agents at the last frame's end is taken back before anything
    // of this frame may change the store.
    agent().close_store_reads();
    // While the agreement is pending nothing else runs: no worker is polled, no command taken.
    if (onboarding().agreement_pending()) {
        PanelSources sources = panel_sources();
        painter.agreement_page(sources, ctx, view::agreement_column(ctx.available_width()));
        if (const auto accepted_at = onboarding_->take_acceptance_request()) accept_first_run_agreement(*accepted_at);
        ctx.request_repaint_after(view::BUSY_FRAME_DELAY);
        return;
    }
    record_main_window_handle(ctx);
    guard_window_close(ctx);

    // Worker-result phases (agent pump, updater, scan intake and cable watch, chain
    // identification, the CPU BSDL import, waveform files, then the controllers: serial
    // terminal, pins, reports, MCU debug, and the compare panes' loads) run here in that order.
    agent().poll(ctx);
    updater_->poll(ctx);
    capture_->poll_frame(roads());
    {
        CpuCableRoad cable(*this);
        cpu_->poll_bsdl_selection(cable);
    }
    poll_recording_save();
    poll_recording_load();
    for (Controller* controller : controllers_) controller->poll(ctx);
    // What the controllers answered for agents goes out now, not a frame later.
    agent().forward_deferred_answers();
    if (auto text = terminal_->take_status_text()) services_->set_status_text(std::move(*text));
    window_->follow_waveform(capture_->waveform().history().samples_appended(), capture_->state().scan_running);
    if (window_->take_close_request()) ctx.close_window();
    // A save asked to continue with opening a recording.
    if (window_->take_load_dialog_request()) load_recording_dialog();
    if (adapters_->state().environment_check.running()) {
        adapters_->poll_environment_check();
        // The spinner turns and the report shows without any input.
        if (adapters_->state().environment_check.running()) ctx.request_repaint_after(std::chrono::milliseconds(100));
    }

    layout_main_window(ctx, painter);
    waveform_report_->finish(ctx, window_->waveform_panel_rect());
    PanelSources sources = panel_sources();
    painter.windows_after_layout(sources, ctx);
    // The Pins drawer's Save and Import BSDL and the reports the pages asked for, once they are drawn.
    // The drawer's Save is File > Save .QM: a shown recording is offered under its own name.
    if (recording_->take_pin_drawer_save_request()) save_recording_dialog();
    if (pins_->take_bsdl_import_request()) open_bsdl_import();
    for (const ReportRequest report : reports_->take_requests()) run_report(report);
    schedule_next_frame(ctx);
    // Until the next frame nothing changes the store: agents read its edges meanwhile.
    if (agent().running()) agent().open_store_reads();
}

void MainApp::record_main_window_handle(FrameContext& ctx) {
    if (window_->main_window_handle()) return;
    if (auto handle = ctx.native_window_handle(); handle && *handle != 0) {
        window_->set_main_window_handle(*handle);
        publish_main_window_handle(*handle);
    }
}

void MainApp::guard_window_close(FrameContext& ctx) {
    if (ctx.close_requested() && !window_->close_confirmed() && replay_model_changed()) {
        ctx.cancel_close();
        window_->set_layout_prompt(LayoutPrompt::Closing);
    }
}

void MainApp::layout_main_window(FrameContext& ctx, FramePainter& painter) {
    if (!window_->window_fitted()) {
        const auto monitor = ctx.monitor_size();
        const auto window_rect = ctx.window_rect();
        if (monitor && window_rect) {
            window_->mark_window_fitted();
            if (view::window_needs_maximise(*monitor, *window_rect)) ctx.maximise_window();
        }
    }
    window_->layout_rects().clear();
    onboarding().prepare_tour_stop();
    PanelSources sources = panel_sources();
    painter.main_window_panels(sources, ctx);
    if (window_->system_log_open()) services().activity().log_seen_sequence = services().activity().activity_log.sequence;

    const view::HandleVisibilityInputs visibility{window_->central_tab() == CentralTab::Cpu, window_->extensions_open(), window_->settings_open(),
                                            window_->environment_window_open(), onboarding_->support_panel_open(), window_->scan_review_open()};
    if (view::pins_drawer_handle_visible(visibility)) {
        const auto& anchor = window_->pins_drawer_open() ? window_->layout_rects().pins_drawer : window_->layout_rects().activity_bar;
        if (anchor) painter.pins_drawer_handle(sources, ctx, view::pins_drawer_handle_rect(*anchor));
    }
    onboarding().run_tour(ctx, painter);
}

view::RepaintInputs MainApp::repaint_inputs(std::optional<std::uint64_t> now_unix_ms) const {
    view::RepaintInputs in;
    in.now_unix_ms = now_unix_ms;
    const AgentState& agent_state = agent().state();
    in.agent_bridge_running = agent_state.running();
    in.agent_last_request_ms = agent_state.bridge ? agent_state.bridge->last_mcp_request_ms() : 0;
    const BusyOperations busy = this->busy();
    in.idcode_check_job = busy.chain_scan_running;
    in.scan_session = busy.scan_backend_active;
    in.scan_running = busy.capture_running;
    in.recording_save_job = recording_->save_pending();
    in.recording_load_job = recording_->load_pending();
    in.controller_fast_frames =
        std::ranges::any_of(controllers_, [](const Controller* controller) { return controller->wants_fast_frames(); });
    in.agent_activity_shown = !view::agent_activity_line(agent_state.recent_agent_activities, agent_state.clock()).empty();
    return in;
}

void MainApp::schedule_next_frame(FrameContext& ctx) {
    ctx.request_repaint_after(next_frame_delay(repaint_inputs(ctx.now_unix_ms())));
}

void MainApp::accept_first_run_agreement(std::uint64_t now_unix_ms) {
    if (onboarding().accept_agreement(now_unix_ms)) agent().finish_start();
}

void MainApp::keep_capture_going() { capture_->poll_scan_session(roads()); }

}  // namespace qv::app
