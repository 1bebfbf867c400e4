#pragma once
// The JTAG adapters as the window and the agent use them: listing, connecting, the cable watch,
// TCK control, the setup stage and the environment check.
// Each takes the application it acts on; the subsystem's state is its MainApp member.

#include "backends/backend_errors.h"
#include "backends/chain_report.h"
#include "base/result.h"

#include <cstddef>
#include <optional>
#include <string>

namespace qv::app {

class MainApp;

// JTAG adapters: list them again (returns how many), connect the selected one, disconnect.
// Connect and disconnect answer with the text their caller shows or discards, or the error.
std::size_t refresh_adapters(MainApp& app);
Result<std::string, backends::ConnectError> connect_adapter(MainApp& app);
Result<std::string, backends::DisconnectError> disconnect_adapter(MainApp& app);
// Refresh of the Cable and device popup: lists the adapters again and logs what it found.
std::size_t rescan_usb_adapters(MainApp& app);
// A warning line with the FTDI driver's problem, when the last adapter listing recorded one.
void log_ftdi_driver_warning(MainApp& app);
// Direct TCK control: the connected link's clock as MHz text (nothing for tool-managed
// cables or while a capture holds the link), whether Apply TCK acts, and the apply itself,
// which programs the stored request and logs the clock the adapter then runs.
std::optional<std::string> connected_tck_mhz(const MainApp& app);
bool tck_apply_enabled(const MainApp& app);
void apply_tck(MainApp& app);
// Per frame: notices that the connected cable was pulled out.
void watch_usb_cable(MainApp& app);
// The setup step the user has reached, from the adapters, the chain read and the device.
backends::SetupProgress workflow_stage(const MainApp& app);
// The environment check: start a run unless one is pending; take its report (per frame).
void start_environment_check(MainApp& app);
void poll_environment_check(MainApp& app);
// Drops the link to the connected adapter (after a worker fault or a pulled cable).
void close_adapter_connection(MainApp& app);

}  // namespace qv::app
