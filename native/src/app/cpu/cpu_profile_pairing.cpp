// The held CPU profile against the chain: the re-check after every chain read, and the drop.
#include "app/cpu/cpu_controller.h"
#include "app/cpu/cpu_pairing.h"

#include "i18n/translate.h"
#include "platform/zero_fill.h"

namespace qv::app {

void CpuController::pair_with_chain(const backends::ChainScanReport& report) {
    CpuState& cpu = state_;
    // The previous IDs are wiped before the report is examined, so a read without usable IDCODEs
    // does not leave old ones behind.
    platform::zero_fill(cpu.cpu_observed_idcodes);
    for (const backends::ChainDevice& device : report.devices) {
        // A device whose text does not parse is skipped. The list can then be shorter than the
        // chain, which affects both the count the rule checks and the TAP numbers shown.
        if (auto idcode = backends::parse_full_idcode_hex(device.idcode)) cpu.cpu_observed_idcodes.push_back(*idcode);
    }
    const std::string observed = format_idcode_list(cpu.cpu_observed_idcodes);
    if (!cpu.cpu_profile) {
        cpu.cpu_single_tap_pairing.reset();
        cpu.cpu_status = i18n::translate_fill(
            chinese(), "Hardware ID [{observed_label}] read; no paired local document yet. Import the BSDL for this ID.",
            {{"observed_label", observed}});
        return;
    }
    // Copied now because dropping the profile destroys the original, and the mismatch message
    // still names the file.
    const std::string file_name = cpu.cpu_profile->source_file_name;
    if (!profile_matches_chain(cpu.cpu_profile->id_rule, cpu.cpu_observed_idcodes)) {
        drop_profile();
        cpu.cpu_status = i18n::translate_fill(
            chinese(),
            "Hardware ID [{observed_label}] read; the previous {file_name} does not match and was unpaired. Import the BSDL for this ID.",
            {{"observed_label", observed}, {"file_name", file_name}});
        return;
    }
    // Reached only after a match, as the pairing function requires. A composite profile gets no
    // single ID here, and an earlier compliance confirmation is kept.
    cpu.cpu_single_tap_pairing = single_tap_pairing(cpu.cpu_profile->id_rule, cpu.cpu_observed_idcodes);
    cpu.cpu_status = i18n::translate_fill(chinese(),
                                          "Hardware ID [{observed_label}] read first; the loaded local document {file_name} matches.",
                                          {{"observed_label", observed}, {"file_name", file_name}});
}

// Leaves the observed IDs and the status text alone, so the caller can still report them.
void CpuController::drop_profile() {
    state_.cpu_profile.reset();
    state_.cpu_single_tap_pairing.reset();
    state_.cpu_compliance_confirmed = false;
}

}  // namespace qv::app
