/*
 * Turns the .cfg file names of a folder into a sorted, grouped list and answers look-ups on it.
 * load_target_registry strips the extensions and hands the names to group_targets, which files
 * them under the key target_family gives. target_names and target_config then walk the finished
 * list and read nothing from disk.
 */
#include "backends/debug_probe/target_registry.h"

#include <algorithm>
#include <map>

#include "base/ascii_text.h"
#include "platform/folder_listing.h"

namespace qv::backends::debug_probe {
namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string target_family(std::string_view target) {
    std::string family;
    std::size_t i = 0;
    // With neither separator in the name, cut is npos and substr keeps the whole name; an empty
    // target gives an empty family.
    if (target.empty() || !ascii_letter(target[0])) {
        const std::size_t cut = target.find_first_of("_-");
        return std::string(target.substr(0, cut));
    }
    while (i < target.size() && ascii_letter(target[i])) family += base::ascii_lower_char(target[i++]);
    // Digits after the second one end the key, so "at91sam3" takes "at", then "91", and becomes
    // "at91".
    for (int digits = 0; digits < 2 && i < target.size() && ascii_digit(target[i]); ++digits) family += target[i++];
    return family;
}

std::vector<TargetFamily> group_targets(const std::vector<std::string>& targets) {
    std::map<std::string, std::vector<std::string>> families;
    for (const std::string& target : targets) families[target_family(target)].push_back(target);
    std::vector<TargetFamily> registry;
    // The map iterates in key order, which puts the families in name order without a sort of their
    // own.
    for (auto& [name, members] : families) {
        std::sort(members.begin(), members.end());
        registry.push_back({name, std::move(members)});
    }
    return registry;
}

std::vector<TargetFamily> load_target_registry(const std::filesystem::path& scripts) {
    auto files = platform::list_file_names(scripts / "target", ".cfg");
    if (!files) return {};
    std::vector<std::string> targets;
    // Drops the four characters of ".cfg", which needs the listing to keep the extension in the
    // names it returns.
    for (const std::string& file : *files) targets.push_back(file.substr(0, file.size() - 4));
    return group_targets(targets);
}

std::vector<std::string> target_names(const std::vector<TargetFamily>& registry) {
    std::vector<std::string> names;
    for (const TargetFamily& family : registry) names.insert(names.end(), family.targets.begin(), family.targets.end());
    return names;
}

// Compares whole names, case included, so a family name finds nothing unless a target has exactly
// that name.
std::string target_config(const std::vector<TargetFamily>& registry, std::string_view target) {
    for (const TargetFamily& family : registry)
        for (const std::string& name : family.targets)
            if (name == target) return "target/" + name + ".cfg";
    return {};
}

}  // namespace qv::backends::debug_probe
