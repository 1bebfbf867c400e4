// The texts compiled into the program are the ones a Linux user of this build should read.
#include "ui/shell/embedded_resources.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::ui::shell {
namespace {

TEST(EmbeddedResources, TheAgreementSpeaksOfThisUserAccountWithoutNamingAnotherSystem) {
    const std::string text(agreement_text());
    EXPECT_NE(text.find("and accept it for this user account."), std::string::npos);
    EXPECT_EQ(text.find("Windows"), std::string::npos);
}

}  // namespace
}  // namespace qv::ui::shell
