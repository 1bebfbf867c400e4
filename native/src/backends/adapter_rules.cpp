#include "backends/adapter_rules.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

namespace qv::backends {
namespace {

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Decodes one UTF-8 scalar at `pos`; an invalid byte counts as one scalar of its own.
std::uint32_t decode_utf8(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        if (pos + i >= text.size() || (byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

bool is_unicode_whitespace(std::uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

constexpr std::array<std::string_view, 25> kTypeNames = {
    "FTBM",        "FTAM",        "FT100AX",   "Unknown",     "FT2232C",  "FT232R",    "FT2232H",
    "FT4232H",     "FT232H",      "FT_X_SERIES", "FT4222H_0", "FT4222H_1_2", "FT4222H_3", "FT4222_PROG",
    "FT900",       "FT930",       "FTUMFTPD3A", "FT2233HP",  "FT4233HP",  "FT2232HP",  "FT4232HP",
    "FT233HP",     "FT232HP",     "FT2232HA",  "FT4232HA",
};

}  // namespace

AdapterKind classify_adapter(std::uint16_t vid, std::uint16_t pid, std::string_view name) {
    const std::string low = lower_ascii(name);
    if (vid == kAlteraVendorId) return AdapterKind::UsbBlaster;
    if (contains(low, "usb-blaster") || contains(low, "usb blaster")) return AdapterKind::UsbBlaster;
    if (vid == kXilinxVendorId || vid == kDigilentVendorId) return AdapterKind::XilinxVivado;
    for (std::string_view keyword : {"digilent", "jtag-hs", "jtag-smt", "platform cable", "xilinx usb", "amd jtag"}) {
        if (contains(low, keyword)) return AdapterKind::XilinxVivado;
    }
    if (vid == kFtdiVendorId && pid == kFt2232hProductId && (contains(low, "lattice") || contains(low, "hw-usbn"))) {
        return AdapterKind::Lattice;
    }
    return AdapterKind::FtdiMpsse;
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
            const std::string_view serial = trim_ascii_whitespace(entry.serial_number);
            const std::string_view description = trim_ascii_whitespace(entry.description);
            if (!serial.empty() && !description.empty()) {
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

std::string_view trim_ascii_whitespace(std::string_view text) {
    while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::string> trim_to_option(std::string_view text) {
    const std::string_view trimmed = trim_ascii_whitespace(text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::uint16_t bus_number_from_id(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (!digits.empty()) {
        bool all_digits = true;
        for (char c : digits) all_digits = all_digits && c >= '0' && c <= '9';
        std::uint16_t value = 0;
        if (all_digits) {
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (ec == std::errc() && end == digits.data() + digits.size()) return value;
        }
    }
    std::uint32_t hash = 0x811C9DC5u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x01000193u;
    }
    const auto folded = static_cast<std::uint16_t>((hash ^ (hash >> 16)) & 0xFFFFu);
    return folded == 0 ? 1 : folded;
}

std::string collapse_whitespace(std::string_view text) {
    std::string joined;
    std::size_t scalars = 0;
    std::size_t clip_at = std::string::npos;  // byte length after 96 scalars
    bool pending_blank = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const std::uint32_t cp = decode_utf8(text, pos);
        if (is_unicode_whitespace(cp)) {
            pending_blank = !joined.empty();
            continue;
        }
        if (pending_blank) {
            joined.push_back(' ');
            if (++scalars == 96) clip_at = joined.size();
            pending_blank = false;
        }
        joined.append(text.substr(start, pos - start));
        if (++scalars == 96) clip_at = joined.size();
    }
    if (scalars > 96) return joined.substr(0, clip_at) + "...";
    return joined;
}

}  // namespace qv::backends