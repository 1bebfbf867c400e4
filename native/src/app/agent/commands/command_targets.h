#pragma once
// What the agent commands drive: the controllers they call and, through the roads, the
// subsystems that are still plain states. MainApp builds it once and hands it to the agent
// controller; every part lives on the heap, so it stays valid when MainApp moves.

namespace qv::app {
class CpuDebugController;
class McuDebugController;
class PinsController;
class SharedServices;
class TerminalController;
}  // namespace qv::app

namespace qv::app::agent_commands {

class CommandRoads;

struct CommandTargets {
    SharedServices& services;
    TerminalController& terminal;
    PinsController& pins;
    McuDebugController& mcu_debug;
    CpuDebugController& cpu_debug;
    CommandRoads& roads;
};

}  // namespace qv::app::agent_commands
