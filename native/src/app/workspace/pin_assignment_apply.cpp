// Pin assignment: a constraint file's signal names become the custom names of the selected
// device's pins. Sites or nets the file gives twice with different partners are conflicts and are
// left out; everything else is applied.
#include "app/main_app.h"
#include "app/workspace/pin_assignment_report.h"
#include "formats/pins/pin_assignments.h"

#include "app/workspace/workspace_operations.h"
#include "base/utf8.h"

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

std::string source_label(const std::filesystem::path& source) {
    const std::string name = source.filename().string();
    if (name.empty() || !base::is_valid_utf8(name)) return "pin assignment";
    return name;
}

}  // namespace

void import_pin_assignment_from(MainApp& app, const std::filesystem::path& path) {
    auto entries = formats::pins::read_pin_assignment_import(path);
    if (!entries) {
        app.services().log(LogLevel::Error, "Pin assignment failed: " + entries.error().message);
        return;
    }
    (void)apply_pin_assignment(app, path, entries.value());
}

PinAssignmentReport apply_pin_assignment(MainApp& app, const std::filesystem::path& source,
                                                  std::span<const formats::pins::PinAssignment> entries) {
    PinAssignmentReport report;
    model::JtagDevice& device = app.model().selected_device();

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
    app.capture().set_waveform_validation(std::nullopt);

    app.services().log(report.conflicts.empty() ? LogLevel::Success : LogLevel::Warning,
        "Applied " + source_label(source) + ": " + std::to_string(report.pins_renamed) + " pins renamed, " +
            std::to_string(report.directions_updated) + " directions updated, " +
            std::to_string(report.sites_not_found.size()) + " sites not found, " +
            std::to_string(report.conflicts.size()) + " conflicts.");
    for (const std::string& conflict : report.conflicts) app.services().log(LogLevel::Warning, conflict);
    return report;
}

}  // namespace qv::app
