// The command-line converter's entry: the work is in the core library, where it is tested.
#include "convert/convert_command.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto outcome = qv::convert::run_convert_command(args);
    std::fputs(outcome.errors.c_str(), stderr);
    std::fputs(outcome.output.c_str(), stdout);
    return outcome.exit_status;
}
