#pragma once
// What installing, opening and removing a package does to the rest of the program, as the
// packages controller asks it: the one road from the packages up to the subsystems they switch.
// The application implements it; the packages never see those subsystems themselves.

#include "app/window/ui_enums.h"

namespace qv::app {

class PackageRoads {
public:
    virtual ~PackageRoads() = default;

    // Agent MCP installs through the agent: its record, its access code and its bridge.
    virtual void install_agent_mcp() = 0;
    // A CPU validation task holds the cable.
    virtual bool cpu_validation_running() const = 0;
    // The cable or the recording files are at work.
    virtual bool work_busy() const = 0;

    // The local CPU profile and the package's own data go, zero-filled.
    virtual void stop_cpu_waveform_and_discard() = 0;
    // The port closes and the access code leaves memory.
    virtual void stop_agent_bridge() = 0;
    virtual void disconnect_mcu() = 0;
    virtual void forget_cpu_debug_read() = 0;
    virtual void open_compare_window() = 0;
    // The compare window closes and both panes drop their recordings and any load.
    virtual void reset_compare() = 0;
    virtual void open_converter_window() = 0;
    // A running conversion is abandoned: its message finds no receiver.
    virtual void reset_converter() = 0;
    virtual void topjtag_import_dialog() = 0;

    virtual CentralTab central_tab() const = 0;
    virtual void show_tab(CentralTab tab) = 0;
};

}  // namespace qv::app
