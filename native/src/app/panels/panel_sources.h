#pragma once
// What the painter is handed for one frame: every controller the panels draw, and the roads of
// what spans them. The panels reach the application through this and nothing else.

namespace qv::app {

class AdaptersController;
class AgentController;
class BoardControlController;
class CaptureController;
class CompareController;
class ConverterController;
class CpuController;
class CpuDebugController;
class McuDebugController;
class ModelController;
class OnboardingController;
class PackagesController;
class PanelRoads;
class PinsController;
class RecordingController;
class ReportsController;
class SettingsController;
class SharedServices;
class TerminalController;
class UpdaterController;
class WaveformReportController;
class WindowController;
class WorkspaceController;

struct PanelSources {
    SharedServices& services;
    WindowController& window;
    ModelController& model;
    SettingsController& settings;
    AdaptersController& adapters;
    CaptureController& capture;
    PinsController& pins;
    RecordingController& recording;
    ReportsController& reports;
    WaveformReportController& waveform_report;
    TerminalController& terminal;
    McuDebugController& mcu_debug;
    CpuDebugController& cpu_debug;
    CpuController& cpu;
    PackagesController& packages;
    CompareController& compare;
    ConverterController& converter;
    UpdaterController& updater;
    BoardControlController& board_control;
    OnboardingController& onboarding;
    WorkspaceController& workspace;
    AgentController& agent;
    PanelRoads& roads;

    bool chinese() const;
};

}  // namespace qv::app
