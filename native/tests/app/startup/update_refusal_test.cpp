// Apply mode over a target the package manager owns: the box says why, the target stays as it
// was, and whoever started the step sees a failure in the exit status.
#include "app/startup/process_entry.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/message_box.h"
#include "support/env_guard.h"
#include "support/program_image.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

TEST(UpdateApplyMode, APackageOwnedTargetIsRefusedWithExitStatusOne) {
    const auto root = qv::test::fresh_test_dir("qv-apply-package-owned");
    const fs::path self = root / "download" / "quellmar-vorn";
    const fs::path target = root / "install" / "quellmar-vorn";
    for (const auto& [path, text] : {std::pair{self, "new version"}, std::pair{target, "old version"}}) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        fs::permissions(path, fs::perms(0755));
    }
    // The installed copy is an image of this program, as the apply step asks of a target.
    const std::string old_build = qv::test::program_image("old version");
    qv::test::write_file(target, old_build);
    EnvGuard env;
    env.set("LOCALAPPDATA", root.string());
    std::vector<std::string> boxes;
    const auto previous = qv::platform::set_message_box_handler(
        [&](qv::platform::MessageLevel, std::string_view text) { boxes.emplace_back(text); });

    auto system = qv::updater::ApplyUpdateSystem::real();
    system.current_executable = [&]() -> qv::base::Result<fs::path, qv::platform::IoError> { return self; };
    system.package_owned = [](const fs::path&) { return true; };
    const int status = qv::app::run_update_apply_mode({qv::updater::kApplyUpdateOption, target.string()}, system);
    qv::platform::set_message_box_handler(previous);

    EXPECT_EQ(status, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Quellmar Vorn cannot apply the update.\n\nThe installed program belongs to the package "
                        "manager; update it through the package manager");
    EXPECT_EQ(qv::test::read_file(target), old_build);
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
}
