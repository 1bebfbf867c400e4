// The Terminal tab against a real shell on a pseudo-terminal, relayed to a second one that the
// program opens as its serial port. The test connects through the port menu, types
// a command on the command line and looks at the coloured prompt.
#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace qv::test::gui {
namespace {

// A board whose console is a real bash: bash runs on a pseudo-terminal of its own, and a relay
// joins that terminal's master to the master of the pseudo-terminal the program opens as its
// serial port.
class ShellBoard {
public:
    ShellBoard() {
        termios raw{};
        cfmakeraw(&raw);
        char port_name[256] = {};
        if (::openpty(&port_master_, &port_slave_, port_name, &raw, nullptr) != 0) return;
        int shell_slave = -1;
        if (::openpty(&shell_master_, &shell_slave, nullptr, nullptr, nullptr) != 0) return;
        shell_ = ::fork();
        if (shell_ == 0) {
            ::setsid();
            ::ioctl(shell_slave, TIOCSCTTY, 0);
            ::dup2(shell_slave, 0);
            ::dup2(shell_slave, 1);
            ::dup2(shell_slave, 2);
            ::setenv("PS1", "\\[\\e[1;32m\\]board\\[\\e[0m\\]:\\[\\e[1;34m\\]~\\[\\e[0m\\]$ ", 1);
            ::setenv("TERM", "xterm-256color", 1);
            ::execlp("bash", "bash", "--norc", "--noprofile", "-i", static_cast<char*>(nullptr));
            const char failed[] = "the board's shell did not start\r\n";
            (void)!::write(1, failed, sizeof failed - 1);
            ::_exit(127);
        }
        ::close(shell_slave);
        port_path_ = port_name;
        relay_ = std::thread([this] { relay(); });
    }
    ~ShellBoard() {
        running_ = false;
        if (relay_.joinable()) relay_.join();
        if (shell_ > 0) {
            ::kill(shell_, SIGKILL);
            ::waitpid(shell_, nullptr, 0);
        }
        for (int fd : {port_master_, port_slave_, shell_master_})
            if (fd >= 0) ::close(fd);
    }
    bool ok() const { return !port_path_.empty() && shell_ > 0; }
    const std::string& port_path() const { return port_path_; }
    // What the program sent to the shell so far.
    std::string sent() {
        std::lock_guard lock(transcript_mutex_);
        return to_shell_;
    }
    // What passed each way so far, for a failure message.
    std::string transcript() {
        std::lock_guard lock(transcript_mutex_);
        return "from the shell: [" + from_shell_ + "]\nto the shell: [" + to_shell_ + "]";
    }

private:
    void relay() {
        char buf[4096];
        while (running_) {
            pollfd fds[2] = {{port_master_, POLLIN, 0}, {shell_master_, POLLIN, 0}};
            if (::poll(fds, 2, 20) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if ((fds[i].revents & POLLIN) == 0) continue;
                const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
                if (got <= 0) continue;
                (void)!::write(i == 0 ? shell_master_ : port_master_, buf, static_cast<std::size_t>(got));
                std::lock_guard lock(transcript_mutex_);
                (i == 0 ? to_shell_ : from_shell_).append(buf, static_cast<std::size_t>(got));
            }
        }
    }

    int port_master_ = -1, port_slave_ = -1, shell_master_ = -1;
    pid_t shell_ = -1;
    std::string port_path_;
    std::atomic<bool> running_{true};
    std::mutex transcript_mutex_;
    std::string from_shell_, to_shell_;
    std::thread relay_;
};

// Pixels of the box whose colour leans clearly to green or to blue (antialiased glyphs of the
// 12-point font reach their full colour in few pixels).
struct Tints {
    int green = 0;
    int blue = 0;
};
Tints count_tints(const ScreenImage& image, const WidgetBox& box) {
    Tints tints;
    for (int y = static_cast<int>(box.y0); y < static_cast<int>(box.y1) && y < image.height; ++y) {
        for (int x = static_cast<int>(box.x0); x < static_cast<int>(box.x1) && x < image.width; ++x) {
            const Rgb p = image.at(x, y);
            if (p[1] > p[0] + 40 && p[1] > p[2] + 20) ++tints.green;
            if (p[2] > p[0] + 40 && p[2] > p[1] + 10) ++tints.blue;
        }
    }
    return tints;
}

// Chooses the board's port (listed last) in the port menu and connects to it.
void connect_to_board(GuiProgram& gui) {
    ASSERT_TRUE(gui.click("terminal.port"));
    const auto menu = gui.wait_for("the port rows", [](const WidgetSnapshot& s) { return s.widget("terminal.port-row.0").has_value(); });
    ASSERT_TRUE(menu);
    int rows = 0;
    while (menu->widget("terminal.port-row." + std::to_string(rows))) ++rows;
    ASSERT_TRUE(gui.click("terminal.port-row." + std::to_string(rows - 1)));
    ASSERT_TRUE(gui.click("terminal.output"));  // a click outside closes the menu
    ASSERT_TRUE(gui.wait_for("the menu closed", [](const WidgetSnapshot& s) { return !s.widget("terminal.port-row.0"); }));
    ASSERT_TRUE(gui.click("terminal.connect"));
    ASSERT_TRUE(gui.wait_for("the connection line", [](const WidgetSnapshot& s) { return s.value("terminal.output.lines").value_or(0) >= 1; }));
}

// The program on the Terminal tab with the shell board on its extra serial port.
class TerminalGui : public ProgramTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(board.ok());
        start({.dir = dir, .preview = "tab:terminal", .serial_ports = board.port_path()});
    }
    // The program goes before the board, as it would when the test's scope ends.
    void TearDown() override { fixture.reset(); }

    const std::filesystem::path dir = fresh_test_dir("gui");
    ShellBoard board;
};

