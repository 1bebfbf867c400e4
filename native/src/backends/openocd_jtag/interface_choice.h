#pragma once
// The interface file of each FTDI board OpenOCD drives: an FTDI chip says nothing of how its board
// wires JTAG, so the user picks the board's file from OpenOCD's interface/ftdi folder once and
// the choice is remembered per board across runs.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "backends/adapter_descriptor.h"
#include "backends/openocd_tcl/openocd_scripts.h"
#include "base/result.h"

namespace qv::backends::openocd_jtag {

// Board key -> interface file ("interface/ftdi/digilent-hs1.cfg").
using InterfaceChoices = std::map<std::string, std::string>;

// An FTDI board listed for OpenOCD without a file of its own: the user chooses it.
bool interface_file_chosen_by_user(const AdapterDescriptor& adapter);
// "0403:6010:FT8ZQ1B": how a board is remembered (its USB ids and serial number).
std::string board_key(const AdapterDescriptor& adapter);

// The files OpenOCD offers for FTDI boards, as "interface/ftdi/NAME.cfg" in name order; none
// when OpenOCD's scripts are not installed.
std::vector<std::string> ftdi_interface_files(const std::filesystem::path& scripts = openocd_tcl::kOpenOcdScripts);

// Gives each board the file remembered for it.
void apply_interface_choices(std::vector<AdapterDescriptor>& adapters, const InterfaceChoices& choices);

// The file's text and back: {"boards": {"0403:6010:FT8ZQ1B": "interface/ftdi/..."}}. Text that
// is not such a document gives no choices; entries that are not interface/ftdi files are dropped.
InterfaceChoices parse_interface_choices(std::string_view text);
std::string interface_choices_text(const InterfaceChoices& choices);

// Where the choices are kept (the per-user state folder), and reading and writing that file.
Result<std::filesystem::path, std::string> interface_choices_path();
InterfaceChoices load_interface_choices(const std::filesystem::path& path);
Status<std::string> store_interface_choices(const std::filesystem::path& path, const InterfaceChoices& choices);

}  // namespace qv::backends::openocd_jtag
