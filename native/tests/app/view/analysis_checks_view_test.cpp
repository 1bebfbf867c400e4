/*
 * Turns an analysis document into the lines the checks view shows: one for each entry of
 * analysis.checks if that is a list, else the document's reason, else a fixed notice.
 */
#include "app/view/analysis_checks.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

TEST(AnalysisChecksView, LinesForEachDocumentShape) {
    using nlohmann::json;
    const std::string dash = " \xE2\x80\x94 ";
    struct Case {
        std::string_view name;
        json document;
        std::vector<std::string> lines;
    };
    // A missing id becomes "check", a missing or non-text status becomes INCONCLUSIVE, and a
    // missing detail leaves the dash with its trailing space. An empty list gives no lines at all,
    // while an object in its place falls through to the reason, which is ignored when it is a
    // number.
    const Case cases[] = {
        {"checks", json::parse(R"({"analysis": {"checks": [{"id": "timestamps", "status": "PASS", "detail": "ok"},
                                                           {"status": 3}, {"id": "gate.reset_n"}]}})"),
         {"timestamps: PASS" + dash + "ok", "check: INCONCLUSIVE" + dash, "gate.reset_n: INCONCLUSIVE" + dash}},
        {"no checks", json::parse(R"({"analysis": {"checks": []}})"), {}},
        {"reason", json{{"available", false}, {"reason", "Stop capture before analyzing a completed scan."}},
         {"Stop capture before analyzing a completed scan."}},
        {"empty object", json::object(), {"No completed capture available."}},
        {"checks not a list", json::parse(R"({"analysis": {"checks": {}}, "reason": 5})"),
         {"No completed capture available."}},
        {"not an object", json::array(), {"No completed capture available."}},
    };
    for (const Case& c : cases) EXPECT_EQ(analysis_check_lines(c.document), c.lines) << c.name;
}

}  // namespace
}  // namespace qv::app::view
