#pragma once
// What the agent commands drive: the controllers they call and, through the roads, the
// subsystems that are still plain states. MainApp builds it once and hands it to the agent
// controller; every part lives on the heap, so it stays valid when MainApp moves.

namespace qv::app {
class AdaptersController;
class BoardControlController;
class CaptureController;
class CpuController;
class CpuDebugController;
class McuDebugController;
class ModelController;
class PackagesController;
class PinsController;
class RecordingController;
class SharedServices;
class TerminalController;
class WaveformReportController;
struct BusyOperations;
}  // namespace qv::app

namespace qv::app::agent_commands {

class CommandRoads;

struct CommandTargets {
    SharedServices& services;
    AdaptersController& adapters;
    CaptureController& capture;
    TerminalController& terminal;
    PinsController& pins;
    ModelController& model;
    McuDebugController& mcu_debug;
    CpuDebugController& cpu_debug;
    CpuController& cpu;
    PackagesController& packages;
    BoardControlController& board_control;
    RecordingController& recording;
    WaveformReportController& waveform_report;
    CommandRoads& roads;
};

// Busy as the window reads it: the cable's lease, the capture and the waveform-file jobs.
BusyOperations busy_operations(const CommandTargets& to);

}  // namespace qv::app::agent_commands
