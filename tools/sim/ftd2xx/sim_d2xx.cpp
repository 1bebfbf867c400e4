// The simulated D2XX library: the 15 functions the product binds, over the scenario named by
// QV_SIM_SCENARIO. Each FTDI device of the scenario reaches its own simulated chain through the
// MPSSE engine once FT_SetBitMode selects mode 2. QV_SIM_LOG receives the chain's events and a
// note per D2XX call; QV_SIM_TIME_SCALE overrides the scenario's time scale. Both variables are
// read again on every FT_CreateDeviceInfoList and FT_Open.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "core/event_log.h"
#include "core/scenario.h"
#include "core/sim_chain.h"
#include "ftd2xx/d2xx_types.h"
#include "ftd2xx/mpsse_engine.h"

// Each exported call works on one Library guarded by one mutex. refresh_run brings in the
// scenario, the list calls report its devices, and FT_Open turns one of them into an OpenDevice
// with its own chain and engine. The other handle calls, except FT_Close, start in begin_call,
// which returns the held lock, the device and perhaps a status that ends the call at once.
// FT_Write hands bytes to the engine straight away and only records how long they would take on
// the wire; FT_Read waits for that moment and then drains the answers. These two release the mutex
// while they sleep.
#define QV_D2XX_EXPORT extern "C" __attribute__((visibility("default")))

using namespace qv::sim;
using namespace qv::sim::d2xx;