TEST_F(TerminalGui, ConnectsToAShellAndRunsATypedCommand) {
    GuiProgram& gui = *program;

    // The connection line comes first; the shell's first prompt may still be on its way, so the
    // test types at once and looks for the prompt's colours after the command.
    connect_to_board(gui);
    if (HasFatalFailure()) return;

    const auto marker = dir / "ran";
    ASSERT_TRUE(gui.click("terminal.command"));
    gui.type_text("touch " + marker.string() + "; echo done");
    // Send rather than Enter: ImGui 1.86 can miss a key pressed and released between two frames.
    ASSERT_TRUE(gui.click("terminal.send"));
    EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(marker); }, std::chrono::seconds(20))) << "the command did not run\n" << board.transcript();

    // The prompt is drawn in its colours: bold green (palette 10) and bold blue (palette 12).
    const auto output = gui.wait_for_widget("terminal.output");
    ASSERT_TRUE(output);
    const auto shot = gui.wait_for_screen("a green and blue prompt", [&](const ScreenImage& image) {
        const Tints tints = count_tints(image, *output);
        return tints.green > 20 && tints.blue > 3;
    });
    gui.screenshot("terminal-shell");
    EXPECT_FALSE(shot.empty()) << board.transcript();

    // The macro editor runs what is typed into it. A click below the text puts the cursor after
    // the default macro's last line feed; typed characters are queued, unlike keys, which ImGui
    // 1.86 can miss when pressed and released between two frames.
    ASSERT_TRUE(gui.click("terminal.macro"));
    ASSERT_TRUE(gui.click("terminal.macro-text"));
    const auto macro_marker = dir / "macro-ran";
    gui.type_text("sendln 'touch " + macro_marker.string() + "'");
    ASSERT_TRUE(gui.click("terminal.run"));
    EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(macro_marker); }, std::chrono::seconds(20))) << "the macro did not run\n" << board.transcript();
    gui.screenshot("terminal-macro");
}

// The command line keeps the keys after Enter and after Send: lines typed one after another,
// Enter pressed right after the last character, reach the board as separate lines.
TEST_F(TerminalGui, QuicklyTypedCommandsArriveAsSeparateLines) {
    GuiProgram& gui = *program;
    connect_to_board(gui);
    if (HasFatalFailure()) return;

    ASSERT_TRUE(gui.click("terminal.command"));
    gui.type_line("echo fastA");  // no click between: the field keeps the keys
    gui.type_line("echo fastB");
    EXPECT_TRUE(wait_until([&] { return board.sent().find("echo fastB\r\n") != std::string::npos; }, std::chrono::seconds(20)))
        << board.transcript();
    EXPECT_NE(board.sent().find("echo fastA\r\necho fastB\r\n"), std::string::npos) << board.transcript();

    gui.type_text("echo bySend");
    ASSERT_TRUE(gui.click("terminal.send"));
    ASSERT_TRUE(gui.wait_for_frames(3));
    gui.type_line("echo afterSend");  // typed after the click on Send, with no click on the field
    EXPECT_TRUE(wait_until([&] { return board.sent().find("echo afterSend\r\n") != std::string::npos; }, std::chrono::seconds(20)))
        << board.transcript();
    EXPECT_NE(board.sent().find("echo bySend\r\necho afterSend\r\n"), std::string::npos) << board.transcript();
    gui.screenshot("terminal-quick-lines");
}

// Characters the fonts were not baked with (a check mark and Han characters from the board) are
// added to the fonts once met, and drawn from the next frame on.
TEST_F(TerminalGui, CharactersFromTheBoardOutsideTheBakedSetAreDrawn) {
    GuiProgram& gui = *program;
    EXPECT_EQ(gui.widgets().value("fonts.extra_glyphs").value_or(-1), 0);
    connect_to_board(gui);
    if (HasFatalFailure()) return;

    ASSERT_TRUE(gui.click("terminal.command"));
    gui.type_line("printf '\\342\\234\\223 \\351\\276\\234\\351\\261\\267\\n'");  // ✓ 龜鱷
    EXPECT_TRUE(gui.wait_for("the new glyphs baked", [](const WidgetSnapshot& s) {
        return s.value("fonts.extra_glyphs").value_or(0) >= 3;
    }, std::chrono::seconds(20))) << board.transcript();
    gui.screenshot("terminal-new-glyphs");
}

}  // namespace
}  // namespace qv::test::gui
