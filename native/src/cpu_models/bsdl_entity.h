#pragma once
// The one entity of a CPU BSDL and its attribute statements, found in the masked text and read
// from the unmasked text at the same positions.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cpu_models/cpu_bsdl_error.h"

namespace qv::cpu_models {

// The entity's name as written, and its region: from the end of the header to the start of the
// closing statement.
struct BsdlEntity {
    std::string name;
    std::size_t region_begin = 0;
    std::size_t region_end = 0;
};

// Exactly one header and, after it, exactly one closing statement; else EntityNotUnique.
Result<BsdlEntity, CpuBsdlError> find_bsdl_entity(std::string_view masked);

// The trimmed value of the attribute's one statement "attribute NAME of ENTITY : entity is
// VALUE;" (a view into `unmasked`), nothing when no statement names it, or `faulty` when the
// statement is repeated, stands outside the entity, names another entity or is malformed.
Result<std::optional<std::string_view>, CpuBsdlError> find_bsdl_attribute(std::string_view unmasked,
                                                                         std::string_view masked,
                                                                         const BsdlEntity& entity,
                                                                         std::string_view attribute,
                                                                         CpuBsdlError faulty);

}  // namespace qv::cpu_models
