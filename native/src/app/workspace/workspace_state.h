#pragma once
// What the window keeps for workspaces beyond the devices, Buses and capture settings it already
// holds: the serial terminal's preferences, stored and restored as a plain record until the
// terminal takes them over.

#include "formats/workspace/preferences.h"

namespace qv::app {

struct WorkspaceState {
    formats::workspace::TerminalPreferences terminal;
};

}  // namespace qv::app
