#pragma once
// How the port list names a port beside its device path, and which port stays selected after
// the list is read again.

#include <optional>
#include <string>
#include <vector>

#include "platform/serial_port_list.h"

namespace qv::terminal {

// USB: product and manufacturer ("FT232R USB UART · FTDI"), or "USB 0403:6001" without strings;
// Bluetooth: "Bluetooth"; anything else: empty.
std::string port_description(const platform::SerialPortInfo& port);

// The index of the previously selected name in the new list, else the first port, else none.
std::optional<std::size_t> restore_port_selection(const std::optional<std::string>& previous,
                                                  const std::vector<std::string>& names);

}  // namespace qv::terminal
