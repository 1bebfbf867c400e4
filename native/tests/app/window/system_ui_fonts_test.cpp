// The system font lookup: the first candidate that maps to a non-empty file decides.
#include "app/window/system_ui_fonts.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

TEST(MapSystemFace, FirstNonEmptyReadableCandidateDecides) {
    test::TempFolder folder;
    test::write_file(folder.path() / "empty.ttc", "");
    test::write_file(folder.path() / "first.ttf", "not a font table");
    test::write_file(folder.path() / "second.ttf", "also not a font");
    const std::vector<std::string_view> suffixes = {" UI", " TC"};

    auto face = map_system_face({folder.path() / "missing.ttc", folder.path() / "empty.ttc", folder.path(),
                                 folder.path() / "first.ttf", folder.path() / "second.ttf"},
                                suffixes);
    ASSERT_TRUE(face.has_value());
    EXPECT_EQ(face->path, folder.path() / "first.ttf");
    EXPECT_EQ(face->face_index, 0u);  // unreadable tables: the first face
    EXPECT_EQ(face->file.bytes().size(), std::string_view("not a font table").size());

    EXPECT_FALSE(map_system_face({folder.path() / "missing.ttc", folder.path() / "empty.ttc"}, suffixes).has_value());
}

}  // namespace
}  // namespace qv::app
