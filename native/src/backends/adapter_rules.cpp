/*
 * Turns USB and FTDI identity data into discovery decisions: a cable's kind and name, whether its
 * channel may run MPSSE, and its bus number. No function keeps state between calls. Classification
 * depends on the order of the adapter kind records, and the channel check words its refusal with
 * the type name table.
 */
#include "backends/adapter_rules.h"

#include <array>
#include <cstdio>
#include <vector>

#include "backends/adapter_kinds.h"
#include "base/ascii_trim.h"
#include "base/decimal.h"
#include "base/fnv1a.h"
#include "base/ascii_text.h"

namespace qv::backends {
namespace {

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

// The index is the FTDI type code, so the order must stay: 6 gives FT2232H and 24 gives FT4232HA.
// The "Unknown" in slot 3 keeps the later entries aligned.
constexpr std::array<std::string_view, 25> kTypeNames = {
    "FTBM",        "FTAM",        "FT100AX",   "Unknown",     "FT2232C",  "FT232R",    "FT2232H",
    "FT4232H",     "FT232H",      "FT_X_SERIES", "FT4222H_0", "FT4222H_1_2", "FT4222H_3", "FT4222_PROG",
    "FT900",       "FT930",       "FTUMFTPD3A", "FT2233HP",  "FT4233HP",  "FT2232HP",  "FT4232HP",
    "FT233HP",     "FT232HP",     "FT2232HA",  "FT4232HA",
};

}  // namespace

AdapterKind classify_adapter(std::uint16_t vid, std::uint16_t pid, std::string_view name) {
    const std::string low = base::ascii_lower(name);
    const auto claims = [&](const AdapterClaim& claim) {
        for (const std::uint16_t vendor : claim.vendor_ids) {
            if (vendor == vid) return true;
        }
        // A vendor match has already returned, so this limit narrows the keywords only: a fitting
        // name on another vid/pid claims nothing.
        if (claim.keywords_only_on && (claim.keywords_only_on->vid != vid || claim.keywords_only_on->pid != pid)) return false;
        // Only the name was lowercased, so a keyword must be lower case to match.
        for (const std::string_view keyword : claim.name_keywords) {
            if (contains(low, keyword)) return true;
        }
        return false;
    };
    const std::span<const AdapterKindRecord> records = adapter_kind_records();
    // The first match wins, so a record with a broad claim hides those after it.
    for (const AdapterKindRecord& record : records) {
        if (claims(record.claim)) return record.kind;
    }
    // The last record is also the fallback, whatever its claim, so the list must not be empty.
    return records.back().kind;
}

std::string_view ftdi_device_type_name(std::uint32_t type) {
    return type < kTypeNames.size() ? kTypeNames[type] : std::string_view("Unknown");
}

Status<std::string> check_ft4232_channel(const ftdi_mpsse::D2xxDeviceEntry& entry) {
    switch (entry.type) {
        case ftdi_mpsse::ftdi_type::kFt2232h:
        case ftdi_mpsse::ftdi_type::kFt232h:
            return ok_unit();
        case ftdi_mpsse::ftdi_type::kFt4232h:
        case ftdi_mpsse::ftdi_type::kFt4232ha: {
            const std::string_view serial = base::trim_ascii_whitespace(entry.serial_number);
            const std::string_view description = base::trim_ascii_whitespace(entry.description);
            if (!serial.empty() && !description.empty()) {
                // The last character names the channel and both texts must agree: A with A passes,
                // while A with B and C with C are refused.
                const char channel = serial.back();
                if ((channel == 'A' || channel == 'B') && description.back() == channel) return ok_unit();
            }
            return err(std::string("FT4232 MPSSE needs a uniquely identified A/B channel; no configuration issued"));
        }
        default:
            return err("FTDI model " + std::string(ftdi_device_type_name(entry.type)) +
                       " has no supported high-speed MPSSE profile; serial-only/unknown devices are not JTAG or "
                       "I2C adapters");
    }
}

std::string fallback_adapter_name(std::uint16_t vid, std::uint16_t pid) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "USB %04X:%04X", vid, pid);
    return buffer;
}

std::string usb_vendor_adapter_name(std::uint16_t vid, std::uint16_t pid) {
    switch (vid) {
        case kXilinxVendorId: return "AMD/Xilinx Platform Cable";
        case kAlteraVendorId: return "Altera/Intel USB-Blaster";
        case kDigilentVendorId: return "Digilent JTAG Adapter";
        default: return fallback_adapter_name(vid, pid);
    }
}

std::uint16_t bus_number_from_id(std::string_view text) {
    if (const auto value = base::decimal_value(text, 0xFFFF)) return static_cast<std::uint16_t>(*value);
    const std::uint32_t hash = base::fnv1a_32(text);
    // The XOR lets both halves count: 0x12345678 gives 0x1234 ^ 0x5678 = 0x444C. Equal halves give
    // 0, which the next line turns into 1.
    const auto folded = static_cast<std::uint16_t>((hash ^ (hash >> 16)) & 0xFFFFu);
    return folded == 0 ? 1 : folded;
}

}  // namespace qv::backends