namespace {

using Clock = std::chrono::steady_clock;

// State of one open handle. The call, read and write counters start from zero at every FT_Open.
// The engine holds a raw pointer to the chain, so the chain is declared first and therefore
// destroyed last.
struct OpenDevice {
    std::size_t scenario_index = 0;
    FtdiSpec spec;
    DeviceIdentity identity;
    std::unique_ptr<SimChain> chain;
    std::unique_ptr<MpsseEngine> engine;
    bool mpsse = false;
    ULONG read_timeout_ms = 0;
    ULONG write_timeout_ms = 0;
    std::map<std::string, std::uint64_t> calls;
    std::uint64_t writes = 0;
    std::uint64_t reads = 0;
    // The moment the clocks written so far would have finished at the TCK rate; FT_Write moves it
    // forward and FT_Read waits for it.
    Clock::time_point busy_until{};
};

struct Library {
    std::mutex mutex;
    std::optional<Scenario> scenario;
    std::string scenario_error;
    std::string loaded_path;
    std::string loaded_text;  // the scenario file as it was read, to notice a rewrite
    std::vector<std::size_t> list;  // scenario indices in the last device list
    // Scenario indices, not list positions; emptied whenever a scenario is loaded.
    std::set<std::size_t> unplugged;
    // Keyed by the OpenDevice address that serves as the handle. Ownership is shared so that a
    // call sleeping without the mutex keeps its device alive through an FT_Close.
    std::map<void*, std::shared_ptr<OpenDevice>> open;
    EventLog log;
    double time_scale = 1.0;
};

Library& lib() {
    static Library* instance = new Library();  // never destroyed: handles may outlive static teardown
    return *instance;
}

// A file that cannot be opened reads as an empty string; the failure itself is left for
// load_scenario_file to report.
std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Follows the run the caller set up: the event log named by QV_SIM_LOG now, and the scenario
// named by QV_SIM_SCENARIO, loaded again when the variable or the file's content changed (a
// test that writes a new scenario to the same path within one timestamp tick is still seen).
// One process may run many tests, each with its own log and scenario. Caller holds the mutex.
void refresh_run(Library& l) {
    l.log.set_keep_in_memory(false);
    const char* log_path = std::getenv("QV_SIM_LOG");
    l.log.open_file(log_path ? log_path : "");

    const char* env = std::getenv("QV_SIM_SCENARIO");
    const std::string path = env ? env : "";
    // No scenario is not an error: the device list then succeeds with zero devices. Forgetting the
    // path makes the same file load afresh if it is named again.
    if (path.empty()) {
        l.scenario.reset();
        l.scenario_error.clear();
        l.loaded_path.clear();
        l.loaded_text.clear();
        return;
    }
    std::string text = read_whole_file(path);
    // A failed load is remembered too, so an unchanged broken file keeps its error without being
    // parsed again.
    if (path == l.loaded_path && text == l.loaded_text && (l.scenario || !l.scenario_error.empty())) return;
    l.loaded_path = path;
    l.loaded_text = std::move(text);
    // A newly loaded scenario starts with all its cables plugged in.
    l.unplugged.clear();
    auto loaded = load_scenario_file(path);
    if (loaded) {
        l.scenario = std::move(loaded.value());
        l.scenario_error.clear();
        l.time_scale = l.scenario->time_scale;
    } else {
        l.scenario.reset();
        l.scenario_error = loaded.error();
        l.log.note("d2xx", "scenario error: " + l.scenario_error);
    }
    // Applied after the load so that it wins over the scenario's own scale. Text that is not a
    // number gives 0, which turns the scaled sleeps off.
    if (const char* scale = std::getenv("QV_SIM_TIME_SCALE")) l.time_scale = std::atof(scale);
}

// Returns scenario indices in scenario order, closing the gaps left by unplugged devices. With
// three devices and index 1 unplugged the result is {0, 2}, so FT_Open(1) reaches scenario device
// 2.
std::vector<std::size_t> present_devices(const Library& l) {
    std::vector<std::size_t> out;
    if (!l.scenario) return out;
    for (std::size_t i = 0; i < l.scenario->ftdi.size(); ++i)
        if (!l.unplugged.contains(i)) out.push_back(i);
    return out;
}

bool is_open(const Library& l, std::size_t scenario_index) {
    for (const auto& [h, dev] : l.open)
        if (dev->scenario_index == scenario_index) return true;
    return false;
}

// Cuts the text to size - 1 bytes and zeroes the rest, so the result is terminated: a 16-byte
// serial field keeps 15 characters. `size` must be at least 1.
void copy_text(char* dest, std::size_t size, const std::string& text) {
    std::memset(dest, 0, size);
    std::memcpy(dest, text.data(), std::min(size - 1, text.size()));
}

std::shared_ptr<OpenDevice> find(Library& l, FT_HANDLE handle) {
    auto it = l.open.find(handle);
    return it == l.open.end() ? nullptr : it->second;
}

// A status forced by the scenario for this call of `fn`, counting calls per device.
std::optional<FT_STATUS> forced(OpenDevice& dev, const std::string& fn) {
    // Counted before the lookup, so the first call is number 1 and calls without an override count
    // as well.
    const std::uint64_t n = ++dev.calls[fn];
    auto it = dev.spec.faults.status.find(fn);
    if (it == dev.spec.faults.status.end()) return std::nullopt;
    const StatusOverride& o = it->second;
    // The window is from_call up to from_call + calls - 1: with from_call 3 and calls 2, calls 3
    // and 4 are forced and call 5 is not. The first test also keeps the unsigned subtraction from
    // wrapping.
    if (n < o.from_call || n - o.from_call >= o.calls) return std::nullopt;
    return o.status;
}

FT_STATUS finish(Library& l, const char* fn, FT_STATUS status) {
    l.log.note("d2xx", std::string(fn) + " status " + std::to_string(status));
    return status;
}

// Milliseconds of simulated time become real time here: 30000 ms at scale 0.01 sleeps 300 ms. A
// result of zero or less does not sleep.
void sleep_scaled(double ms, double scale) {
    const double real_ms = ms * scale;
    if (real_ms > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(real_ms));
}

// Common entry of the per-handle calls: finds the device, applies unplug and forced statuses.
struct Call {
    // Travels with the returned Call, so the mutex stays held until the caller's Call ends or
    // unlocks it.
    std::unique_lock<std::mutex> lock;
    std::shared_ptr<OpenDevice> dev;
    // When set, the caller must return this status without touching `dev`, which is null for an
    // unknown handle.
    std::optional<FT_STATUS> early;
};

Call begin_call(FT_HANDLE handle, const char* fn) {
    Library& l = lib();
    // Braced initialisers run left to right, so the mutex is locked before find reads the map.
    Call c{std::unique_lock(l.mutex), find(l, handle), std::nullopt};
    // The order matters: an unplugged device answers FT_IO_ERROR before forced statuses are
    // considered, and such calls do not advance its call counters.
    if (!c.dev) c.early = FT_INVALID_HANDLE;
    else if (l.unplugged.contains(c.dev->scenario_index)) c.early = FT_IO_ERROR;
    else if (auto f = forced(*c.dev, fn)) c.early = *f;
    return c;
}

// An unplugged cable also leaves the fake sysfs tree (QV_SIM_SYSFS_ROOT), so a presence check
// that reads it sees the cable gone.
void remove_from_sysfs(const std::string& busid) {
    const char* root = std::getenv("QV_SIM_SYSFS_ROOT");
    // remove_all deletes recursively, so `busid` must be a single plain name. An empty one or "."
    // would select the root itself, and ".." or a slash could lead out of it.
    if (!root || !*root || busid.empty() || busid.find('/') != std::string::npos || busid == "." || busid == "..")
        return;
    // With an error code the removal does not throw on a file system error, and a directory that
    // is already gone is no problem.
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(root) / busid, ec);
}

}  // namespace

