#pragma once
// The "arm_debug_port" member of a scenario device: the core's state, its RAM and the words a
// test reads back, and the debug port's fault knobs.

#include <string>

#include "core/field_reader.h"
#include "core/scenario.h"

namespace qv::sim {

void read_arm_debug_port(FieldReader& r, const json& obj, ArmDebugPortSpec& spec, const std::string& where);

}  // namespace qv::sim
