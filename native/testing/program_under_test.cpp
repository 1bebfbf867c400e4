// The program as the GUI tests run it: the same process entry and window as the shipped
// program, with the test frame hook (set up from the QV_TEST_* variables) riding along.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/agent/agent_state.h"
#include "app/startup/process_entry.h"
#include "debug/openocd_mcu_library.h"
#include "testing/environment_number.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"
#include "platform/usb_devices.h"
#include "testing/test_frame_hook.h"
#include "ui/shell/shell.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto switches = qv::testing::TestSwitches::from_environment();
    if (switches.usb_root) qv::platform::set_usb_devices_root_for_tests(*switches.usb_root);
    // The agent tests give each program its own free port instead of 18080.
    if (auto port = qv::testing::environment_number("QV_TEST_AGENT_PORT"); port && *port <= 65535)
        qv::app::set_agent_bridge_port_for_tests(static_cast<std::uint16_t>(*port));
    // The MCU tests reach a simulated probe through openocd's remote_bitbang adapter.
    if (const char* commands = std::getenv("QV_TEST_MCU_ADAPTER_COMMANDS"); commands != nullptr && *commands != '\0')
        qv::debug::set_mcu_adapter_commands_for_tests(std::string(commands));
    if (!switches.open_files.empty()) {
        qv::platform::set_open_dialog_handler([files = switches.open_files](const qv::platform::OpenDialogRequest& request) {
            for (const auto& file : files) {
                const std::string extension = file.extension().string();
                for (const auto& offered : request.extensions)
                    if (extension == "." + offered) return std::optional<std::filesystem::path>(file);
            }
            return std::optional<std::filesystem::path>(files.front());
        });
    }
    if (!switches.save_files.empty()) {
        qv::platform::set_save_dialog_handler([files = switches.save_files](const qv::platform::SaveDialogRequest& request) {
            for (const auto& file : files)
                if (file.extension().string() == "." + request.extension) return std::optional<std::filesystem::path>(file);
            return std::optional<std::filesystem::path>(files.front());
        });
    }
    qv::testing::TestFrameHook hook(std::move(switches));

    qv::app::ProcessEntryHooks hooks;
    hooks.run_window = [&hook](const qv::app::WindowOptions& options) {
        auto with_hook = options;
        with_hook.frame_hooks.push_back(&hook);
        return qv::ui::shell::run_main_window(with_hook);
    };
    return qv::app::run_process_entry(args, hooks);
}
