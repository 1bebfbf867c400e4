#pragma once
// One side of the compare window: a waveform of its own (store, view and the recording's
// device), its background load over a channel of eight, and the texts its load row shows.
// Every load start and every clear bumps the generation; messages of an older one are ignored,
// so a superseded load thread is let go rather than waited for.

#include "capture/waveform.h"
#include "formats/waveform_formats.h"
#include "formats/waveform_loader.h"
#include "model/loaded_waveform.h"
#include "platform/channel.h"
#include "recording/load_job.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace qv::app {

struct ComparePane {
    // Without a device of its own until a recording is loaded.
    capture::Waveform waveform;
    std::optional<platform::Receiver<recording::CompareLoadMessage>> load_task;
    std::optional<std::thread> load_thread;
    std::string file_name;
    std::string status;
    std::uint64_t load_generation = 0;

    ComparePane() = default;
    ComparePane(ComparePane&&) noexcept = default;
    ComparePane& operator=(ComparePane&&) noexcept;
    // A load thread still running is let go; it owns all it uses.
    ~ComparePane();

    bool loaded() const { return waveform.has_own_device(); }
    bool loading() const { return load_task.has_value(); }
};

// The pane statuses without numbers or names in them (translation keys).
inline constexpr std::array<std::string_view, 2> kComparePaneFixedStatuses = {"No waveform loaded",
                                                                               "The waveform load task ended abnormally"};

// The empty pane's texts; its store is a fresh one.
ComparePane empty_compare_pane(bool chinese);

// Starts loading `path`: a new generation and channel, "Loading {file_name}: 0%", and the load
// thread. The pane keeps showing what it has until the new recording arrives.
void start_compare_load(ComparePane& pane, const std::filesystem::path& path, bool chinese,
                        recording::RepaintRequest repaint = {},
                        formats::WaveformReader read = formats::load_recording_file);

// Takes the load's waiting messages. True when the load ended this frame: loaded, failed, or
// its thread gone without a result.
bool poll_compare_load(ComparePane& pane, bool chinese);

// Ends any load, drops the recording and its device, and shows the empty pane again.
void clear_compare_pane(ComparePane& pane, bool chinese);

// A loaded recording into the pane: the pins shown are those the recording has signals for,
// and the whole recording fits the ten divisions.
void show_compare_recording(ComparePane& pane, model::LoadedWaveform recording, std::string file_name, bool chinese);

}  // namespace qv::app
