/*
 * Flattens an analysis document into text lines, tolerating missing or mistyped members at every
 * level instead of throwing.
 */
#include "app/view/analysis_checks.h"

namespace qv::app::view {

namespace {

std::string text_member(const nlohmann::json& object, const char* key, std::string_view fallback) {
    const auto it = object.find(key);
    // A member of another type, such as a number or null, is treated like a missing one, since
    // get<std::string> would throw on it.
    if (it != object.end() && it->is_string()) return it->get<std::string>();
    return std::string(fallback);
}

}  // namespace

std::vector<std::string> analysis_check_lines(const nlohmann::json& document) {
    std::vector<std::string> lines;
    if (document.is_object()) {
        const auto analysis = document.find("analysis");
        if (analysis != document.end() && analysis->is_object()) {
            const auto checks = analysis->find("checks");
            if (checks != analysis->end() && checks->is_array()) {
                for (const nlohmann::json& check : *checks) {
                    // A non-object element still yields a line, built from the fallbacks: "check:
                    // INCONCLUSIVE — ".
                    const nlohmann::json element = check.is_object() ? check : nlohmann::json::object();
                    lines.push_back(text_member(element, "id", "check") + ": " +
                                    text_member(element, "status", "INCONCLUSIVE") + " \xE2\x80\x94 " +
                                    text_member(element, "detail", ""));
                }
                // An empty checks array returns no lines at all; the reason is used only when
                // there is no such array.
                return lines;
            }
        }
        lines.push_back(text_member(document, "reason", "No completed capture available."));
        return lines;
    }
    lines.push_back("No completed capture available.");
    return lines;
}

}  // namespace qv::app::view
