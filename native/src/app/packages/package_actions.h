#pragma once
// Install, open and remove of the feature packages, as the Extensions window's buttons ask.
// Every install and removal ends in one message, shown under the package's card, in the status
// line and in the activity log.

#include "activity/activity_log.h"
#include "app/packages/packages_state.h"

#include <string>

namespace qv::app {

class MainApp;

// Writes the package's record and switches it on (Agent MCP also starts its bridge).
void install_package(MainApp& app, FeaturePackageId id);
// Closes what the package has open, deletes its record and switches it off. Nothing happens
// while package_remove_enabled is false.
void remove_package(MainApp& app, FeaturePackageId id);
// The installed row's open button. True when it asks for the package's tab, which the
// Extensions window answers by selecting the tab and closing itself.
bool open_package(MainApp& app, FeaturePackageId id);

// CPU Boundary I/O cannot go while a CPU validation task holds the cable.
bool package_remove_enabled(const MainApp& app, FeaturePackageId id);
// The TopJTAG import waits for the cable and the recording files to be idle.
bool package_open_enabled(const MainApp& app, FeaturePackageId id);

// One outcome: the package's status line, the status line and the activity log.
void report_package(MainApp& app, FeaturePackageId id, activity::LogLevel level, std::string message);

}  // namespace qv::app
