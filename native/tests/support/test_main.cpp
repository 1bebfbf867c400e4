// The main of every test program: GoogleTest's own, and at the end the process's private
// temporary folder removed, as the program removes its own at exit, so test runs leave no
// folders behind in the temporary directory.
#include <gtest/gtest.h>

#include "platform/temp_dir.h"

namespace {

class PrivateTempDirRemoval : public ::testing::Environment {
public:
    void TearDown() override { qv::platform::remove_private_temp_dir(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new PrivateTempDirRemoval);
    return RUN_ALL_TESTS();
}
