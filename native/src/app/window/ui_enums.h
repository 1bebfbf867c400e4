#pragma once
// Small one-byte enumerations of the main window's state.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::app {

// The page of the central area.
enum class CentralTab : std::uint8_t { Device = 0, Cpu = 1, Waveform = 2, Chip = 3, Terminal = 4, Mcu = 5, CpuDebug = 6, Agent = 7 };

// The section shown by the Details drawer.
enum class DetailsSection : std::uint8_t { Capture = 0, Connection = 1, Pin = 2, Agent = 3 };

inline constexpr DetailsSection ALL_DETAILS_SECTIONS[] = {DetailsSection::Capture, DetailsSection::Connection,
                                                          DetailsSection::Pin, DetailsSection::Agent};

// The English name of a section as its strip button carries it.
std::string_view details_section_name(DetailsSection section);

}  // namespace qv::app