QV_D2XX_EXPORT FT_STATUS FT_CreateDeviceInfoList(DWORD* count) {
    Library& l = lib();
    std::lock_guard lock(l.mutex);
    // Runs before the argument check so that even a rejected call is noted in the current log.
    refresh_run(l);
    if (!count) return finish(l, "FT_CreateDeviceInfoList", FT_INVALID_PARAMETER);
    if (!l.scenario_error.empty()) return finish(l, "FT_CreateDeviceInfoList", FT_OTHER_ERROR);
    if (l.scenario && l.scenario->d2xx_list_status != FT_OK)
        return finish(l, "FT_CreateDeviceInfoList", l.scenario->d2xx_list_status);
    // This snapshot is what FT_GetDeviceInfoList reports until the next successful call here.
    l.list = present_devices(l);
    *count = static_cast<DWORD>(l.list.size());
    return finish(l, "FT_CreateDeviceInfoList", FT_OK);
}

// Reports the last snapshot without refreshing it. `count` is output only, so `nodes` must have
// room for as many entries as FT_CreateDeviceInfoList last returned.
QV_D2XX_EXPORT FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* nodes, DWORD* count) {
    Library& l = lib();
    std::lock_guard lock(l.mutex);
    if (!nodes || !count) return finish(l, "FT_GetDeviceInfoList", FT_INVALID_PARAMETER);
    if (!l.scenario) {
        *count = 0;
        return finish(l, "FT_GetDeviceInfoList", FT_OK);
    }
    for (std::size_t i = 0; i < l.list.size(); ++i) {
        const FtdiSpec& spec = l.scenario->ftdi[l.list[i]];
        FT_DEVICE_LIST_INFO_NODE& node = nodes[i];
        node.Flags = FT_FLAGS_HISPEED | (is_open(l, l.list[i]) ? static_cast<ULONG>(FT_FLAGS_OPENED) : 0u);
        node.Type = spec.identity.type;
        // Vendor ID in the upper 16 bits, product ID in the lower: 0x0403 and 0x6014 give
        // 0x04036014.
        node.ID = (static_cast<ULONG>(spec.identity.vid) << 16) | spec.identity.pid;
        // Bus number above the low byte, device number in it: bus 1, device 5 gives 0x105.
        node.LocId = static_cast<DWORD>((spec.busnum << 8) | spec.devnum);
        copy_text(node.SerialNumber, sizeof node.SerialNumber, spec.identity.serial);
        copy_text(node.Description, sizeof node.Description, spec.identity.description);
        node.ftHandle = nullptr;
        for (const auto& [h, dev] : l.open)
            if (dev->scenario_index == l.list[i]) node.ftHandle = h;
    }
    *count = static_cast<DWORD>(l.list.size());
    return finish(l, "FT_GetDeviceInfoList", FT_OK);
}

