/*
 * Clears the memory a profile leaves behind when it is replaced, moved from or destroyed. Copy
 * assignment goes through move assignment, and the moves and the destructor rely on wipe(), which
 * leaves an empty profile. The move constructor, move assignment and wipe() each spell out the
 * members, so a new member must be added to all three.
 */
#include "cpu_models/cpu_profile.h"

#include <utility>

#include "platform/zero_fill.h"

namespace qv::cpu_models {

CpuProfile& CpuProfile::operator=(const CpuProfile& other) {
    if (this != &other) {
        // The copy is made first, so an allocation that throws leaves the old profile intact; the
        // move after it cannot throw.
        CpuProfile copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CpuProfile::CpuProfile(CpuProfile&& other) noexcept
    : id_rule(std::move(other.id_rule)),
      source_file_name(std::move(other.source_file_name)),
      entity_name(std::move(other.entity_name)),
      sample_opcode(std::move(other.sample_opcode)),
      observable_io(std::move(other.observable_io)),
      instruction_capture(std::move(other.instruction_capture)),
      port_bits(other.port_bits),
      ir_len(other.ir_len),
      bsr_len(other.bsr_len),
      has_compliance_patterns(other.has_compliance_patterns) {
    // A move leaves the optional engaged and only copies the numbers, so the source still has to
    // be wiped.
    other.wipe();
}

CpuProfile& CpuProfile::operator=(CpuProfile&& other) noexcept {
    if (this != &other) {
        // Moving over a filled member could free its old buffer with the contents still in it.
        wipe();
        id_rule = std::move(other.id_rule);
        source_file_name = std::move(other.source_file_name);
        entity_name = std::move(other.entity_name);
        sample_opcode = std::move(other.sample_opcode);
        observable_io = std::move(other.observable_io);
        instruction_capture = std::move(other.instruction_capture);
        port_bits = other.port_bits;
        ir_len = other.ir_len;
        bsr_len = other.bsr_len;
        has_compliance_patterns = other.has_compliance_patterns;
        other.wipe();
    }
    return *this;
}

CpuProfile::~CpuProfile() { wipe(); }

void CpuProfile::wipe() {
    platform::zero_fill(id_rule.entries);
    id_rule.kind = CpuIdcodeRuleKind::SingleTap;
    platform::zero_fill(source_file_name);
    platform::zero_fill(entity_name);
    platform::zero_fill(sample_opcode);
    for (CpuObservableIo& pin : observable_io) {
        platform::zero_fill(pin.name);
        pin.cell = 0;
    }
    observable_io.clear();
    if (instruction_capture) {
        platform::zero_fill(instruction_capture->value_bits);
        platform::zero_fill(instruction_capture->care_bits);
        instruction_capture.reset();
    }
    port_bits = 0;
    ir_len = 0;
    bsr_len = 0;
    has_compliance_patterns = false;
}

void replace_text_zeroizing(std::string& text, std::string_view replacement) {
    // Filled first because assign may free the old buffer to get a larger one; `replacement` must
    // not point into `text`, whose bytes are zero by then.
    platform::zero_fill(text);
    text.assign(replacement);
}

}  // namespace qv::cpu_models
