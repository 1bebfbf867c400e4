#pragma once
// The scenario file: which JTAG chains exist, which cables reach them (FTDI through the
// simulated D2XX library, USB-Blaster through the fake Quartus tools, Xilinx/Digilent through
// the fake Vivado), and the fault knobs of each. tools/sim/README.md documents the JSON form.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "core/pin_generator.h"
#include "core/sim_bsdl.h"

namespace qv::sim {

// A RAM or peripheral word of the debug port's memory map, optionally counting up with time.
struct MemoryWordSpec {
    std::uint32_t address = 0;
    std::uint32_t value = 0;
    std::uint64_t increment_every_us = 0;  // 0: constant
    TimeBase time_base = TimeBase::Microsecond;
};

struct MemoryRegionSpec {
    std::uint32_t base = 0;
    std::uint32_t size = 0;
};

enum class CoreRunState : std::uint8_t { Running, Halted, Sleeping, LockedUp };

// An ARM JTAG debug port with one MEM-AP onto a Cortex-M memory map.
struct ArmDebugPortSpec {
    std::uint32_t cpuid = 0x410FC241;   // Cortex-M4 r0p1
    std::uint32_t ap_idr = 0x24770011;  // AHB-AP of a Cortex-M4
    CoreRunState core_state = CoreRunState::Running;
    std::vector<MemoryRegionSpec> ram;
    std::vector<MemoryWordSpec> words;
    std::uint32_t wait_tck = 0;        // TCK clocks a memory access (DRW, BDn) keeps the AP busy
    std::uint32_t power_up_reads = 1;  // CTRL/STAT reads before the ACKs follow the requests
};

struct CellDrive {
    int cell = 0;
    PinGenerator generator;
};

struct TapSpec {
    std::string name;         // jtagconfig / get_device_names name
    std::string vivado_part;  // PART property in the fake Vivado
    std::string quartus_name;  // the name Quartus's JTAG package gives the device (get_device_names)
    std::optional<std::uint32_t> idcode;
    int ir_length = 0;
    int boundary_length = 0;                       // 0: no boundary register
    std::map<std::string, std::uint64_t> opcodes;  // bit 0 is shifted first
    std::vector<CellDrive> drives;                 // input/output cells fed by generators
    std::map<int, int> control_levels;             // control cell -> captured value
    int default_level = 0;
    std::optional<BsdlSummary> bsdl;
    std::optional<ArmDebugPortSpec> arm_debug_port;  // DPACC/APACC/ABORT select its registers
    bool control_design = false;  // a board-control design behind virtual JTAG instance 0
};

struct ChainSpec {
    std::string name;
    std::vector<TapSpec> taps;  // in TDI-to-TDO order
    std::optional<int> tdo_stuck;
    std::uint32_t nominal_tck_hz = 6000000;  // used by the fake tools to advance simulated time
};

struct StatusOverride {
    std::uint32_t status = 0;
    std::uint64_t from_call = 1;  // 1-based call count of that function on the device
    std::uint64_t calls = std::numeric_limits<std::uint64_t>::max();
};

struct DeviceIdentity {
    std::string description;
    std::string serial;
    std::uint32_t type = 6;  // FT2232H
    std::uint16_t vid = 0x0403;
    std::uint16_t pid = 0x6010;
};

struct FtdiFaults {
    std::map<std::string, StatusOverride> status;     // D2XX function name -> forced status
    std::optional<std::vector<std::uint8_t>> sync_reply;  // answer to AA in place of FA AA
    bool corrupt_bit_reads = false;  // bit-mode reads come back filled from the bottom
    std::optional<std::uint32_t> max_tck_hz;  // above it TDO reads as all ones
    std::uint64_t stray_after_writes = 0;     // after this many writes, stray bytes appear
    std::vector<std::uint8_t> stray_bytes;
    std::optional<std::uint64_t> unplug_after_reads;
    std::optional<std::uint64_t> write_accepts_max;  // longer writes stall and come back short
    std::optional<DeviceIdentity> opens_as;          // hot swap: FT_Open finds this device
    std::optional<int> open_denied_errno;            // FT_Open fails, leaving this errno (EACCES, EPERM)
    std::uint64_t corrupt_reads_after = 0;           // with corrupt_read_xor: flips bits of reads
    std::uint8_t corrupt_read_xor = 0;
};

struct FtdiSpec {
    DeviceIdentity identity;
    std::string chain;  // empty: nothing attached, TDO floats high
    FtdiFaults faults;
    std::string busid;
    int busnum = 1;
    int devnum = 2;
};

struct UsbSpec {
    std::string busid;
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::string serial;
    std::string product;
    std::string manufacturer;
    int busnum = 1;
    int devnum = 3;
};

// A debug probe that OpenOCD reaches through the remote_bitbang front end.
struct DebugProbeSpec {
    UsbSpec usb;
    std::string chain;
    std::string openocd_target;  // target configuration OpenOCD is started with
};

struct CableSpec {
    std::string name;   // Quartus hardware name or Vivado target name
    std::string chain;
    std::string serial;  // Vivado: the cable serial inside the target name
};

struct ToolKnobs {
    std::uint64_t start_delay_ms = 0;
    std::uint64_t shift_delay_us = 0;
    std::vector<std::string> chatter;  // extra stdout lines before the script runs
    std::string stderr_text;
    std::optional<std::uint64_t> fail_after_samples;  // DR shifts that succeed before failing
    std::string fail_message = "JTAG chain communication failed";
    std::optional<int> exit_code;  // forced exit status after a successful run
    bool never_ready = false;      // hangs before running anything
    std::uint64_t grandchild_hold_ms = 0;  // a child process keeps stdout/stderr open this long
    std::optional<std::uint64_t> stdout_total_bytes;  // jtagconfig: pad stdout to exactly this size
    std::uint64_t hang_ms = 0;  // jtagconfig: sleep this long before exiting
    bool devices_only_with_n = false;  // jtagconfig: list devices only with -n
    std::string open_error;   // quartus open_device / vivado open_hw_target fail with it
    std::string lock_error;   // quartus device_lock fails with it
    std::string connect_error;  // vivado connect_hw_server fails with it
};

struct Scenario {
    std::string name;
    std::filesystem::path base_dir;
    double time_scale = 1.0;  // multiplies D2XX time-outs and pacing
    bool pace_to_tck = false;  // D2XX reads wait for the physical transfer time
    std::map<std::string, ChainSpec> chains;
    std::vector<FtdiSpec> ftdi;
    std::uint32_t d2xx_list_status = 0;  // FT_CreateDeviceInfoList status
    std::vector<UsbSpec> usb;
    std::vector<DebugProbeSpec> debug_probes;
    std::vector<CableSpec> quartus_cables;
    ToolKnobs quartus;
    ToolKnobs jtagconfig;
    std::vector<CableSpec> vivado_targets;
    ToolKnobs vivado;
};

Result<Scenario, std::string> parse_scenario(std::string_view json_text,
                                             const std::filesystem::path& base_dir);
Result<Scenario, std::string> load_scenario_file(const std::filesystem::path& path);

// Looks a chain up by name; null when the scenario has none of that name.
const ChainSpec* find_chain(const Scenario& scenario, const std::string& name);

// Boundary cells of a BSDL port (or package pin) that carry its level: input, output, bidir,
// clock and observe-only cells, in cell order. Empty when the device has no such port.
std::vector<int> level_cells_of_port(const BsdlSummary& bsdl, const std::string& port_or_pin);

}  // namespace qv::sim