QV_D2XX_EXPORT FT_STATUS FT_Open(int index, FT_HANDLE* handle) {
    Library& l = lib();
    std::lock_guard lock(l.mutex);
    refresh_run(l);
    if (!handle) return finish(l, "FT_Open", FT_INVALID_PARAMETER);
    *handle = nullptr;
    // The index counts the devices present now, not those in the saved list, so an unplug since
    // the last listing shifts the later ones down.
    const std::vector<std::size_t> present = present_devices(l);
    if (index < 0 || static_cast<std::size_t>(index) >= present.size()) return finish(l, "FT_Open", FT_DEVICE_NOT_FOUND);
    const std::size_t si = present[static_cast<std::size_t>(index)];
    // A device has at most one open handle; the caller's handle has already been nulled for this
    // and the later failures.
    if (is_open(l, si)) return finish(l, "FT_Open", FT_DEVICE_NOT_OPENED);
    auto dev = std::make_shared<OpenDevice>();
    dev->scenario_index = si;
    // A copy, so the open device keeps its fault settings when another scenario is loaded.
    dev->spec = l.scenario->ftdi[si];
    if (auto f = forced(*dev, "FT_Open")) return finish(l, "FT_Open", *f);
    if (dev->spec.faults.open_denied_errno) {
        // As D2XX fails when its USB open of the device node is refused: a bare status, and the
        // open's errno left behind (set after the log line, whose write may change it).
        const FT_STATUS status = finish(l, "FT_Open", FT_DEVICE_NOT_OPENED);
        errno = *dev->spec.faults.open_denied_errno;
        return status;
    }
    // The scenario can make a device open under another identity than the one it was listed with;
    // FT_GetDeviceInfo answers from this one.
    dev->identity = dev->spec.faults.opens_as.value_or(dev->spec.identity);
    if (const ChainSpec* chain = find_chain(*l.scenario, dev->spec.chain))
        dev->chain = std::make_unique<SimChain>(*chain, &l.log);
    MpsseFaults mf;
    mf.corrupt_bit_reads = dev->spec.faults.corrupt_bit_reads;
    mf.max_tck_hz = dev->spec.faults.max_tck_hz;
    mf.bad_command_reply = dev->spec.faults.sync_reply;
    dev->engine = std::make_unique<MpsseEngine>(dev->chain.get(), mf);
    *handle = dev.get();
    // The map's reference keeps the address behind the handle valid until FT_Close.
    l.open[dev.get()] = dev;
    return finish(l, "FT_Open", FT_OK);
}

QV_D2XX_EXPORT FT_STATUS FT_Close(FT_HANDLE handle) {
    Library& l = lib();
    std::lock_guard lock(l.mutex);
    // Looks the handle up directly instead of through begin_call, so an unplugged device can still
    // be closed.
    auto it = l.open.find(handle);
    if (it == l.open.end()) return finish(l, "FT_Close", FT_INVALID_HANDLE);
    l.open.erase(it);
    return finish(l, "FT_Close", FT_OK);
}

QV_D2XX_EXPORT FT_STATUS FT_GetDeviceInfo(FT_HANDLE handle, FT_DEVICE* type, DWORD* id, char* serial,
                                          char* description, void* /*reserved*/) {
    Call c = begin_call(handle, "FT_GetDeviceInfo");
    if (c.early) return finish(lib(), "FT_GetDeviceInfo", *c.early);
    const DeviceIdentity& ident = c.dev->identity;
    if (type) *type = ident.type;
    if (id) *id = (static_cast<DWORD>(ident.vid) << 16) | ident.pid;
    // The caller's buffers must hold 16 and 64 bytes, since copy_text fills the full size.
    if (serial) copy_text(serial, 16, ident.serial);
    if (description) copy_text(description, 64, ident.description);
    return finish(lib(), "FT_GetDeviceInfo", FT_OK);
}

QV_D2XX_EXPORT FT_STATUS FT_ResetDevice(FT_HANDLE handle) {
    Call c = begin_call(handle, "FT_ResetDevice");
    if (c.early) return finish(lib(), "FT_ResetDevice", *c.early);
    // Leaves MPSSE mode, so later writes are accepted but not run until FT_SetBitMode selects it
    // again.
    c.dev->mpsse = false;
    c.dev->engine->reset();
    return finish(lib(), "FT_ResetDevice", FT_OK);
}

