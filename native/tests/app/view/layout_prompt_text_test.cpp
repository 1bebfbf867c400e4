// The "Save the pin layout?" question's text: it names the recording when it has a name.
#include "app/view/layout_prompt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace qv::app;

TEST(LayoutPromptText, NamesTheRecordingOrSaysTheRecording) {
    EXPECT_EQ(view::layout_prompt_message(false, std::string("bench.qm")),
              "The pin order or visibility changed since bench.qm was opened. Saving writes the layout into the .QM "
              "together with the recording.");
    EXPECT_EQ(view::layout_prompt_message(false, std::nullopt).rfind("The pin order or visibility changed since the recording was", 0),
              0u);
}

}  // namespace
