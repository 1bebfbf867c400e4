#pragma once
// The main window itself: the central tab, the drawers and their sizes, which windows and prompts
// are open, the rectangles the layout notes during a frame, the native handle and the close
// guard. Other subsystems open and close things through its members; the pages read it back.

#include "app/controller.h"
#include "app/window/window_state.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace qv::app {

class WindowController final : public Controller {
public:
    WindowController() = default;

    // The central area's page.
    CentralTab central_tab() const { return state_.central_tab; }
    void show_tab(CentralTab tab) { state_.central_tab = tab; }

    // The Details drawer and the section it shows.
    bool details_open() const { return state_.details_open; }
    DetailsSection details_section() const { return state_.details_section; }
    void open_details(DetailsSection section);
    void close_details() { state_.details_open = false; }

    // The Pins drawer.
    bool pins_drawer_open() const { return state_.pins_drawer_open; }
    void set_pins_drawer_open(bool open) { state_.pins_drawer_open = open; }

    // The setup guide's card, and Help > Setup Guide's page on the Waveform tab.
    bool setup_guide_active() const { return state_.setup_guide_active; }
    void set_setup_guide_active(bool active) { state_.setup_guide_active = active; }
    bool setup_guide_requested() const { return state_.setup_guide_requested; }
    void set_setup_guide_requested(bool requested);
    // Help > Setup Guide: the Waveform tab shows the setup guide, even with a model or a waveform
    // loaded, until the guide's Close is clicked or new samples arrive.
    void open_setup_guide();
    // Each frame, the main waveform's sample count: samples new to the user end the request.
    void follow_waveform(std::uint64_t samples, bool capture_running);
    bool pin_step_skipped() const { return state_.pin_step_skipped; }
    void skip_pin_step() { state_.pin_step_skipped = true; }

    // The tool windows and prompts.
    bool settings_open() const { return state_.settings_open; }
    void set_settings_open(bool open) { state_.settings_open = open; }
    bool extensions_open() const { return state_.extensions_open; }
    void set_extensions_open(bool open) { state_.extensions_open = open; }
    bool system_log_open() const { return state_.system_log_open; }
    void set_system_log_open(bool open) { state_.system_log_open = open; }
    // The status message clicked: the log opens at its line (by sequence), or at its end.
    void open_system_log_at(std::optional<std::uint64_t> sequence);
    const std::optional<std::uint64_t>& log_focus() const { return state_.log_focus; }
    // True once after open_system_log_at: the log scrolls its focus into view this frame.
    bool take_log_scroll() { return std::exchange(state_.log_scroll_pending, false); }
    bool environment_window_open() const { return state_.environment_window_open; }
    void set_environment_window_open(bool open) { state_.environment_window_open = open; }
    bool clear_waveform_prompt_open() const { return state_.clear_waveform_prompt_open; }
    void set_clear_waveform_prompt_open(bool open) { state_.clear_waveform_prompt_open = open; }
    bool scan_review_open() const { return state_.scan_review_open; }
    // Why the unsaved pin-layout prompt is open (None: it is closed).
    LayoutPrompt layout_prompt() const { return state_.layout_prompt_reason; }
    void set_layout_prompt(LayoutPrompt reason) { state_.layout_prompt_reason = reason; }

    // Sizes of the two draggable drawers, kept between frames.
    float system_log_height() const { return state_.system_log_height; }
    void set_system_log_height(float height) { state_.system_log_height = height; }
    float details_width() const { return state_.details_width; }
    void set_details_width(float width) { state_.details_width = width; }

    // What the layout noted this frame; cleared at the start of the layout.
    LayoutRects& layout_rects() { return state_.layout_rects; }
    const LayoutRects& layout_rects() const { return state_.layout_rects; }
    // Where the waveform body was drawn last; kept while other pages show.
    const std::optional<Rect>& waveform_panel_rect() const { return state_.waveform_panel_rect; }
    void set_waveform_panel_rect(std::optional<Rect> rect) { state_.waveform_panel_rect = rect; }

    // The first frame that could measure the monitor decided the window's size once.
    bool window_fitted() const { return state_.window_fitted; }
    void mark_window_fitted() { state_.window_fitted = true; }
    const std::optional<std::uintptr_t>& main_window_handle() const { return state_.main_window_handle; }
    void set_main_window_handle(std::uintptr_t handle) { state_.main_window_handle = handle; }

    // The close guard: once the user has answered for the unsaved layout the window closes
    // without asking again. A close asked for here is carried out by the next frame.
    bool close_confirmed() const { return state_.close_confirmed; }
    bool close_window_requested() const { return state_.close_window_requested; }
    void request_close();
    bool take_close_request();
    // A save asked to continue with opening a recording; the frame opens the dialog.
    void request_load_dialog() { state_.load_dialog_requested = true; }
    bool take_load_dialog_request();

private:
    WindowState state_;
};

}  // namespace qv::app