QV_D2XX_EXPORT FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, ULONG in_size, ULONG out_size) {
    Call c = begin_call(handle, "FT_SetUSBParameters");
    if (c.early) return finish(lib(), "FT_SetUSBParameters", *c.early);
    // Multiples of 64 from 64 to 65536: 4096 passes, 100 does not. The sizes are checked but not
    // stored.
    auto valid = [](ULONG s) { return s >= 64 && s <= 65536 && s % 64 == 0; };
    if (!valid(in_size) || !valid(out_size)) return finish(lib(), "FT_SetUSBParameters", FT_INVALID_PARAMETER);
    return finish(lib(), "FT_SetUSBParameters", FT_OK);
}

QV_D2XX_EXPORT FT_STATUS FT_SetChars(FT_HANDLE handle, UCHAR, UCHAR, UCHAR, UCHAR) {
    Call c = begin_call(handle, "FT_SetChars");
    return finish(lib(), "FT_SetChars", c.early.value_or(FT_OK));
}

QV_D2XX_EXPORT FT_STATUS FT_SetTimeouts(FT_HANDLE handle, ULONG read_ms, ULONG write_ms) {
    Call c = begin_call(handle, "FT_SetTimeouts");
    if (c.early) return finish(lib(), "FT_SetTimeouts", *c.early);
    // Zero is stored as given; FT_Read and FT_Write treat it as 30000 ms.
    c.dev->read_timeout_ms = read_ms;
    c.dev->write_timeout_ms = write_ms;
    return finish(lib(), "FT_SetTimeouts", FT_OK);
}

QV_D2XX_EXPORT FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, UCHAR ms) {
    Call c = begin_call(handle, "FT_SetLatencyTimer");
    if (c.early) return finish(lib(), "FT_SetLatencyTimer", *c.early);
    return finish(lib(), "FT_SetLatencyTimer", ms < 1 ? FT_INVALID_PARAMETER : FT_OK);
}

QV_D2XX_EXPORT FT_STATUS FT_SetBitMode(FT_HANDLE handle, UCHAR /*mask*/, UCHAR mode) {
    Call c = begin_call(handle, "FT_SetBitMode");
    if (c.early) return finish(lib(), "FT_SetBitMode", *c.early);
    const bool was = c.dev->mpsse;
    c.dev->mpsse = mode == FT_BITMODE_MPSSE;
    // Only entering the mode resets the engine; selecting MPSSE while already in it keeps the
    // settings and queues.
    if (c.dev->mpsse && !was) c.dev->engine->reset();
    lib().log.note("d2xx", "bit mode " + std::to_string(mode));
    return finish(lib(), "FT_SetBitMode", FT_OK);
}

QV_D2XX_EXPORT FT_STATUS FT_Purge(FT_HANDLE handle, ULONG mask) {
    Call c = begin_call(handle, "FT_Purge");
    if (c.early) return finish(lib(), "FT_Purge", *c.early);
    // RX drops answers not yet read, TX drops command bytes the engine still holds unexecuted.
    if (mask & FT_PURGE_RX) c.dev->engine->rx().clear();
    if (mask & FT_PURGE_TX) c.dev->engine->discard_pending();
    return finish(lib(), "FT_Purge", FT_OK);
}

QV_D2XX_EXPORT FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, DWORD* rx_bytes) {
    Call c = begin_call(handle, "FT_GetQueueStatus");
    if (c.early) return finish(lib(), "FT_GetQueueStatus", *c.early);
    if (!rx_bytes) return finish(lib(), "FT_GetQueueStatus", FT_INVALID_PARAMETER);
    *rx_bytes = static_cast<DWORD>(c.dev->engine->rx().size());
    return finish(lib(), "FT_GetQueueStatus", FT_OK);
}

