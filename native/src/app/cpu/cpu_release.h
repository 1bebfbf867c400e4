#pragma once
// The release switch of the CPU Boundary I/O hardware operations (ID read, BSDL selection and
// pairing, topology check, snapshot, CPU waveform worker). Off in this release: every gate that
// would start one of them reads it, and nothing else changes with it.

namespace qv::app {

inline constexpr bool cpu_boundary_io_release_enabled = false;

}  // namespace qv::app
