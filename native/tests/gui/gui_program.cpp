#include "gui/gui_program.h"

#include "onboarding/acceptance_record.h"
#include "onboarding/tour_record.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace qv::test::gui {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(10);
// A short breath between X events inside one step (a wheel's notches, a drag's moves). Where the
// program must read events in separate frames (hover, press, release), the steps wait for its
// frames instead: on two loaded cores a software-rendered frame takes a few hundred
// milliseconds, and three events 30 ms apart were read by one frame, which lost clicks.
constexpr const char* kInputPause = "0.03";

std::string text_of(double number) {
    std::ostringstream out;
    out << number;
    return out.str();
}

// Reads a line from `fd` within the deadline (Xvfb's display number).
std::optional<std::string> read_line(int fd, Clock::time_point deadline) {
    std::string line;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1) return std::nullopt;
        if (c == '\n') return line;
        line.push_back(c);
    }
    return std::nullopt;
}

std::optional<WidgetSnapshot> read_snapshot(const std::filesystem::path& path) {
    const auto doc = nlohmann::json::parse(read_file(path), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    WidgetSnapshot snapshot;
    snapshot.frame = doc.value("frame", std::uint64_t{0});
    if (const auto window = doc.find("window"); window != doc.end() && window->is_object()) {
        snapshot.window_width = window->value("w", 0);
        snapshot.window_height = window->value("h", 0);
    }
    if (const auto widgets = doc.find("widgets"); widgets != doc.end() && widgets->is_object()) {
        for (const auto& [name, r] : widgets->items()) {
            if (!r.is_array() || r.size() != 4) continue;
            snapshot.widgets[name] = {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
        }
    }
    if (const auto values = doc.find("values"); values != doc.end() && values->is_object()) {
        for (const auto& [name, v] : values->items())
            if (v.is_number()) snapshot.values[name] = v.get<double>();
    }
    if (const auto log = doc.find("log"); log != doc.end() && log->is_array()) {
        for (const auto& line : *log)
            if (line.is_string()) snapshot.log.push_back(line.get<std::string>());
    }
    return snapshot;
}

}  // namespace

WidgetBox WidgetBox::within(const WidgetBox& clip) const {
    WidgetBox box{std::max(x0, clip.x0), std::max(y0, clip.y0), std::min(x1, clip.x1), std::min(y1, clip.y1)};
    box.x1 = std::max(box.x1, box.x0);
    box.y1 = std::max(box.y1, box.y0);
    return box;
}

std::optional<WidgetBox> WidgetSnapshot::widget(std::string_view name) const {
    const auto found = widgets.find(name);
    if (found == widgets.end()) return std::nullopt;
    return found->second;
}

std::optional<double> WidgetSnapshot::value(std::string_view name) const {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

std::string WidgetSnapshot::describe() const {
    std::ostringstream out;
    out << "frame " << frame << ", window " << window_width << "x" << window_height << "\n";
    for (const auto& [name, b] : widgets)
        out << "  " << name << " [" << b.x0 << ", " << b.y0 << ", " << b.x1 << ", " << b.y1 << "]\n";
    for (const auto& [name, v] : values) out << "  " << name << " = " << text_of(v) << "\n";
    // The log tells a lost click (nothing happened) from a failed action.
    const std::size_t shown = std::min<std::size_t>(log.size(), 8);
    if (shown != 0) out << "  last log lines:\n";
    for (std::size_t i = log.size() - shown; i < log.size(); ++i) out << "    " << log[i] << "\n";
    return out.str();
}

// Readers that keep the children's output pipes from filling up; the program's standard error
// is kept for failure messages.
struct GuiProgram::Drains {
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    std::string program_output;
    std::vector<std::thread> threads;

    void drain(platform::UniqueFd fd, bool keep) {
        threads.emplace_back([this, fd = std::move(fd), keep] {
            char buffer[4096];
            while (!stop) {
                pollfd p{fd.get(), POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                const auto n = ::read(fd.get(), buffer, sizeof buffer);
                if (n <= 0) return;
                if (!keep) continue;
                std::lock_guard lock(mutex);
                if (program_output.size() < (1u << 20)) program_output.append(buffer, static_cast<std::size_t>(n));
            }
        });
    }
    ~Drains() {
        stop = true;
        for (auto& t : threads) t.join();
    }
};

Result<std::unique_ptr<GuiProgram>, std::string> GuiProgram::start(const GuiOptions& options) {
    std::unique_ptr<GuiProgram> gui(new GuiProgram());
    gui->options_ = options;
    gui->drains_ = std::make_unique<Drains>();
    gui->report_path_ = options.work_dir / "widgets.json";
    std::filesystem::create_directories(options.work_dir);
    std::filesystem::remove(gui->report_path_);
    const auto deadline = Clock::now() + kStartWait;

    // A screen of our own: Xvfb picks a free display number and writes it when it is ready.
    platform::SpawnOptions server;
    server.program = "Xvfb";
    server.args = {"-displayfd", "1", "-screen", "0",
                   std::to_string(options.screen_width) + "x" + std::to_string(options.screen_height) + "x24",
                   "-nolisten", "tcp", "-noreset",
                   // A key held over a few slow frames must not repeat.
                   "-ardelay", "30000"};
    auto spawned_server = platform::ChildProcess::spawn(server);
    if (!spawned_server.ok()) return err("Xvfb did not start: " + spawned_server.error().text());
    gui->server_.emplace(std::move(spawned_server).value());
    const auto number = read_line(gui->server_->stdout_pipe().get(), deadline);
    if (!number || number->empty()) return err(std::string("Xvfb gave no display number"));
    gui->display_ = ":" + *number;
    gui->drains_->drain(gui->server_->take_stdout(), false);
    gui->drains_->drain(gui->server_->take_stderr(), false);

    const auto lad = options.work_dir / "lad";
    if (options.accept_agreement) {
        if (auto saved = onboarding::save_acceptance(lad / "QuellmarVorn" / "agreement.json", 1); !saved.ok())
            return err("the agreement record: " + saved.error());
    }
    if (options.tour_seen) {
        if (auto saved = onboarding::write_tour_record(lad / "QuellmarVorn" / onboarding::TOUR_FILE_NAME, 1); !saved.ok())
            return err("the tour record: " + saved.error());
    }
    platform::SpawnOptions program;
    program.program = options.program.empty() ? std::filesystem::path(QV_PROGRAM_UNDER_TEST_PATH) : options.program;
    program.env = {{"DISPLAY", gui->display_},
                   {"LOCALAPPDATA", lad.string()},
                   {"QV_TEST_WIDGETS", gui->report_path_.string()},
                   {"QV_TEST_BUSY", options.busy ? "1" : "0"}};
    bool preview = false;
    for (const auto& e : options.env) {
        program.env.push_back(e);
        preview = preview || e.first == "QUELLMAR_UI_PREVIEW";
    }
    if (!preview) program.env_remove = {"QUELLMAR_UI_PREVIEW"};
    auto spawned = platform::ChildProcess::spawn(program);
    if (!spawned.ok()) return err("the program did not start: " + spawned.error().text());
    gui->program_.emplace(std::move(spawned).value());
    gui->drains_->drain(gui->program_->take_stdout(), true);
    gui->drains_->drain(gui->program_->take_stderr(), true);

    // The window, found by the process that made it, and the first report.
    const std::string pid = std::to_string(gui->program_->pid());
    while (gui->window_id_.empty() && Clock::now() < deadline && gui->running()) {
        platform::SpawnOptions search;
        search.program = "xdotool";
        search.args = {"search", "--onlyvisible", "--pid", pid};
        search.env = {{"DISPLAY", gui->display_}};
        if (auto found = platform::run_captured(search); found.ok() && found.value().status.success()) {
            std::istringstream lines(found.value().stdout_text);
            std::getline(lines, gui->window_id_);
        }
        if (gui->window_id_.empty()) std::this_thread::sleep_for(kPoll);
    }
    if (gui->window_id_.empty())
        return err(std::string("the program showed no window") + (gui->running() ? "" : " and ended") + ":\n" +
                   gui->program_output());
    // What a window manager does for a new window; without one the keys would go to whatever
    // window the pointer happens to be over.
    gui->xdotool({"windowfocus", "--sync", gui->window_id_});
    while (!std::filesystem::exists(gui->report_path_) && Clock::now() < deadline && gui->running())
        std::this_thread::sleep_for(kPoll);
    if (!std::filesystem::exists(gui->report_path_))
        return err(std::string("the program wrote no widget report") + (gui->running() ? "" : " and ended") + ":\n" +
                   gui->program_output());
    return gui;
}

GuiProgram::~GuiProgram() {
    if (program_) program_->kill_tree();
    // A killed X server leaves its lock files behind, and enough of them slow every later start.
    if (server_) server_->terminate_tree(std::chrono::seconds(2));
    drains_.reset();
}

bool GuiProgram::running() { return program_ && !program_->try_wait(); }

std::uint64_t GuiProgram::program_pid() const { return program_ ? static_cast<std::uint64_t>(program_->pid()) : 0; }

std::optional<platform::ExitStatus> GuiProgram::signal_and_wait(int signal, std::chrono::milliseconds deadline) {
    if (!program_) return std::nullopt;
    ::kill(program_->pid(), signal);
    auto status = program_->wait_until(Clock::now() + deadline);
    if (!status) ADD_FAILURE() << "the program did not end within " << deadline.count() << " ms of signal " << signal;
    return status;
}

std::string GuiProgram::program_output() const {
    std::lock_guard lock(drains_->mutex);
    return drains_->program_output;
}

WidgetSnapshot GuiProgram::widgets() const { return read_snapshot(report_path_).value_or(WidgetSnapshot{}); }

std::optional<WidgetSnapshot> GuiProgram::poll_for(const std::function<bool(const WidgetSnapshot&)>& holds,
                                                   std::chrono::milliseconds deadline, WidgetSnapshot* last) const {
    const auto end = Clock::now() + deadline;
    for (;;) {
        if (auto snapshot = read_snapshot(report_path_)) {
            if (holds(*snapshot)) return snapshot;
            if (last) *last = std::move(*snapshot);
        }
        if (Clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(kPoll);
    }
}

std::optional<WidgetSnapshot> GuiProgram::wait_for(std::string_view what,
                                                   const std::function<bool(const WidgetSnapshot&)>& holds,
                                                   std::chrono::milliseconds deadline) const {
    WidgetSnapshot last;
    if (auto snapshot = poll_for(holds, deadline, &last)) return snapshot;
    ADD_FAILURE() << "waited " << deadline.count() << " ms for " << what << "; the last report:\n"
                  << last.describe() << "program output:\n" << program_output();
    return std::nullopt;
}

std::optional<WidgetBox> GuiProgram::wait_for_widget(std::string_view name, std::chrono::milliseconds deadline) const {
    const auto snapshot = wait_for("widget " + std::string(name),
                                   [name](const WidgetSnapshot& s) { return s.widget(name).has_value(); }, deadline);
    if (!snapshot) return std::nullopt;
    return snapshot->widget(name);
}

std::optional<WidgetSnapshot> GuiProgram::wait_for_next_report(std::chrono::milliseconds deadline) const {
    const auto seen = widgets().frame;
    return wait_for("a newer frame", [seen](const WidgetSnapshot& s) { return s.frame > seen; }, deadline);
}

std::string GuiProgram::xdotool(const std::vector<std::string>& args) const {
    platform::SpawnOptions run;
    run.program = "xdotool";
    run.args = args;
    run.env = {{"DISPLAY", display_}};
    auto result = platform::run_captured(run);
    std::string command = "xdotool";
    for (const auto& a : args) command += " " + a;
    if (!result.ok()) {
        ADD_FAILURE() << command << ": " << result.error().message();
        return {};
    }
    if (!result.value().status.success()) ADD_FAILURE() << command << ": " << result.value().stderr_text;
    return result.value().stdout_text;
}

bool GuiProgram::program_ended() const {
    if (!program_) return true;
    // A zombie still answers kill(pid, 0): its state in /proc says it has ended.
    std::ifstream stat("/proc/" + std::to_string(program_->pid()) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' || line[close + 2] == 'X';
}

void GuiProgram::input_step(const std::vector<std::string>& args) const {
    // The newest report may come from a frame whose events were already taken; the frame after
    // the next one surely began after these events arrived. The program draws frames without
    // pause while it is tested (QV_TEST_BUSY), so they come.
    const std::uint64_t before = widgets().frame;
    xdotool(args);
    const auto end = Clock::now() + kGuiWait;
    while (Clock::now() < end && !program_ended()) {
        if (widgets().frame >= before + 2) return;
        std::this_thread::sleep_for(kPoll);
    }
}

void GuiProgram::move_to(float x, float y) const { input_step({"mousemove", text_of(std::round(x)), text_of(std::round(y))}); }

void GuiProgram::click_at(float x, float y, int button) const {
    // As a hand clicks: the frame sees the pointer arrive, then the button down, then up.
    input_step({"mousemove", text_of(std::round(x)), text_of(std::round(y))});
    input_step({"mousedown", std::to_string(button)});
    input_step({"mouseup", std::to_string(button)});
}

void GuiProgram::double_click_at(float x, float y) const {
    xdotool({"mousemove", text_of(std::round(x)), text_of(std::round(y)), "sleep", kInputPause, "mousedown", "1", "sleep",
             kInputPause, "mouseup", "1", "sleep", kInputPause, "mousedown", "1", "sleep", kInputPause, "mouseup", "1",
             "sleep", kInputPause});
}

void GuiProgram::ctrl_click_at(float x, float y) const { modified_click_at(x, y, "ctrl"); }

void GuiProgram::modified_click_at(float x, float y, std::string_view modifier) const {
    // The key is held over several frames, so that the frame that sees the press sees it too.
    const std::string key(modifier);
    xdotool({"mousemove", text_of(std::round(x)), text_of(std::round(y)), "sleep", kInputPause, "keydown", key,
             "sleep", "0.5", "mousedown", "1", "sleep", "0.5", "mouseup", "1", "sleep", "0.5", "keyup", key, "sleep",
             kInputPause});
}

std::optional<WidgetBox> GuiProgram::wait_for_settled_widget(std::string_view name,
                                                             std::chrono::milliseconds deadline) const {
    std::optional<WidgetSnapshot> earlier;
    const auto settled = [&](const WidgetSnapshot& s) {
        const auto box = s.widget(name);
        if (!box) return false;
        if (earlier && earlier->frame < s.frame && earlier->widget(name) == box) return true;
        if (!earlier || earlier->frame != s.frame) earlier = s;
        return false;
    };
    const auto snapshot = wait_for("widget " + std::string(name) + " in place", settled, deadline);
    if (!snapshot) return std::nullopt;
    return snapshot->widget(name);
}

bool GuiProgram::wait_for_frames(std::uint64_t count, std::chrono::milliseconds deadline) const {
    const std::uint64_t target = widgets().frame + count;
    return wait_for(std::to_string(count) + " more frames", [target](const WidgetSnapshot& s) { return s.frame >= target; },
                    deadline)
        .has_value();
}

bool GuiProgram::click(std::string_view name) const {
    const auto box = wait_for_settled_widget(name);
    if (!box) return false;
    click_at(box->centre_x(), box->centre_y());
    return true;
}

void GuiProgram::drag(float from_x, float from_y, float to_x, float to_y) const {
    // A drag is read from the pointer's movement between frames, so it moves in steps with a
    // frame's time (a slow software-rendered one) between them. The first step is a hand's
    // first few pixels: just past the toolkit's 6-pixel threshold, where the drag is recognised.
    constexpr int kSteps = 6;
    constexpr float kFirstStep = 8;
    constexpr const char* kStepPause = "0.08";
    // Where the drag starts and ends a frame must see the pointer before it moves on or lets go;
    // a loaded machine or a sanitizer build can take several hundred milliseconds a frame.
    constexpr const char* kSettlePause = "0.6";
    const auto at = [](float v) { return text_of(std::round(v)); };
    std::vector<std::string> args = {"mousemove", at(from_x), at(from_y), "sleep", kStepPause, "mousedown", "1", "sleep", kSettlePause};
    const float length = std::hypot(to_x - from_x, to_y - from_y);
    if (length > 2 * kFirstStep) {
        const float f = kFirstStep / length;
        args.insert(args.end(), {"mousemove", at(from_x + (to_x - from_x) * f), at(from_y + (to_y - from_y) * f), "sleep", kSettlePause});
    }
    for (int i = 1; i <= kSteps; ++i) {
        const float f = static_cast<float>(i) / kSteps;
        args.insert(args.end(), {"mousemove", at(from_x + (to_x - from_x) * f), at(from_y + (to_y - from_y) * f), "sleep", kStepPause});
    }
    args.insert(args.end(), {"sleep", kSettlePause, "mouseup", "1", "sleep", kInputPause});
    xdotool(args);
}

void GuiProgram::wheel(float x, float y, int clicks, const std::vector<std::string>& modifiers) const {
    std::vector<std::string> args = {"mousemove", text_of(std::round(x)), text_of(std::round(y)), "sleep", kInputPause};
    for (const auto& m : modifiers) args.insert(args.end(), {"keydown", m, "sleep", kInputPause});
    // X reports the wheel as buttons 4 (up) and 5 (down).
    for (int i = 0; i < std::abs(clicks); ++i)
        args.insert(args.end(), {"click", clicks > 0 ? "4" : "5", "sleep", kInputPause});
    for (const auto& m : modifiers) args.insert(args.end(), {"keyup", m, "sleep", kInputPause});
    // The scroll is taken before anything reads where the widgets now are.
    input_step(args);
}

void GuiProgram::key(std::string_view keys) const {
    // Down and up in frames of their own: the toolkit reads a key's state once a frame, so a
    // press and release read together are lost (the server's auto-repeat is off for this).
    input_step({"keydown", std::string(keys)});
    input_step({"keyup", std::string(keys)});
}

void GuiProgram::hold_key(std::string_view key) const {
    input_step({"keydown", std::string(key), "sleep", "0.3"});
    input_step({"keyup", std::string(key)});
}

void GuiProgram::type_text(std::string_view text) const { input_step({"type", "--delay", "20", "--", std::string(text)}); }

void GuiProgram::type_line(std::string_view text) const {
    // A typed "\n" is no Return key to the window (xdotool sends another key for it).
    xdotool({"type", "--delay", "20", "--", std::string(text)});
    xdotool({"key", "Return", "sleep", kInputPause});
}

void GuiProgram::resize_window(int width, int height) const {
    xdotool({"windowsize", window_id_, std::to_string(width), std::to_string(height)});
}

GuiProgram::Geometry GuiProgram::window_geometry() const {
    Geometry g;
    std::istringstream lines(xdotool({"getwindowgeometry", "--shell", window_id_}));
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (name == "X") g.x = value;
        if (name == "Y") g.y = value;
        if (name == "WIDTH") g.width = value;
        if (name == "HEIGHT") g.height = value;
    }
    return g;
}

ScreenImage GuiProgram::screenshot() const {
    platform::SpawnOptions run;
    run.program = "xwd";
    run.args = {"-root", "-silent"};
    run.env = {{"DISPLAY", display_}};
    platform::RunLimits limits;
    limits.max_stdout_bytes = 64u << 20;
    auto result = platform::run_captured(run, limits);
    if (!result.ok() || !result.value().status.success()) {
        ADD_FAILURE() << "xwd -root failed: " << (result.ok() ? result.value().stderr_text : result.error().message());
        return {};
    }
    auto image = read_xwd(result.value().stdout_text);
    if (!image) {
        ADD_FAILURE() << "xwd wrote no TrueColor screen dump";
        return {};
    }
    return std::move(*image);
}

namespace {

// The widgets' places, leaving out the ones named by their text (a status line that changes its
// words, not its layout).
bool same_places(const WidgetSnapshot& a, const WidgetSnapshot& b) {
    const auto placed = [](const WidgetSnapshot& s) {
        std::vector<std::pair<std::string_view, WidgetBox>> out;
        for (const auto& [name, box] : s.widgets)
            if (name.find('=') == std::string::npos) out.emplace_back(name, box);
        return out;
    };
    return placed(a) == placed(b);
}

}  // namespace

ScreenImage GuiProgram::wait_for_screen(std::string_view what, const std::function<bool(const ScreenImage&)>& holds,
                                        std::chrono::milliseconds deadline) const {
    // A grab counts only while the layout stands still around it: the widgets' places agree in a
    // report from before the grab (one frame after another such report, so that frame is on the
    // screen) and in the one after, and the predicate reads the same places as the picture.
    const auto end = Clock::now() + deadline;
    for (;;) {
        const WidgetSnapshot before = widgets();
        const auto next = poll_for([&](const WidgetSnapshot& s) { return s.frame > before.frame; },
                                   std::chrono::milliseconds(2000));
        auto image = screenshot();
        const bool steady = next && same_places(*next, before) && same_places(widgets(), before);
        if (image.empty() || (steady && holds(image))) return image;
        if (Clock::now() >= end) {
            ADD_FAILURE() << "waited " << deadline.count() << " ms for the screen to show " << what;
            return image;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

ScreenImage GuiProgram::screenshot(std::string_view name) const {
    auto image = screenshot();
    if (!image.empty()) {
        if (auto failed = image.save_png(options_.work_dir / (std::string(name) + ".png")); !failed.empty())
            ADD_FAILURE() << "saving " << name << ": " << failed;
    }
    return image;
}

}  // namespace qv::test::gui
