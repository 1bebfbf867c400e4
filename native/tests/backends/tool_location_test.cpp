// Locating the vendor tools, launcher commands and the Tcl selection fragments.
#include "backends/quartus/stream_script.h"
#include "backends/vivado/stream_script.h"
#include "backends/tool_session/tool_location.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/temp_dir.h"

namespace qv::hardware {
namespace {

namespace fs = std::filesystem;

// Each test builds its own tree of empty launchers under a private directory. The files get no
// execute bit, so the lookups here are decided by path and file type alone.
class ToolTree : public ::testing::Test {
protected:
    void SetUp() override {
        auto base = platform::private_temp_dir();
        ASSERT_TRUE(base.ok()) << base.error();
        auto dir = platform::make_private_dir(*base, "tools-");
        ASSERT_TRUE(dir.ok()) << dir.error();
        root_ = *dir;
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path touch(const fs::path& relative) {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        return path;
    }

    fs::path root_;
};

TEST_F(ToolTree, VivadoPathWinsOverEnvironmentAndUnwrappedIsSkipped) {
    const fs::path on_path = touch("a/bin/vivado");
    touch("xilinx/bin/vivado");
    backends::tool_session::ToolSearchEnv env;
    // The leading "::" makes two empty PATH entries, which must be passed over without ending the
    // search. Both launchers exist at this point, so the result shows that PATH goes first.
    env.path = "::" + (root_ / "a/bin").string();
    env.xilinx_vivado = (root_ / "xilinx").string();
    EXPECT_EQ(backends::tool_session::find_vivado_launcher(env).value(), on_path);

    // With no launcher on PATH, the search goes on to bin/vivado below the environment's Xilinx
    // folder.
    env.path = (root_ / "missing").string();
    EXPECT_EQ(backends::tool_session::find_vivado_launcher(env).value(), root_ / "xilinx/bin/vivado");

    // The file exists and its folder is on PATH, yet anything under Unwrapped is refused.
    // Resetting the environment's folder leaves no other place to look, so the search must fail.
    touch("v/bin/Unwrapped/lnx64.o/vivado");
    env.path = (root_ / "v/bin/Unwrapped/lnx64.o").string();
    env.xilinx_vivado.reset();
    EXPECT_EQ(backends::tool_session::find_vivado_launcher(env).error(), backends::tool_session::kVivadoNotFound);

    // A version folder under a default root; a directory named like the launcher does not count.
    fs::create_directories(root_ / "defaults/2023.1/bin/vivado");
    // The 2023.1 folder offers only a directory called vivado, so the vivado_lab file in 2023.2 is
    // the one found. The missing first root does not stop the search either.
    const fs::path lab = touch("defaults/2023.2/bin/vivado_lab");
    env.vivado_default_roots = {root_ / "nothing-here", root_ / "defaults"};
    EXPECT_EQ(backends::tool_session::find_vivado_launcher(env).value(), lab);
}

TEST_F(ToolTree, QuartusCandidatesInOrder) {
    backends::tool_session::PathList candidates;
    // Seven folders are tried, each with the plain name and then with .exe, which makes 14 paths.
    // A name that already ends in .exe is tried once per folder, which makes 7.
    backends::tool_session::quartus_bin_candidates(candidates, "/R", "quartus_stp");
    ASSERT_EQ(candidates.size(), 14u);
    EXPECT_EQ(candidates[0], "/R/quartus_stp");
    EXPECT_EQ(candidates[1], "/R/quartus_stp.exe");
    EXPECT_EQ(candidates[13], "/R/qprogrammer/bin64/quartus_stp.exe");
    candidates.clear();
    backends::tool_session::quartus_bin_candidates(candidates, "/R", "jtagconfig.exe");
    EXPECT_EQ(candidates.size(), 7u);

    // A default root holds version folders, so the search has to go down through 23.1std to
    // quartus/bin64.
    const fs::path tool = touch("lite/23.1std/quartus/bin64/jtagconfig");
    backends::tool_session::ToolSearchEnv env;
    env.quartus_default_roots = {root_ / "lite"};
    EXPECT_EQ(backends::tool_session::find_quartus_bin("jtagconfig", env).value(), tool);
    // The copy under the default root is still there, so finding this one shows that the override
    // goes before the default roots.
    const fs::path by_env = touch("override/bin/jtagconfig");
    env.quartus_rootdir_override = (root_ / "override").string();
    EXPECT_EQ(backends::tool_session::find_quartus_bin("jtagconfig", env).value(), by_env);
    EXPECT_EQ(backends::tool_session::find_quartus_bin("quartus_stp", env).error(),
              "Could not find quartus_stp. Install Intel Quartus tools or add its bin64 directory to PATH.");
}

TEST(BatchLauncherCommand, BatchFilesRunThroughTheInterpreter) {
    // The extension is compared without regard to case. cmd.exe gets its own switches first, then
    // the batch file, then the caller's arguments in their order.
    const backends::tool_session::ToolCommand bat = backends::tool_session::batch_launcher_command("/x/VIVADO.BAT", {"-mode", "batch"});
    EXPECT_EQ(bat, (backends::tool_session::ToolCommand{"cmd.exe", {"/D", "/S", "/C", "call", "/x/VIVADO.BAT", "-mode", "batch"}}));
    EXPECT_EQ(backends::tool_session::batch_launcher_command("/x/vivado.cmd", {}).program, "cmd.exe");
    // A file called just ".bat" has no extension, and ".bats" is a different one, so both are
    // started directly like a plain executable.
    for (const char* direct : {"/x/vivado", "/x/vivado.exe", "/x/.bat", "/x/a.bats"}) {
        EXPECT_EQ(backends::tool_session::batch_launcher_command(direct, {"-a"}), (backends::tool_session::ToolCommand{direct, {"-a"}})) << direct;
    }
}

TEST(TclSelection, QuartusCableNames) {
    // The 116 letters and the 12 other characters make exactly 128, the longest name accepted. The
    // spaces put around it below are trimmed before the length is checked, otherwise 131
    // characters would be refused.
    const std::string allowed_128 = std::string(116, 'a') + " -_.:#()[]/|";
    ASSERT_EQ(allowed_128.size(), 128u);
    const auto named = backends::quartus::quartus_cable_selection_tcl("  " + allowed_128 + " ");
    ASSERT_TRUE(named.ok());
    // The name stands in braces, where Tcl substitutes nothing, so the square brackets of a name
    // such as "USB-Blaster [2-1]" stay plain text.
    EXPECT_TRUE(named->starts_with("set hw {" + allowed_128 + "}\nif {[lsearch -exact $hardware_names $hw] < 0} {\n"));
    EXPECT_TRUE(named->ends_with("    exit 3\n}"));
    // The first name is one character over the limit, at 129. The others hold a quote, a brace, a
    // dollar sign and a letter outside ASCII, and all get the same error.
    for (const std::string& bad : {allowed_128 + "a", std::string("a\"b"), std::string("a{b"), std::string("a$b"),
                                   std::string("caf\u00e9")}) {
        EXPECT_EQ(backends::quartus::quartus_cable_selection_tcl(bad).error(), "Quartus cable name contains unsupported characters") << bad;
    }
    // A name of spaces only is empty after trimming and gives the same script as no name at all:
    // the first cable is taken.
    const auto single = backends::quartus::quartus_cable_selection_tcl(std::string("   "));
    EXPECT_TRUE(single->ends_with("}\nset hw [lindex $hardware_names 0]"));
    EXPECT_EQ(single.value(), backends::quartus::quartus_cable_selection_tcl(std::nullopt).value());
}

TEST(TclSelection, VivadoSerials) {
    const auto v1 = backends::vivado::vivado_target_selection_tcl(std::string("210251A08870"));
    ASSERT_TRUE(v1.ok());
    // The stars let the serial match anywhere in a target's name, since the name also carries the
    // server and the maker, as in localhost:3121/xilinx_tcf/Digilent/210251A08870.
    EXPECT_NE(v1->find("    if {[string match \"*210251A08870*\" $candidate]} {\n"), std::string::npos);
    EXPECT_NE(v1->find("    quellmar_fail 4 \"Expected exactly one Vivado target matching cable serial 210251A08870\"\n"),
              std::string::npos);
    EXPECT_EQ(backends::vivado::vivado_target_selection_tcl(std::string("2102 51")).error(),
              "Vivado cable serial contains unsupported characters");
    EXPECT_TRUE(backends::vivado::vivado_target_selection_tcl(std::nullopt)->ends_with("set target [lindex $targets 0]"));
}

}  // namespace
}  // namespace qv::hardware
