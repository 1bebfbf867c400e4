/*
 * Prepares a simulated board from a scenario's JSON and the options that let the program find it.
 * sim_board comes first; board_options takes the environment it yields, and bench_options adds the
 * dialog answers on top.
 */
#include "gui/sim_board.h"

#include <fstream>

namespace qv::test::gui {

std::filesystem::path cyclone_bsdl() { return std::filesystem::path(QV_TEST_FIXTURES) / "bsdl" / "5CSEMA5F31C6.bsd"; }

Result<sim::SimEnvironment, std::string> sim_board(const std::filesystem::path& dir, std::string_view file,
                                                   const std::function<void(nlohmann::json&)>& change) {
    // A missing or malformed scenario makes the parse throw instead of returning an error Result.
    auto doc = nlohmann::json::parse(std::ifstream(sim::built_sim_paths().scenarios_dir / file));
    // The shipped paths are relative to the scenarios folder; the copy is written under `dir`.
    for (auto& [name, chain] : doc["chains"].items())
        for (auto& device : chain["devices"])
            if (device.contains("bsdl")) device["bsdl"] = cyclone_bsdl().string();
    // Runs after the BSDL paths are set, so a test can still replace them; the default empty
    // function is skipped.
    if (change) change(doc);
    return sim::SimEnvironment::from_json(doc.dump(), dir / "sim");
}

GuiOptions board_options(const std::filesystem::path& dir, const sim::SimEnvironment& env) {
    GuiOptions options;
    options.work_dir = dir;
    options.env = env.child_environment();
    options.env.push_back({"QV_TEST_USB_ROOT", env.sysfs_root().string()});
    return options;
}

GuiOptions bench_options(const std::filesystem::path& dir, const sim::SimEnvironment& env, const std::string& open_files) {
    GuiOptions options = board_options(dir, env);
    options.env.push_back({"QV_TEST_OPEN_FILE", open_files});
    options.env.push_back({"QV_TEST_SAVE_FILE", (dir / "bench.qm").string()});
    return options;
}

}  // namespace qv::test::gui
