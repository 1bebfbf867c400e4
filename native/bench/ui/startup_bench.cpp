// Start to first frame and the memory the window holds, for the program and, in the same
// run, a bare GLFW window with an OpenGL context that draws one empty frame. The bare window
// has the program's size, context version and swap interval, so the two differ only in what
// the program adds. The program starts twice each run: as on the first start (the agreement
// page) and as a returning user's (the agreement accepted and the tour seen: the main window).
// Each child idles a fixed time after its first frame and exits; /usr/bin/time gives its CPU
// time and peak resident memory. Start to first frame runs from just before the spawn to the
// end of the child's first frame, which the child reports as a reading of the monotonic clock
// (the machine's, shared by every process), so neither the idle time nor the exit counts. CPU
// time (start to exit, idle included) is the steadier figure on a busy machine. Run it on a
// display (xvfb-run -a -s "-screen 0 1920x1080x24" startup_bench); the targets are those of a
// start the user does not wait for: at most 1.25x the bare window's time and 1.5x its memory.
//
//   startup_bench [runs] [idle-ms] [program]       (program: another build to compare)
//   startup_bench --bare-window <idle-ms> <report-path>     (the reference child)

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/startup/process_entry.h"
#include "onboarding/acceptance_record.h"
#include "onboarding/tour_record.h"
#include "support/spread.h"
#include "support/timed_command.h"

namespace {

using Clock = std::chrono::steady_clock;

int bare_window(int idle_ms, const std::string& report) {
    if (!glfwInit()) return 1;
    const qv::app::WindowOptions program;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    GLFWwindow* window = glfwCreateWindow(static_cast<int>(program.inner_width), static_cast<int>(program.inner_height),
                                          "bare", nullptr, nullptr);
    if (!window) return 1;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    const auto first = Clock::now();
    while (Clock::now() - first < std::chrono::milliseconds(idle_ms)) {
        glfwWaitEventsTimeout(0.05);
        glClear(GL_COLOR_BUFFER_BIT);
        glfwSwapBuffers(window);
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    const double drawn_at = std::chrono::duration<double>(first.time_since_epoch()).count();
    std::ofstream(report) << nlohmann::json{{"first_frame_drawn_at", drawn_at}};
    return 0;
}

struct Figure {
    double first_frame_s = -1;  // process start to first frame
    double peak_mib = -1;
    double cpu_s = -1;  // user and system time, start to exit
};

// Runs `args` under /usr/bin/time; the child writes to `report` when its first frame was drawn:
// the bare window and the program's test report both as "first_frame_drawn_at".
Figure measure(std::vector<std::string> args, const std::filesystem::path& dir,
               std::vector<std::pair<std::string, std::string>> env) {
    const auto report = dir / "report.json";
    std::filesystem::remove(report);
    env.push_back({"QV_TEST_REPORT", report.string()});
    const auto times = qv::bench::time_command({.argv = std::move(args),
                                                .timeout = std::chrono::minutes(2),
                                                .env = std::move(env),
                                                .usage_file = dir / "time.txt"});
    Figure figure;
    if (times.wall_s < 0) return figure;
    figure.peak_mib = times.peak_mib;
    figure.cpu_s = times.cpu_s;
    std::ifstream in(report);
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_object() && doc.contains("first_frame_drawn_at")) {
        const double started = std::chrono::duration<double>(times.started_at.time_since_epoch()).count();
        figure.first_frame_s = doc["first_frame_drawn_at"].get<double>() - started;
    }
    return figure;
}

struct Figures {
    std::vector<double> first_frame_s, peak_mib, cpu_s;
    void add(const Figure& f) {
        first_frame_s.push_back(f.first_frame_s);
        peak_mib.push_back(f.peak_mib);
        cpu_s.push_back(f.cpu_s);
    }
};

void print_row(const char* what, const char* unit, const char* format, const std::vector<double>& program,
               const std::vector<double>& bare, const char* target) {
    const auto p = qv::bench::spread_of(program), b = qv::bench::spread_of(bare);
    const std::string f = format;
    std::printf(("  %-22s program " + f + " / " + f + " / " + f + " %s, bare " + f + " / " + f + " / " + f +
                 " %s: %.2fx%s\n")
                    .c_str(),
                what, p.min, p.median, p.max, unit, b.min, b.median, b.max, unit, p.median / b.median, target);
}

void print_figures(const char* start, const Figures& program, const Figures& bare) {
    std::printf("%s (min / median / max)\n", start);
    print_row("start to first frame", "s", "%.3f", program.first_frame_s, bare.first_frame_s, " (target at most 1.25x)");
    print_row("memory held idle", "MiB", "%.0f", program.peak_mib, bare.peak_mib, " (target at most 1.5x)");
    print_row("CPU time, start to exit", "s", "%.3f", program.cpu_s, bare.cpu_s, "");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--bare-window") return bare_window(std::atoi(argv[2]), argv[3]);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int idle_ms = argc > 2 ? std::max(200, std::atoi(argv[2])) : 2000;
    const std::string program_path = argc > 3 ? argv[3] : QV_PROGRAM_UNDER_TEST;
    const auto dir = std::filesystem::temp_directory_path() / "qv-startup-bench";
    std::filesystem::create_directories(dir);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();

    // Each start has a per-user folder of its own; the returning user's accepted the agreement
    // and saw the tour.
    const auto first_folder = dir / "first", returning_folder = dir / "returning";
    const auto returning_records = returning_folder / "QuellmarVorn";
    if (!qv::onboarding::save_acceptance(returning_records / "agreement.json", 1).ok() ||
        !qv::onboarding::write_tour_record(returning_records / "ui-tour.json", 1).ok()) {
        std::fprintf(stderr, "the returning user's records could not be written in %s\n", dir.c_str());
        return 1;
    }
    // The bench stays connected to the display for the whole run, as a desktop session's other
    // programs do: a virtual X server left without clients resets itself, and the next child
    // would wait for that reset in its own start.
    if (!glfwInit()) {
        std::fprintf(stderr, "no display to start the windows on\n");
        return 1;
    }
    Figures bare, first, returning;
    for (int i = 0; i < runs; ++i) {
        const auto program = [&](const std::filesystem::path& folder) {
            return measure({program_path}, dir,
                           {{"LOCALAPPDATA", folder.string()}, {"QV_TEST_CLOSE_AFTER_MS", std::to_string(idle_ms)}});
        };
        const Figure b =
            measure({self, "--bare-window", std::to_string(idle_ms), (dir / "report.json").string()}, dir, {});
        const Figure f = program(first_folder), r = program(returning_folder);
        if (b.first_frame_s < 0 || f.first_frame_s < 0 || r.first_frame_s < 0) {
            std::fprintf(stderr, "a child did not run (is there a display?)\n");
            return 1;
        }
        bare.add(b);
        first.add(f);
        returning.add(r);
    }
    glfwTerminate();
    std::filesystem::remove_all(dir);
    print_figures("First start (the agreement page)", first, bare);
    print_figures("Returning user (the main window)", returning, bare);
    std::printf("(peak resident over %d ms idle after the first frame; %d runs)\n", idle_ms, runs);
    return 0;
}
