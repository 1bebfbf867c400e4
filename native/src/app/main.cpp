// The program's entry: the logic lives in the core library so that it can be tested.
#include <string>
#include <vector>

#include "foundation/process_entry.h"
#include "ui/shell.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    qv::ProcessEntryHooks hooks;
    hooks.run_window = qv::ui::run_main_window;
    return qv::run_process_entry(args, hooks);
}
