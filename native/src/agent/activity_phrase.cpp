#include "agent/activity_phrase.h"

#include "base/utf8.h"

#include <cstdio>

namespace qv::agent {
namespace {

using Phrase = std::optional<std::string>;

std::string count_text(std::size_t n) { return std::to_string(n); }

Phrase board_control_phrase(const WireRequest& request) {
    switch (request.action) {
        case WireAction::Initialize: return "DE1 control: initialize session";
        case WireAction::Reinitialize: return "DE1 control: reinitialize session";
        case WireAction::Recover: return "DE1 control: recover";
        case WireAction::ReadStatus: return "DE1 control: read status";
        case WireAction::WriteControl: {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(request.control));
            return std::string("DE1 control: write control register 0x") + hex;
        }
        case WireAction::ClearErrors: return "DE1 control: clear errors";
    }
    return std::nullopt;
}

std::optional<std::string> optional_file_name(const std::optional<std::filesystem::path>& path) {
    if (!path) return std::nullopt;
    return final_file_name(*path);
}

Phrase device_load_phrase(const command::LoadDeviceFiles& load) {
    const auto bsdl = optional_file_name(load.bsdl_path);
    const auto pins = optional_file_name(load.pin_assignment_path);
    if (bsdl && pins) return "loading " + *bsdl + " + " + *pins;
    if (bsdl) return "loading " + *bsdl;
    if (pins) return "loading " + *pins;
    return "loading device files";
}

// One overload per command, so a new command does not build until it is given its phrase.
struct PhraseOf {
    // Read-only queries record nothing.
    Phrase operator()(const command::Status&) const { return std::nullopt; }
    Phrase operator()(const command::Report&) const { return std::nullopt; }
    Phrase operator()(const command::Logs&) const { return std::nullopt; }
    Phrase operator()(const command::AiDebugMessages&) const { return std::nullopt; }
    Phrase operator()(const command::Adapters&) const { return std::nullopt; }
    Phrase operator()(const command::TerminalStatus&) const { return std::nullopt; }
    Phrase operator()(const command::McuStatus&) const { return std::nullopt; }
    Phrase operator()(const command::CpuDebugStatus&) const { return std::nullopt; }

    Phrase operator()(const command::AiDebugReply&) const { return "replying in AI Debug"; }
    Phrase operator()(const command::RefreshAdapters&) const { return "refreshing JTAG adapters"; }
    Phrase operator()(const command::SelectAdapter& c) const { return "selecting adapter #" + std::to_string(c.index); }
    Phrase operator()(const command::Connect&) const { return "connecting the JTAG adapter"; }
    Phrase operator()(const command::Disconnect&) const { return "disconnecting the JTAG adapter"; }
    Phrase operator()(const command::ScanChain&) const { return "reading the JTAG chain (IDCODE)"; }
    Phrase operator()(const command::De1Control& c) const { return board_control_phrase(c.request); }
    Phrase operator()(const command::CpuReadId&) const { return "reading the CPU ID"; }
    Phrase operator()(const command::CpuStartWaveform&) const { return "starting CPU waveform"; }
    Phrase operator()(const command::CpuStopWaveform&) const { return "stopping CPU waveform"; }
    Phrase operator()(const command::StartCapture&) const { return "capturing boundary scan"; }
    Phrase operator()(const command::StopCapture&) const { return "stopping capture"; }
    Phrase operator()(const command::ConfigureCapture& c) const {
        return "sample interval " + std::to_string(c.sample_interval_us) + " \xC2\xB5s";
    }
    Phrase operator()(const command::WaveformView&) const { return "adjusting waveform view"; }
    Phrase operator()(const command::LoadDeviceFiles& c) const { return device_load_phrase(c); }
    Phrase operator()(const command::LoadWaveform&) const { return "loading a waveform file"; }
    Phrase operator()(const command::ImportTopjtagProject& c) const {
        const auto name = final_file_name(c.path);
        return name ? "importing " + *name : std::string("importing a TopJTAG project");
    }
    Phrase operator()(const command::CaptureWaveformReport&) const { return "taking a waveform screenshot"; }
    Phrase operator()(const command::SaveWaveform&) const { return "saving the waveform"; }
    Phrase operator()(const command::ExportWaveform& c) const {
        return std::string("exporting the waveform as ") + (c.format == ExportFormat::Vcd ? "VCD" : "CSV");
    }
    Phrase operator()(const command::WaveformSignals&) const { return "reading signal list"; }
    Phrase operator()(const command::WaveformEdges& c) const {
        return "reading edges of " + count_text(c.query.signals.size()) + " signal(s)";
    }
    Phrase operator()(const command::CheckTiming& c) const {
        return "checking " + count_text(c.checks.size()) + " timing rule(s)";
    }
    Phrase operator()(const command::ReorderWaveformSignals& c) const {
        return "reordering " + count_text(c.source_indices.size()) + " signal(s)";
    }
    Phrase operator()(const command::McuReadMemory& c) const {
        return "reading " + std::to_string(c.words) + " MCU memory word(s) at " + c.address;
    }
    Phrase operator()(const command::CpuDebugRead&) const { return "reading the DE1 HPS debug port"; }
    Phrase operator()(const command::RefreshTerminalPorts&) const { return "refreshing serial ports"; }
    Phrase operator()(const command::ConfigureTerminal&) const { return "configuring the terminal"; }
    Phrase operator()(const command::ConnectTerminal&) const { return "connecting the terminal"; }
    Phrase operator()(const command::DisconnectTerminal&) const { return "disconnecting the terminal"; }
    Phrase operator()(const command::RunTerminalMacro&) const { return "running a terminal macro"; }
    Phrase operator()(const command::RunTerminalWorkflow&) const { return "running a terminal workflow"; }
    Phrase operator()(const command::StopTerminalMacro&) const { return "stopping the terminal macro"; }
};

}  // namespace

std::optional<std::string> final_file_name(const std::filesystem::path& path) {
    // Trailing separators and "." steps name nothing of their own ("/data/x.bsdl/" names x.bsdl).
    std::optional<std::string> last;
    for (const auto& part : path.relative_path()) {
        const std::string& text = part.native();
        if (text.empty() || text == ".") continue;
        last = text;
    }
    if (!last || *last == "..") return std::nullopt;
    return base::to_utf8_lossy(*last);
}

std::optional<std::string> activity_phrase(const AgentCommand& command) { return std::visit(PhraseOf{}, command); }

}  // namespace qv::agent
