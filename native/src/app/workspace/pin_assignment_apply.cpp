// Pin assignment: a constraint file's signal names become the custom names of the selected
// device's pins. Sites or nets the file gives twice with different partners are conflicts and are
// left out; everything else is applied.
#include "app/model/model_controller.h"
#include "app/workspace/workspace_controller.h"

#include "base/utf8.h"
#include "i18n/translate.h"

#include <map>
#include <set>

namespace qv::app {
namespace {

using formats::pins::normalize_pin_number;

// The first pin whose name, number or port (tried in that order for each pin) is the site.
std::optional<std::size_t> pin_at_site(const std::vector<model::Pin>& pins, const std::string& site) {
    for (std::size_t i = 0; i < pins.size(); ++i) {
        if (normalize_pin_number(pins[i].name) == site || normalize_pin_number(pins[i].number) == site ||
            normalize_pin_number(pins[i].port) == site) {
            return i;
        }
    }
    return std::nullopt;
}

constexpr std::string_view kSummary =
    "Applied {file}: {renamed} pins renamed, {directions} directions updated, {missing} sites not found, {conflicts} conflicts.";
constexpr std::string_view kSummaryWithSkipped =
    "Applied {file}: {renamed} pins renamed, {directions} directions updated, {missing} sites not found, {conflicts} "
    "conflicts, {skipped} lines skipped.";
constexpr std::string_view kSkippedLine = "Line {line} skipped, no pin assignment read: {text}";

std::string source_label(const std::filesystem::path& source) {
    const std::string name = source.filename().string();
    if (name.empty() || !base::is_valid_utf8(name)) return "pin assignment";
    return name;
}

}  // namespace

void WorkspaceController::import_pin_assignment_from(const std::filesystem::path& path) {
    auto read = formats::pins::read_pin_assignment_import(path);
    if (!read) {
        services_.log(LogLevel::Error, "Pin assignment failed: " + read.error().message);
        return;
    }
    (void)apply_pin_assignment(path, read.value().entries, read.value().skipped);
}

PinAssignmentReport WorkspaceController::apply_pin_assignment(const std::filesystem::path& source,
                                                              std::span<const formats::pins::PinAssignment> entries,
                                                              std::span<const formats::pins::SkippedPinLine> skipped) {
    PinAssignmentReport report;
    model::JtagDevice& device = model_.selected_device();

    std::map<std::string, std::set<std::string>> names_by_site;
    std::map<std::string, std::set<std::string>> sites_by_net;
    for (const formats::pins::PinAssignment& entry : entries) {
        const std::string site = normalize_pin_number(entry.pin);
        names_by_site[site].insert(entry.name);
        sites_by_net[entry.name].insert(site);
    }
    // Both maps are ordered, so the messages come in a fixed order: sites, then nets, each sorted.
    std::set<std::string> conflicting_sites;
    std::set<std::string> conflicting_nets;
    for (const auto& [site, names] : names_by_site) {
        if (names.size() < 2) continue;
        report.conflicts.push_back("Site " + site + " has multiple nets: " + formats::pins::join_sorted_names(names));
        conflicting_sites.insert(site);
    }
    for (const auto& [net, sites] : sites_by_net) {
        if (sites.size() < 2) continue;
        report.conflicts.push_back("Net " + net + " has multiple sites: " + formats::pins::join_sorted_names(sites));
        conflicting_nets.insert(net);
    }

    std::set<std::string> matched;
    for (const formats::pins::PinAssignment& entry : entries) {
        const std::string site = normalize_pin_number(entry.pin);
        if (conflicting_sites.contains(site) || conflicting_nets.contains(entry.name)) continue;
        const auto index = pin_at_site(device.pins, site);
        if (!index) {
            report.sites_not_found.push_back(entry.pin);
            continue;
        }
        model::Pin& pin = device.pins[*index];
        pin.custom_name = entry.name;
        // A direction guessed from the name never overrides what the boundary register says.
        const bool set_direction = entry.direction && (entry.direction_from_file || !pin.bsr_cell);
        if (set_direction) pin.direction = *entry.direction;
        const bool first_match = matched.insert(pin.id).second;
        if (set_direction && first_match) ++report.directions_updated;
    }
    report.pins_renamed = matched.size();
    roads_.forget_waveform_validation();

    report.lines_skipped = skipped.size();

    // The log in English, the status line (which replaces the last check's words) in the window's language.
    const auto summary = [&](bool chinese) {
        return i18n::translate_fill(chinese, skipped.empty() ? kSummary : kSummaryWithSkipped,
                                    {{"file", source_label(source)},
                                     {"renamed", report.pins_renamed},
                                     {"directions", report.directions_updated},
                                     {"missing", report.sites_not_found.size()},
                                     {"conflicts", report.conflicts.size()},
                                     {"skipped", skipped.size()}});
    };
    services_.log(report.conflicts.empty() && skipped.empty() ? LogLevel::Success : LogLevel::Warning, summary(false));
    services_.set_status_text(summary(services_.chinese()));
    for (const std::string& conflict : report.conflicts) services_.log(LogLevel::Warning, conflict);
    for (const formats::pins::SkippedPinLine& line : skipped)
        services_.log(LogLevel::Warning, i18n::fill_placeholders(kSkippedLine, {{"line", line.line}, {"text", line.text}}));
    return report;
}

}  // namespace qv::app
