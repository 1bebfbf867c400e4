// Apply mode over a target the package manager owns: the box says why, the target stays as it
// was, and whoever started the step sees a failure in the exit status.
#include "app/startup/process_entry.h"

#include <gtest/gtest.h>


#include "platform/message_box.h"
#include "support/env_guard.h"
#include "support/program_image.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

TEST(UpdateApplyMode, APackageOwnedTargetIsRefusedWithExitStatusOne) {
    const auto root = qv::test::fresh_test_dir("qv-apply-package-owned");
    // Named copies, not structured bindings: the lambdas below capture them.
    const qv::test::UpdateCopies update = qv::test::update_copies(root);
    const fs::path self = update.downloaded;
    const fs::path target = update.installed;
    const std::string& old_build = update.installed_image;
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
