// The command-line converter's entry: the work is in the core library, where it is tested.
#include "convert/convert_command.h"
#include "platform/interrupt_cleanup.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Ctrl+C in the middle of a long conversion leaves no hidden temporary beside the target.
    qv::platform::remove_listed_files_on_interrupt();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto outcome = qv::convert::run_convert_command(args);
    std::fputs(outcome.errors.c_str(), stderr);
    std::fputs(outcome.output.c_str(), stdout);
    return outcome.exit_status;
}
