#pragma once
// The application's side of the packages' roads: installing, opening and removing a package
// reaches the agent, the CPU tab, the debug tabs, the compare and converter windows and the
// central tab through here. Made for one request; it holds the application only by reference.

#include "app/packages/package_roads.h"

namespace qv::app {

class MainApp;

class AppPackageRoads final : public PackageRoads {
public:
    explicit AppPackageRoads(MainApp& app) : app_(app) {}

    void install_agent_mcp() override;
    bool cpu_validation_running() const override;
    bool work_busy() const override;
    void stop_cpu_waveform_and_discard() override;
    void stop_agent_bridge() override;
    void disconnect_mcu() override;
    void forget_cpu_debug_read() override;
    void open_compare_window() override;
    void reset_compare() override;
    void open_converter_window() override;
    void reset_converter() override;
    void topjtag_import_dialog() override;
    CentralTab central_tab() const override;
    void show_tab(CentralTab tab) override;

private:
    MainApp& app_;
};

}  // namespace qv::app
