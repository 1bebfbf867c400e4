#pragma once
// Listing the JTAG cables: the D2XX device list first, then USB enumeration, classified and
// de-duplicated into AdapterDescriptors; and the one-shot presence check of a connected cable.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "backends/adapter_descriptor.h"
#include "backends/ftdi_mpsse/d2xx_entry.h"
#include "backends/ftdi_mpsse/ftdi_driver.h"
#include "platform/channel.h"
#include "platform/usb_devices.h"

namespace qv::backends {

// The list built from what the two sources gave (nullopt: the source could not be read).
std::vector<AdapterDescriptor> build_adapter_list(const std::optional<std::vector<ftdi_mpsse::D2xxDeviceEntry>>& d2xx,
                                                  const std::vector<platform::UsbDeviceRecord>& usb);

// Reads both sources now. Never fails; a source that cannot be read contributes nothing.
std::vector<AdapterDescriptor> enumerate_adapters();

// The driver error is worth a notice only when an FTDI-chip cable we would drive is attached.
bool ftdi_cable_needs_driver(const std::vector<platform::UsbDeviceRecord>& usb);

// Keeps an index inside the list; no selection becomes 0 when the list is not empty.
std::optional<std::size_t> adjust_adapter_selection(std::optional<std::size_t> selected, std::size_t length);

enum class AdapterPresence : std::uint8_t { Absent = 0, Present = 1, PresentById = 2 };

AdapterPresence adapter_presence(const AdapterDescriptor& watched,
                                 const Result<std::vector<platform::UsbDeviceRecord>, std::string>& usb);

// Worker body: one check, one value sent (dropped when nobody listens).
void adapter_presence_job(AdapterDescriptor watched, platform::Sender<AdapterPresence> sender);

}  // namespace qv::backends