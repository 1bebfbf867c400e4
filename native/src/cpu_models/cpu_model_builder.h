#pragma once
// The strict CPU BSDL reader: a whole BSDL text becomes a CpuProfile, or is refused at the
// first broken rule with exactly one CpuBsdlError and nothing of it kept. It reads no file,
// touches no hardware and keeps no state between calls but its compiled patterns.

#include <cstddef>
#include <string_view>

#include "base/result.h"
#include "cpu_models/cpu_bsdl_error.h"
#include "cpu_models/cpu_profile.h"

namespace qv::cpu_models {

// 16 MiB: bounds the time and memory of one build (at most three copies of the text at once).
inline constexpr std::size_t kMaxCpuBsdlBytes = 16'777'216;

// `text` is the whole file, already checked as UTF-8 by the import (bytes that are not UTF-8
// are never taken for structure). The profile's source_file_name is left empty.
Result<CpuProfile, CpuBsdlError> build_cpu_model_from_bsdl(std::string_view text);

}  // namespace qv::cpu_models
