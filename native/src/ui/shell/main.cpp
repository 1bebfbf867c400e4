// The program's entry: the logic lives in the core library so that it can be tested.
#include <string>
#include <vector>

#include "app/startup/process_entry.h"
#include "ui/shell/shell.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    qv::app::ProcessEntryHooks hooks;
    hooks.run_window = qv::ui::shell::run_main_window;
    return qv::app::run_process_entry(args, hooks);
}
