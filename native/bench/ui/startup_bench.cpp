// Start to first frame and the memory the window holds, for the program and, in the same
// run, a bare GLFW window with an OpenGL context that draws one empty frame. The bare window
// has the program's size, context version and swap interval, so the two differ only in what
// the program adds. Each child idles a fixed time after its first frame and exits;
// /usr/bin/time gives its wall time, CPU time and peak resident memory, and start to first
// frame is the wall time less the idle part the child reports. CPU time (start to exit, idle
// included) is the steadier figure on a busy machine. Run it on a display
// (xvfb-run -a -s "-screen 0 1920x1080x24" startup_bench).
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
    std::ofstream(report) << nlohmann::json{{"seconds", std::chrono::duration<double>(Clock::now() - first).count()}};
    return 0;
}

struct Figure {
    double first_frame_s = -1;  // process start to first frame
    double peak_mib = -1;
    double cpu_s = -1;  // user and system time, start to exit
};

// Runs `args` under /usr/bin/time; the child writes {"seconds": first frame to exit} to `report`.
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
    if (doc.is_object() && doc.contains("seconds")) figure.first_frame_s = times.wall_s - doc["seconds"].get<double>();
    return figure;
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--bare-window") return bare_window(std::atoi(argv[2]), argv[3]);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int idle_ms = argc > 2 ? std::max(200, std::atoi(argv[2])) : 2000;
    const std::string program_path = argc > 3 ? argv[3] : QV_PROGRAM_UNDER_TEST;
    const auto dir = std::filesystem::temp_directory_path() / "qv-startup-bench";
    std::filesystem::create_directories(dir);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();

    std::vector<double> program_s, program_mib, program_cpu, bare_s, bare_mib, bare_cpu;
    for (int i = 0; i < runs; ++i) {
        const Figure bare = measure({self, "--bare-window", std::to_string(idle_ms), (dir / "report.json").string()}, dir, {});
        const Figure program = measure({program_path}, dir,
                                       {{"LOCALAPPDATA", (dir / "lad").string()},
                                        {"QV_TEST_CLOSE_AFTER_MS", std::to_string(idle_ms)}});
        if (bare.first_frame_s < 0 || program.first_frame_s < 0) {
            std::fprintf(stderr, "a child did not run (is there a display?)\n");
            return 1;
        }
        bare_s.push_back(bare.first_frame_s);
        bare_mib.push_back(bare.peak_mib);
        bare_cpu.push_back(bare.cpu_s);
        program_s.push_back(program.first_frame_s);
        program_mib.push_back(program.peak_mib);
        program_cpu.push_back(program.cpu_s);
    }
    std::filesystem::remove_all(dir);
    const double ps = median(program_s), bs = median(bare_s), pm = median(program_mib), bm = median(bare_mib);
    std::printf("start to first frame    program %.3f s, bare GLFW window %.3f s: %.2fx (target at most 2)\n", ps, bs, ps / bs);
    std::printf("memory held idle        program %.0f MiB, bare GLFW window %.0f MiB: %.2fx (target at most 2)\n", pm, bm,
                pm / bm);
    const double pc = median(program_cpu), bc = median(bare_cpu);
    std::printf("CPU time, start to exit program %.3f s, bare GLFW window %.3f s: %.2fx\n", pc, bc, pc / bc);
    std::printf("                        (peak resident over %d ms idle after the first frame; medians of %d runs)\n",
                idle_ms, runs);
    return 0;
}
