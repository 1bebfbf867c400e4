#pragma once
// The menu bar's side in the application: the busy facts its menus read, and what each entry
// does when it is chosen. Shared by the setup guide's buttons that start the same actions.

#include "app/view/main_menu.h"
#include "app/view/setup_guide.h"
#include "app/window/window_controller.h"
#include "backends/chain_report.h"

namespace qv::app {

// What the menus start in the subsystems without a controller of their own; the application
// carries these out.
class MenuRoads {
public:
    virtual ~MenuRoads() = default;

    virtual view::MenuInputs menu_inputs() const = 0;
    // The setup guide's stage, for the File menu's spotlight.
    virtual backends::SetupProgress setup_stage() const = 0;
    virtual bool adapter_connected() const = 0;

    virtual void open_bsdl_import() = 0;
    virtual void open_pin_assignment_import() = 0;
    virtual void open_topjtag_import() = 0;
    virtual void open_recording_save() = 0;
    virtual void open_recording_load() = 0;
    // The current view's export: the save dialog, then the file (the outcome is logged).
    virtual void export_waveform_dialog(bool vcd) = 0;
    virtual void validate_waveform() = 0;
    virtual void begin_environment_check() = 0;
    virtual void begin_interface_tour() = 0;
    virtual void generate_benchmark() = 0;
    virtual void open_demo_support() = 0;
    virtual void detect_cables() = 0;
    virtual void begin_scan() = 0;
};

class MenuActions {
public:
    MenuActions(WindowController& window, MenuRoads& roads) : window_(window), roads_(roads) {}

    view::MenuInputs menu_inputs() const { return roads_.menu_inputs(); }
    backends::SetupProgress setup_stage() const { return roads_.setup_stage(); }

    // Runs the entry's action (a dialog, a job, a window); an entry no longer allowed does nothing.
    void run(view::MenuAction action);

    // Help > Environment Check and the setup guide's button: the window opens and a check starts
    // unless one runs.
    void open_environment_check();

    // A setup-guide step's button; a button no longer allowed does nothing.
    void run_quick_action(view::QuickAction action);

private:
    bool entry_enabled(view::MenuAction action) const;

    WindowController& window_;
    MenuRoads& roads_;
};

}  // namespace qv::app
