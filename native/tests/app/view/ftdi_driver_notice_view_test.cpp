// The FTDI driver warning: a heading per problem, the driver's own error text and FTDI's page.
#include "app/view/ftdi_driver_notice.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

using backends::ftdi_mpsse::FtdiDriverError;

// The heading is compared whole but the text by a fragment, so the wording around the driver's own
// detail may change without breaking the test.
TEST(FtdiDriverNotice, HeadingPerProblemAndTheDriverPage) {
    struct Case {
        FtdiDriverError error;
        std::string_view heading;
        std::string_view text_part;
    };
    // The second field carries the detail: a function name for MissingFunction, a reason for
    // ImportTable, and nothing for NotInstalled. The first two must turn up in the notice's text,
    // the reason in parentheses.
    const Case cases[] = {
        {{FtdiDriverError::Kind::NotInstalled, {}}, "FTDI cable found, but FTDI's D2XX driver is not installed.", "not installed"},
        {{FtdiDriverError::Kind::MissingFunction, "FT_SetBitMode"}, "FTDI cable found, but FTDI's D2XX driver is too old.",
         "FT_SetBitMode is missing"},
        {{FtdiDriverError::Kind::ImportTable, "bad"}, "FTDI cable found, but Quellmar could not check FTDI's driver.", "(bad)"},
    };
    for (const Case& c : cases) {
        const FtdiDriverNotice notice = ftdi_driver_notice(c.error);
        EXPECT_EQ(notice.heading, c.heading);
        EXPECT_NE(notice.text.find(c.text_part), std::string::npos) << notice.text;
        // The page is the same for each kind of problem.
        EXPECT_EQ(notice.driver_page, "https://ftdichip.com/drivers/d2xx-drivers/");
    }
}

}  // namespace
}  // namespace qv::app::view
