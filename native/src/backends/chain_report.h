#pragma once
// The result of one chain identification and the IDCODE texts and checks around it.

#include "activity/activity_log.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/result.h"

namespace qv::backends {

struct ChainDevice {
    std::string idcode;  // eight upper-case hex digits, no prefix
    std::string name;
    std::uint64_t position = 0;  // 1-based, as the reader numbers it
    bool is_hps = false;         // a hard-processor debug port: never the capture target

    bool operator==(const ChainDevice&) const = default;

    // [{idcode, is_hps, name, position}, ...]
    static nlohmann::json serialize(const std::vector<ChainDevice>& devices);
};

struct ChainScanReport {
    std::optional<std::size_t> capture_target;  // index of the first non-HPS device
    std::vector<ChainDevice> devices;
    std::string raw_output;
    std::optional<std::string> cable;

    bool operator==(const ChainScanReport&) const = default;

    // {cable, capture_target, devices, raw_output}; absent options become null.
    nlohmann::json serialize() const;
};

// Index of the first device that is not an HPS debug port.
std::optional<std::size_t> first_non_hps(const std::vector<ChainDevice>& devices);

// Exactly eight hex digits after trimming and one optional 0x/0X prefix.
std::optional<std::uint32_t> parse_full_idcode_hex(std::string_view text);

// One to eight hex digits after trimming and one optional 0x/0X prefix.
std::optional<std::uint32_t> parse_short_idcode_hex(std::string_view text);

// Every device IDCODE of a report read leniently; nothing when any one fails.
std::optional<std::vector<std::uint32_t>> next_hex_idcode(const ChainScanReport& report);

// "02D120DD".
std::string format_idcode(std::uint32_t value);
// "0x02D120DD".
std::string format_idcode_0x(std::uint32_t value);

// True for a value that can be an IDCODE at all: bit 0 set, not all zeros or all ones.
constexpr bool is_plausible_idcode(std::uint32_t value) {
    return (value & 1u) != 0 && value != 0u && value != 0xFFFFFFFFu;
}

struct IdcodeComparison {
    std::string expected;  // "0x" + eight upper-case hex digits
    std::string mask;
    std::string actual;
    bool matches = false;

    bool operator==(const IdcodeComparison&) const = default;
};

Result<IdcodeComparison, std::string> compare_idcode_under_mask(std::string_view bsdl_value,
                                                               const std::optional<std::string>& bsdl_mask,
                                                               std::string_view physical);

// What the identity check needs of a device model.
struct IdcodePatternRef {
    std::string value;
    std::string mask;
};

struct DeviceIdentity {
    std::string name;
    std::optional<std::string> idcode;
    std::optional<std::string> idcode_mask;
    std::vector<IdcodePatternRef> idcode_patterns;
};

Result<IdcodeComparison, std::string> check_capture_target_in_chain(const DeviceIdentity& device,
                                                                   const ChainScanReport& report);
// The same check against one IDCODE read from the chain: the first pattern that matches, else
// the first comparison; refused for a model without an IDCODE.
Result<IdcodeComparison, std::string> compare_identity_with_idcode(const DeviceIdentity& device, std::string_view physical);

// How the main window reports an identity check: status line, detail and log entry.
struct IdcodeCheckPresentation {
    bool matches = false;
    // The status text in English; translate it, then fill {actual} and {mask} from `fill`.
    std::string status_template;
    std::vector<std::pair<std::string, std::string>> fill;
    std::optional<std::string> jtag_detail;  // nullopt clears it
    activity::LogLevel log_level = activity::LogLevel::Info;
    std::string log_message;                 // English
};

IdcodeCheckPresentation present_idcode_check(const Result<IdcodeComparison, std::string>& result);

enum class SetupProgress : std::uint8_t {
    NoAdapter = 0,
    NotConnected = 1,
    ChainNotRead = 2,
    IdcodeMismatch = 3,
    PinsUnnamed = 4,
    Ready = 5,
    Scanning = 6,
};

struct SetupInputs {
    bool adapters_listed = false;
    bool adapter_connected = false;
    bool scan_running = false;
    const ChainScanReport* chain_report = nullptr;
    const DeviceIdentity* selected_device = nullptr;
    bool any_pin_named = false;
    bool pin_naming_skipped = false;
};

SetupProgress setup_progress(const SetupInputs& inputs);

// The setup guide's step (0 to 3) for a progress code.
int setup_guide_step(SetupProgress progress);

}  // namespace qv::backends