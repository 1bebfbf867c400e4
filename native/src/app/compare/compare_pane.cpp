/*
 * Loads a recording into one pane without holding up the window. start_compare_load hands a job to
 * a thread and keeps the receiving end of its channel; poll_compare_load, called again and again,
 * drains that channel and, on the final message, passes the recording to show_compare_recording.
 * The pane is changed only by these functions on the caller's side, and load_generation tells
 * current messages from stale ones.
 */
#include "app/compare/compare_pane.h"

#include "i18n/translate.h"
#include "waveform/record.h"
#include "waveform/time_scale.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace qv::app {
namespace {

constexpr std::string_view kEmptyStatus = kComparePaneFixedStatuses[0];

// Detaches so that the caller never waits for a file read. Destroying or overwriting a std::thread
// that is still joinable would terminate the program, so a handle has to pass through here or
// join_thread first.
void let_thread_go(ComparePane& pane) {
    if (pane.load_thread && pane.load_thread->joinable()) pane.load_thread->detach();
    pane.load_thread.reset();
}

void join_thread(ComparePane& pane) {
    if (pane.load_thread && pane.load_thread->joinable()) pane.load_thread->join();
    pane.load_thread.reset();
}

}  // namespace

// Not defaulted, because moving onto a pane whose thread is still joinable would terminate the
// program; the old thread is let go first.
ComparePane& ComparePane::operator=(ComparePane&& other) noexcept {
    if (this != &other) {
        let_thread_go(*this);
        waveform = std::move(other.waveform);
        load_task = std::move(other.load_task);
        load_thread = std::move(other.load_thread);
        file_name = std::move(other.file_name);
        status = std::move(other.status);
        load_generation = other.load_generation;
    }
    return *this;
}

ComparePane::~ComparePane() { let_thread_go(*this); }

ComparePane empty_compare_pane(bool chinese) {
    ComparePane pane;
    pane.status = std::string(i18n::translate(chinese, kEmptyStatus));
    return pane;
}

void start_compare_load(ComparePane& pane, const std::filesystem::path& path, bool chinese, recording::RepaintRequest repaint,
                        formats::WaveformReader read) {
    // The job carries this number and its messages return it as load_id, which the poll compares
    // with the pane's own.
    const std::uint64_t generation = ++pane.load_generation;
    const std::string name = recording::compare_display_name(path);
    auto [sender, receiver] = platform::make_bounded_channel<recording::CompareLoadMessage>(recording::kCompareChannelDepth);
    pane.load_task.emplace(std::move(receiver));
    // Must precede the emplace below, which would otherwise destroy a joinable thread when a
    // second load starts during the first.
    let_thread_go(pane);
    pane.status = i18n::translate_fill(chinese, "Loading {file_name}: 0%", {{"file_name", name}});
    recording::CompareLoadJob job{std::move(sender), path, name, std::move(repaint), generation, read};
    try {
        pane.load_thread.emplace(recording::run_compare_load_job, std::move(job));
    } catch (const std::system_error&) {
        // No thread: the job and its sender are gone, so the next poll finds the channel closed
        // and reports the load as ended abnormally.
        pane.load_thread.reset();
    }
}

bool poll_compare_load(ComparePane& pane, bool chinese) {
    // Drains all that is waiting: with progress 10, 25 and 40 queued, only 40 is left in the
    // status. An empty channel ends the call with the load still running.
    while (pane.load_task) {
        auto message = pane.load_task->try_recv();
        if (message.empty()) return false;
        if (message.disconnected()) {
            pane.status = std::string(i18n::translate(chinese, "The waveform load task ended abnormally"));
            pane.load_task.reset();
            let_thread_go(pane);
            return true;
        }
        if (message->load_id != pane.load_generation) continue;
        if (message->kind == recording::CompareLoadMessage::Kind::Progress) {
            pane.status = i18n::translate_fill(chinese, "Loading: {percent}%", {{"percent", std::min<int>(message->percent, 100)}});
            continue;
        }
        // From here loading() is false. The message was already taken out of the channel, so its
        // result outlives the receiver.
        pane.load_task.reset();
        join_thread(pane);  // it has sent its last message
        // Two layers can fail: the message may hold no result, or a result that is an error.
        // Either way only the status changes, and the earlier waveform and file name stay.
        if (!message->result || !*message->result) {
            const std::string error = message->result ? message->result->error().message() : std::string("no result");
            pane.status = i18n::translate_fill(chinese, "Load failed: {error}", {{"error", error}});
            return true;
        }
        show_compare_recording(pane, std::move(*message->result->value()), std::move(message->display_name), chinese);
        return true;
    }
    return false;
}

void clear_compare_pane(ComparePane& pane, bool chinese) {
    // Clearing counts as a new generation too, so the number of an abandoned load can never match
    // again.
    ++pane.load_generation;
    pane.load_task.reset();
    let_thread_go(pane);
    pane.waveform = capture::Waveform();
    pane.file_name.clear();
    pane.status = std::string(i18n::translate(chinese, kEmptyStatus));
}

void show_compare_recording(ComparePane& pane, model::LoadedWaveform recording, std::string file_name, bool chinese) {
    model::JtagDevice& device = recording.device;
    // All pins are hidden first, then those with signals shown; an index past the pin list, such
    // as 12 with 10 pins, is skipped.
    for (model::Pin& pin : device.pins) pin.visible = false;
    for (std::uint64_t index : recording.signal_pins)
        if (index < device.pins.size()) device.pins[index].visible = true;

    const std::size_t signal_count = recording.signal_pins.size();
    const std::size_t sample_count = static_cast<std::size_t>(model::row_count(recording));
    // `device` refers into `recording`, so recording.device is moved from after this line and its
    // pins must not be read below.
    capture::Waveform shown(std::move(device));
    shown.load_recording(recording);
    waveform::fit_time_scale(waveform::record_of(shown).fields());
    // A source "lab" becomes "recording-file:lab"; an empty one gives no colon.
    shown.set_source(recording.source.empty() ? std::string("recording-file") : "recording-file:" + recording.source);
    // The waveform is finished aside and moved in last, so the pane never holds a half-built one.
    pane.waveform = std::move(shown);
    pane.file_name = std::move(file_name);
    pane.status = i18n::translate_fill(chinese, "Loaded {sample_count} samples / {signal_count} signals",
                                       {{"sample_count", sample_count}, {"signal_count", signal_count}});
}

}  // namespace qv::app
