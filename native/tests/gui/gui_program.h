#pragma once
// The GUI tests' one harness: the real program (its test build) on a virtual X screen of its
// own, driven by real X input (xdotool) at the places where it drew its named widgets
// (QV_TEST_WIDGETS, see native/testing/widget_report.h), and looked at through screenshots of
// the X server. There is no window manager, so the window sits at the screen's origin and
// widget positions are screen pixels; `window_origin()` lets a test check that.
//
//   GuiOptions options;
//   options.work_dir = dir;
//   auto program = GuiProgram::start(options);
//   ASSERT_TRUE(program) << program.error();
//   auto plot = program->wait_for_widget("waveform.plot");
//   program->click("tab.waveform");
//   program->screenshot().save_png(dir / "shot.png");
//
// Every wait polls with a deadline; a failed step reports a GoogleTest failure naming it.

#include "base/result.h"
#include "gui/screen_image.h"
#include "platform/process.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::test::gui {

struct WidgetBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float centre_x() const { return (x0 + x1) / 2; }
    float centre_y() const { return (y0 + y1) / 2; }
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    // The part of this box inside `clip` (a scroll area shows only part of its content).
    WidgetBox within(const WidgetBox& clip) const;
    bool operator==(const WidgetBox&) const = default;
};

// One report of the named widgets: what one frame drew.
struct WidgetSnapshot {
    std::uint64_t frame = 0;
    int window_width = 0, window_height = 0;
    std::map<std::string, WidgetBox, std::less<>> widgets;
    std::map<std::string, double, std::less<>> values;
    std::vector<std::string> log;  // the activity log's messages, oldest first

    std::optional<WidgetBox> widget(std::string_view name) const;
    std::optional<double> value(std::string_view name) const;
    // The snapshot as text, for failure messages.
    std::string describe() const;
};

// Whether the frame drew the named widget.
inline bool drawn(const WidgetSnapshot& s, std::string_view name) { return s.widget(name).has_value(); }

inline constexpr std::chrono::milliseconds kGuiWait{15'000};
// Starting takes longest on a loaded machine: the software renderer builds the font atlas and
// draws the first frames while other tests' programs do the same.
inline constexpr std::chrono::milliseconds kStartWait{60'000};

struct GuiOptions {
    std::filesystem::path work_dir;  // LOCALAPPDATA, the widget report and the program's output
    std::vector<std::pair<std::string, std::string>> env;
    bool accept_agreement = true;    // as a returning user: the main window, not the agreement
    bool tour_seen = true;           // ... who has been shown the interface tour
    bool busy = true;                // frames every 16 ms, so changes show at once
    int screen_width = 1920, screen_height = 1080;
    std::filesystem::path program;   // another copy of the test build to run; empty: the built one
};

class GuiProgram {
public:
    // Starts the virtual screen and the program and waits for its window and first report.
    static Result<std::unique_ptr<GuiProgram>, std::string> start(const GuiOptions& options);
    ~GuiProgram();
    GuiProgram(const GuiProgram&) = delete;
    GuiProgram& operator=(const GuiProgram&) = delete;

    // The newest report (empty before the first).
    WidgetSnapshot widgets() const;
    // The first report for which `holds` is true, or nothing at the deadline (a test failure
    // that names `what` and shows the last report).
    std::optional<WidgetSnapshot> wait_for(std::string_view what, const std::function<bool(const WidgetSnapshot&)>& holds,
                                           std::chrono::milliseconds deadline = kGuiWait) const;
    // The same without the failure, for a step the test may try again.
    std::optional<WidgetSnapshot> poll_for(const std::function<bool(const WidgetSnapshot&)>& holds,
                                           std::chrono::milliseconds deadline, WidgetSnapshot* last = nullptr) const;
    std::optional<WidgetBox> wait_for_widget(std::string_view name, std::chrono::milliseconds deadline = kGuiWait) const;
    // A report drawn after the newest one seen now: the program has run a frame since.
    std::optional<WidgetSnapshot> wait_for_next_report(std::chrono::milliseconds deadline = kGuiWait) const;

    // Real input through the X server.
    void move_to(float x, float y) const;
    void click_at(float x, float y, int button = 1) const;
    void double_click_at(float x, float y) const;
    void ctrl_click_at(float x, float y) const;
    // A click with a modifier key ("ctrl", "shift", "alt") held over several frames around it.
    void modified_click_at(float x, float y, std::string_view modifier) const;
    // Waits for the widget to stand still and clicks its centre; false (a failure) when it never
    // appears.
    bool click(std::string_view name) const;
    // The widget once two frames in a row drew it in the same place: a window growing to fit or
    // a list closing up moves it for a frame or two, longer on a loaded machine.
    // Until the program has drawn `count` more frames than the newest report shows.
    bool wait_for_frames(std::uint64_t count, std::chrono::milliseconds deadline = kGuiWait) const;
    std::optional<WidgetBox> wait_for_settled_widget(std::string_view name, std::chrono::milliseconds deadline = kGuiWait) const;
    void drag(float from_x, float from_y, float to_x, float to_y) const;
    // Turns the wheel over (x, y): positive clicks away from the user (up), holding the
    // modifiers ("ctrl", "shift", "alt").
    void wheel(float x, float y, int clicks, const std::vector<std::string>& modifiers = {}) const;
    // Keys by X name ("f", "ctrl+z", "Home"), sent to the focused window.
    void key(std::string_view keys) const;
    // One key by X name held down over several frames, as a person's press is.
    void hold_key(std::string_view key) const;
    // Text typed character by character, as into a text field.
    void type_text(std::string_view text) const;
    // The same, then Return pressed at once after the last character, as a quick typist does.
    void type_line(std::string_view text) const;
    // Sets the window's inner size (no window manager: the server does it at once).
    void resize_window(int width, int height) const;
    // Where the window sits on the screen, and its size, as the server reports them.
    struct Geometry {
        int x = -1, y = -1, width = 0, height = 0;
    };
    Geometry window_geometry() const;

    // Screenshots until `holds` is true of one, which is returned; at the deadline a failure
    // naming `what` and the last screenshot.
    ScreenImage wait_for_screen(std::string_view what, const std::function<bool(const ScreenImage&)>& holds,
                                std::chrono::milliseconds deadline = kGuiWait) const;
    // The whole screen now (a failure and an empty image when it cannot be read).
    ScreenImage screenshot() const;
    // The screen, also kept as <work_dir>/<name>.png for a person to look at.
    ScreenImage screenshot(std::string_view name) const;

    const std::string& display() const { return display_; }
    bool running();
    // Sends `signal` to the program alone (as a service manager or a terminal's Ctrl+C does) and
    // waits for it to end: its exit status, or nothing (a failure) at the deadline.
    std::optional<platform::ExitStatus> signal_and_wait(int signal, std::chrono::milliseconds deadline = kGuiWait);
    std::uint64_t program_pid() const;
    // What the program wrote to its standard error so far.
    std::string program_output() const;

private:
    GuiProgram() = default;
    std::string xdotool(const std::vector<std::string>& args) const;
    // Sends one step of input, then waits until a frame that began after it has been drawn (or
    // the program has ended).
    void input_step(const std::vector<std::string>& args) const;
    bool program_ended() const;

    struct Drains;
    GuiOptions options_;
    std::filesystem::path report_path_;
    std::string display_;
    std::string window_id_;
    std::optional<platform::ChildProcess> server_;
    std::optional<platform::ChildProcess> program_;
    std::unique_ptr<Drains> drains_;
};

}  // namespace qv::test::gui