QV_D2XX_EXPORT FT_STATUS FT_Write(FT_HANDLE handle, void* buffer, DWORD size, DWORD* written) {
    Call c = begin_call(handle, "FT_Write");
    if (c.early) return finish(lib(), "FT_Write", *c.early);
    if (!written || (!buffer && size)) return finish(lib(), "FT_Write", FT_INVALID_PARAMETER);
    OpenDevice& dev = *c.dev;
    const double scale = lib().time_scale;
    ++dev.writes;
    DWORD accepted = size;
    // Simulates a short write: with a limit of 512, a 1000-byte write runs 512 bytes, sleeps
    // through the write time-out and returns FT_OK with 512 written.
    if (dev.spec.faults.write_accepts_max && size > *dev.spec.faults.write_accepts_max)
        accepted = static_cast<DWORD>(*dev.spec.faults.write_accepts_max);
    const std::uint64_t clocks_before = dev.engine->clocks();
    if (dev.mpsse) dev.engine->write(static_cast<const std::uint8_t*>(buffer), accepted);
    // Equality makes this happen once per open handle, behind any answers this write produced.
    if (dev.writes == dev.spec.faults.stray_after_writes)
        dev.engine->rx().insert(dev.engine->rx().end(), dev.spec.faults.stray_bytes.begin(),
                                dev.spec.faults.stray_bytes.end());
    if (lib().scenario && lib().scenario->pace_to_tck && dev.engine->tck_hz() > 0) {
        // Clocks over frequency, in microseconds: 6000 clocks at 6 MHz take 1000 us.
        const double us = static_cast<double>(dev.engine->clocks() - clocks_before) * 1e6 / dev.engine->tck_hz();
        // Starting from the later of the two times makes quick writes add up: 500 us written while
        // 1000 us are outstanding ends after 1500 us.
        const auto start = std::max(Clock::now(), dev.busy_until);
        dev.busy_until = start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double, std::micro>(us * scale));
    }
    *written = accepted;
    // Copied while the mutex is held; the sleep below runs without it so that other calls can
    // proceed.
    const ULONG timeout = dev.write_timeout_ms;
    c.lock.unlock();
    if (accepted < size) sleep_scaled(timeout == 0 ? 30000.0 : timeout, scale);
    return finish(lib(), "FT_Write", FT_OK);
}

QV_D2XX_EXPORT FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, DWORD size, DWORD* read) {
    Call c = begin_call(handle, "FT_Read");
    if (c.early) return finish(lib(), "FT_Read", *c.early);
    if (!read || (!buffer && size)) return finish(lib(), "FT_Read", FT_INVALID_PARAMETER);
    std::shared_ptr<OpenDevice> dev = c.dev;
    const double scale = lib().time_scale;
    if (dev->busy_until > Clock::now()) {
        // Copied before unlocking, because a write from another thread may move it during the
        // sleep.
        const auto until = dev->busy_until;
        c.lock.unlock();
        std::this_thread::sleep_until(until);
        c.lock.lock();
    }
    if (dev->engine->rx().size() < size) {
        // Everything the chip will answer is already queued: wait out the time-out, then hand
        // back the short count the way the driver does.
        const ULONG timeout = dev->read_timeout_ms;
        c.lock.unlock();
        sleep_scaled(timeout == 0 ? 30000.0 : timeout, scale);
        c.lock.lock();
    }
    // FT_Close may have run during either wait. `dev` still holds the object, so its address
    // cannot have been reused and a match means the same open device.
    if (!find(lib(), handle)) return finish(lib(), "FT_Read", FT_INVALID_HANDLE);
    auto& rx = dev->engine->rx();
    const std::size_t n = std::min<std::size_t>(size, rx.size());
    auto* out = static_cast<std::uint8_t*>(buffer);
    ++dev->reads;
    // Strictly greater: with corrupt_reads_after at 2, reads 1 and 2 stay intact and corruption
    // starts with the third.
    const bool corrupt = dev->spec.faults.corrupt_read_xor != 0 && dev->reads > dev->spec.faults.corrupt_reads_after;
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(rx.front() ^ (corrupt ? dev->spec.faults.corrupt_read_xor : 0));
        rx.pop_front();
    }
    *read = static_cast<DWORD>(n);
    // The read that reaches the limit still delivers its data and FT_OK; the next call through
    // begin_call gets FT_IO_ERROR.
    if (dev->spec.faults.unplug_after_reads && dev->reads >= *dev->spec.faults.unplug_after_reads) {
        lib().unplugged.insert(dev->scenario_index);
        lib().log.note("d2xx", "device unplugged");
        remove_from_sysfs(dev->spec.busid);
    }
    return finish(lib(), "FT_Read", FT_OK);
}
