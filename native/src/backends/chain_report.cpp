/*
 * Parses and prints IDCODE texts, turns a chain scan report into JSON, and decides whether the
 * device on the chain is the one described by the selected model. The identity check runs from the
 * report's capture target through the model's patterns or single IDCODE down to one masked
 * comparison of 32-bit values. A mismatch is a successful result with `matches` false, while an
 * error means that no comparison could be made. The presentation and setup-progress functions
 * build on that distinction. Nothing here keeps state between calls.
 */
#include "backends/chain_report.h"

#include "base/ascii_text.h"
#include "base/ascii_trim.h"
#include "base/integer_text.h"

#include <nlohmann/json.hpp>

namespace qv::backends {
namespace {


// The digit limits apply to what is left after trimming and removing the prefix. `max_digits` must
// stay at 8 or below, because a ninth digit would shift the top four bits out of the 32-bit value.
std::optional<std::uint32_t> parse_hex_digits(std::string_view text, std::size_t min_digits, std::size_t max_digits) {
    text = base::trim_ascii_whitespace(text);
    if (text.starts_with("0x")) {
        text.remove_prefix(2);
    } else if (text.starts_with("0X")) {
        text.remove_prefix(2);
    }
    // Both callers ask for at least one digit, so an empty text or a bare "0x" ends here.
    if (text.size() < min_digits || text.size() > max_digits) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = base::hex_digit_value(c);
        if (digit < 0) return std::nullopt;
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then (1 << 4) | 15 = 31.
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

}  // namespace

nlohmann::json ChainDevice::serialize(const std::vector<ChainDevice>& devices) {
    nlohmann::json out = nlohmann::json::array();
    for (const ChainDevice& device : devices) {
        nlohmann::json entry = nlohmann::json::object();
        entry["idcode"] = device.idcode;
        entry["is_hps"] = device.is_hps;
        entry["name"] = device.name;
        entry["position"] = device.position;
        out.push_back(std::move(entry));
    }
    return out;
}

nlohmann::json ChainScanReport::serialize() const {
    nlohmann::json out = nlohmann::json::object();
    out["cable"] = cable ? nlohmann::json(*cable) : nlohmann::json(nullptr);
    out["capture_target"] = capture_target ? nlohmann::json(*capture_target) : nlohmann::json(nullptr);
    out["devices"] = ChainDevice::serialize(devices);
    out["raw_output"] = raw_output;
    return out;
}

std::optional<std::size_t> first_non_hps(const std::vector<ChainDevice>& devices) {
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!devices[i].is_hps) return i;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> parse_full_idcode_hex(std::string_view text) { return parse_hex_digits(text, 8, 8); }

// Accepts texts that the full parser refuses: "2D120DD" has seven digits and reads as 0x02D120DD
// here.
std::optional<std::uint32_t> parse_short_idcode_hex(std::string_view text) { return parse_hex_digits(text, 1, 8); }

// Values keep the order of the devices, so index i refers to the same device in both lists. A
// report without devices gives an empty vector, not nullopt.
std::optional<std::vector<std::uint32_t>> next_hex_idcode(const ChainScanReport& report) {
    std::vector<std::uint32_t> values;
    values.reserve(report.devices.size());
    for (const ChainDevice& device : report.devices) {
        const auto value = parse_short_idcode_hex(device.idcode);
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

std::string format_idcode(std::uint32_t value) { return base::upper_hex8(value); }

std::string format_idcode_0x(std::uint32_t value) { return "0x" + format_idcode(value); }

Result<IdcodeComparison, std::string> compare_idcode_under_mask(std::string_view bsdl_value,
                                                               const std::optional<std::string>& bsdl_mask,
                                                               std::string_view physical) {
    const auto expected = parse_full_idcode_hex(bsdl_value);
    if (!expected) return err("Invalid BSDL IDCODE value: " + std::string(bsdl_value));
    // Without a mask all 32 bits have to agree.
    std::uint32_t mask = 0xFFFFFFFFu;
    if (bsdl_mask) {
        const auto parsed = parse_full_idcode_hex(*bsdl_mask);
        if (!parsed) return err("Invalid BSDL IDCODE mask: " + *bsdl_mask);
        // A zero mask would clear every difference below and make any device match.
        if (*parsed == 0) return err(std::string("BSDL IDCODE mask does not contain any fixed bits."));
        mask = *parsed;
    }
    const auto actual = parse_full_idcode_hex(physical);
    if (!actual) return err("Invalid physical IDCODE: " + std::string(physical));
    // XOR leaves a 1 where the two values differ, and the mask drops the bits that may vary.
    // Expected 0x02D120DD and actual 0x12D120DD differ in 0x10000000, so mask 0x0FFFFFFF gives 0
    // and a match, while 0xFFFFFFFF gives a mismatch.
    return IdcodeComparison{format_idcode_0x(*expected), format_idcode_0x(mask), format_idcode_0x(*actual),
                            ((*expected ^ *actual) & mask) == 0};
}

namespace {

bool has_idcode(const DeviceIdentity& device) { return device.idcode || !device.idcode_patterns.empty(); }

std::string no_idcode_text(const DeviceIdentity& device) {
    return "BSDL " + device.name + " does not define a usable IDCODE_REGISTER; hardware scan is blocked.";
}

}  // namespace

Result<IdcodeComparison, std::string> check_capture_target_in_chain(const DeviceIdentity& device,
                                                                   const ChainScanReport& report) {
    if (!has_idcode(device)) return err(no_idcode_text(device));
    // The index is tested against the list because a report can be filled in with an index and
    // devices that disagree. With no devices, even index 0 is refused.
    if (!report.capture_target || *report.capture_target >= report.devices.size()) {
        return err(std::string("The physical JTAG chain has no capture target IDCODE."));
    }
    return compare_identity_with_idcode(device, report.devices[*report.capture_target].idcode);
}

Result<IdcodeComparison, std::string> compare_identity_with_idcode(const DeviceIdentity& device, std::string_view physical) {
    if (!has_idcode(device)) return err(no_idcode_text(device));
    // Patterns take precedence: when there are any, the single `idcode` and its mask are not
    // consulted.
    if (!device.idcode_patterns.empty()) {
        std::optional<IdcodeComparison> first;
        for (const IdcodePatternRef& pattern : device.idcode_patterns) {
            auto comparison = compare_idcode_under_mask(pattern.value, pattern.mask, physical);
            // An unreadable pattern or physical value ends the search at once, before later
            // patterns are tried.
            if (!comparison) return comparison;
            if (comparison->matches) return comparison;
            if (!first) first = std::move(comparison.value());
        }
        // The list is not empty and no pass returned, so `first` was set on the first pass.
        return *first;
    }
    // `has_idcode` passed and there are no patterns, so `idcode` holds a value.
    return compare_idcode_under_mask(*device.idcode, device.idcode_mask, physical);
}

IdcodeCheckPresentation present_idcode_check(const Result<IdcodeComparison, std::string>& result) {
    IdcodeCheckPresentation out;
    if (!result) {
        out.status_template = "BSDL/device ID check failed; Start Scan blocked";
        out.jtag_detail = result.error();
        out.log_level = activity::LogLevel::Error;
        out.log_message = result.error();
        return out;
    }
    const IdcodeComparison& comparison = result.value();
    if (comparison.matches) {
        out.matches = true;
        // The placeholders stay in the template for translation, whereas the log message is filled
        // in here. `jtag_detail` is left unset, which clears an earlier failure's detail.
        out.status_template = "BSDL/device ID match: {actual} (mask {mask})";
        out.fill = {{"actual", comparison.actual}, {"mask", comparison.mask}};
        out.log_level = activity::LogLevel::Success;
        out.log_message = "BSDL/device ID match: " + comparison.actual + " (mask " + comparison.mask + ")";
        return out;
    }
    std::string detail = "BSDL/device ID mismatch: expected " + comparison.expected + " with mask " + comparison.mask +
                         ", hardware returned " + comparison.actual + ". Start Scan was blocked.";
    out.status_template = "BSDL/device ID mismatch; Start Scan blocked";
    out.jtag_detail = detail;
    out.log_level = activity::LogLevel::Error;
    // The move has to come after the copy into `jtag_detail`, since it may empty `detail`.
    out.log_message = std::move(detail);
    return out;
}

// The first unmet condition decides, so the order of the tests matters. A running scan is reported
// before the chain and identity are looked at, even when there is no report.
SetupProgress setup_progress(const SetupInputs& in) {
    if (!in.adapters_listed) return SetupProgress::NoAdapter;
    if (!in.adapter_connected) return SetupProgress::NotConnected;
    if (in.scan_running) return SetupProgress::Scanning;
    if (in.chain_report == nullptr || in.chain_report->devices.empty()) return SetupProgress::ChainNotRead;
    // Having no selected device counts as a mismatch, which puts the guide on step 1.
    if (in.selected_device == nullptr) return SetupProgress::IdcodeMismatch;
    const auto comparison = check_capture_target_in_chain(*in.selected_device, *in.chain_report);
    if (!comparison || !comparison->matches) return SetupProgress::IdcodeMismatch;
    if (!in.any_pin_named && !in.pin_naming_skipped) return SetupProgress::PinsUnnamed;
    return SetupProgress::Ready;
}

int setup_guide_step(SetupProgress progress) {
    switch (progress) {
        case SetupProgress::NoAdapter:
        case SetupProgress::NotConnected:
        case SetupProgress::ChainNotRead: return 0;
        case SetupProgress::IdcodeMismatch: return 1;
        case SetupProgress::PinsUnnamed: return 2;
        case SetupProgress::Ready:
        case SetupProgress::Scanning: return 3;
    }
    // Reached only by a value outside the enumerators.
    return 0;
}

}  // namespace qv::backends
