#pragma once
// The seven feature packages: which are installed, the status line under each card, and their
// install, open and removal as the Extensions window's buttons ask. Every install and removal
// ends in one message, shown under the package's card, in the status line and in the activity
// log. What a package switches elsewhere goes through the roads handed in with the request.

#include "app/controller.h"
#include "app/packages/package_roads.h"
#include "app/packages/packages_state.h"
#include "app/shared_services.h"
#include "base/result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace qv::app {

struct PackageCard;

class PackagesController final : public Controller {
public:
    explicit PackagesController(SharedServices& services);

    // Start-up: each package's record in the per-user folder; an unreadable one stays off and
    // says why under its card.
    void read_records(const Result<std::filesystem::path, std::string>& per_user_folder);

    bool installed(FeaturePackageId id) const { return state_.installed(id); }
    PackageStatus& operator[](FeaturePackageId id) { return state_[id]; }
    const PackageStatus& operator[](FeaturePackageId id) const { return state_[id]; }
    // The extensions folder found at start-up; the install and remove actions use it.
    const std::optional<std::filesystem::path>& extensions_folder() const { return state_.extensions_folder; }

    // Writes the package's record and switches it on (Agent MCP also starts its bridge).
    void install(FeaturePackageId id, PackageRoads& roads);
    // Closes what the package has open, deletes its record and switches it off. Nothing happens
    // while remove_enabled is false.
    void remove(FeaturePackageId id, PackageRoads& roads);
    // The installed row's open button. True when it asks for the package's tab, which the
    // Extensions window answers by selecting the tab and closing itself.
    bool open(FeaturePackageId id, PackageRoads& roads);
    // The same, with roads made for the one request.
    void install(FeaturePackageId id, PackageRoads&& roads) { install(id, roads); }
    void remove(FeaturePackageId id, PackageRoads&& roads) { remove(id, roads); }
    bool open(FeaturePackageId id, PackageRoads&& roads) { return open(id, roads); }

    // CPU Boundary I/O cannot go while a CPU validation task holds the cable.
    bool remove_enabled(FeaturePackageId id, const PackageRoads& roads) const;
    // The TopJTAG import waits for the cable and the recording files to be idle.
    bool open_enabled(FeaturePackageId id, const PackageRoads& roads) const;

    // One outcome: the package's status line, the status line and the activity log.
    void report(FeaturePackageId id, LogLevel level, std::string message);

private:
    // After a successful install: the window or tab the package opens at once.
    static void open_after_install(FeaturePackageId id, PackageRoads& roads);
    // Before the record is touched, and whatever happens to it: sessions and workers the
    // package runs are closed.
    static void close_before_removal(FeaturePackageId id, PackageRoads& roads);
    // After the record is gone: the package's state is emptied and its tab left.
    static void forget_after_removal(FeaturePackageId id, PackageRoads& roads);

    std::string failure_message(std::string_view failure_template, std::string error) const;
    std::string folder_absent_message(const PackageCard& card, std::string_view failure_template) const;

    SharedServices& services_;
    PackagesState state_;
};

}  // namespace qv::app
