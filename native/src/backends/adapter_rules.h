#pragma once
// Pure rules of adapter discovery: naming, classification, the FT4232 channel check and bus
// numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "backends/adapter_descriptor.h"
#include "backends/ftdi_mpsse/d2xx_entry.h"

namespace qv::backends {

inline constexpr std::uint16_t kFtdiVendorId = 0x0403;
inline constexpr std::uint16_t kFt2232hProductId = 0x6010;
inline constexpr std::uint16_t kAlteraVendorId = 0x09FB;
inline constexpr std::uint16_t kXilinxVendorId = 0x03FD;
inline constexpr std::uint16_t kDigilentVendorId = 0x1443;

AdapterKind classify_adapter(std::uint16_t vid, std::uint16_t pid, std::string_view name);

// Accepts FT2232H and FT232H, and FT4232H/FT4232HA only on a channel A or B that both the
// serial number and the description name; otherwise the refusal text.
Status<std::string> check_ft4232_channel(const ftdi_mpsse::D2xxDeviceEntry& entry);

// "FT2232H" for 6 and so on; "Unknown" past the table.
std::string_view ftdi_device_type_name(std::uint32_t type);

// "USB 0403:6014".
std::string fallback_adapter_name(std::uint16_t vid, std::uint16_t pid);

// The fixed name of a vendor seen through USB enumeration, or the fallback name.
std::string usb_vendor_adapter_name(std::uint16_t vid, std::uint16_t pid);

// A decimal bus id as given, or a folded FNV-1a hash of the text (never 0).
std::uint16_t bus_number_from_id(std::string_view text);

}  // namespace qv::backends