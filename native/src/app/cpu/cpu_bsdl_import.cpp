// The CPU BSDL import: the local pre-check of the chosen file, then the pairing by hardware ID.
// Nothing here touches the JTAG hardware.
#include "app/cpu/cpu_bsdl_file.h"
#include "app/cpu/cpu_controller.h"
#include "app/cpu/cpu_pairing.h"

#include "cpu_models/cpu_model_builder.h"
#include "i18n/translate.h"
#include "platform/zero_fill.h"

#include <utility>

namespace qv::app {
namespace {

// Gives the untranslated template; the caller translates it and fills in the file name.
std::string_view file_error_template(CpuBsdlFileError error) {
    switch (error) {
        case CpuBsdlFileError::CannotOpen:
            return "Pre-check failed: cannot open {source_file_name}; hardware not accessed.";
        case CpuBsdlFileError::NotRegularOrTooLarge:
            return "Pre-check failed: {source_file_name} is not a regular file or is larger than 16 MiB; hardware not accessed.";
        case CpuBsdlFileError::ReadFailed:
            return "Pre-check failed: reading {source_file_name} failed or exceeds 16 MiB; hardware not accessed.";
        case CpuBsdlFileError::NotUtf8:
            return "Pre-check failed: {source_file_name} is not a valid UTF-8 BSDL; hardware not accessed.";
    }
    // Reached only by a value outside the enum, which is reported like a file that cannot be
    // opened.
    return "Pre-check failed: cannot open {source_file_name}; hardware not accessed.";
}

// Reads the file name from the profile, so source_file_name must be set before this is called. The
// count is the number of entries in the ID rule, whichever of the two wordings is used.
std::string paired_message(bool chinese, const cpu_models::CpuProfile& profile) {
    const bool single = profile.id_rule.kind == cpu_models::CpuIdcodeRuleKind::SingleTap;
    const char* text = single
        ? "{source_file_name} / entity {entity_name} paired by hardware ID; accepts {id_records} single-TAP IDCODE pattern(s)."
        : "{source_file_name} / entity {entity_name} paired by hardware ID; matches {id_records} composite JTAG ID record(s).";
    return i18n::translate_fill(chinese, text,
                                {{"source_file_name", profile.source_file_name},
                                 {"entity_name", profile.entity_name},
                                 {"id_records", profile.id_rule.entries.size()}});
}

}  // namespace

// Works on local values until the last lines: each failed step writes its reason to cpu_status and
// returns, leaving the held profile and its pairing as they were.
void CpuController::import_bsdl_from(const std::filesystem::path& path) {
    CpuState& cpu = state_;
    const std::string name = path.filename().string();
    cpu.cpu_status = tr("Pre-checking locally; JTAG hardware not accessed yet.");

    auto text = read_cpu_bsdl_file(path);
    if (!text.ok()) {
        cpu.cpu_status = i18n::translate_fill(chinese(), file_error_template(text.error()), {{"source_file_name", name}});
        return;
    }
    auto built = cpu_models::build_cpu_model_from_bsdl(text.value());
    // Wiped before the result is looked at, so the file's text is cleared whether the build
    // succeeded or failed.
    platform::zero_fill(text.value());
    if (!built.ok()) {
        cpu.cpu_status = i18n::translate_fill(chinese(), "Pre-check failed: {source_file_name}: {error}; hardware not accessed.",
                                              {{"source_file_name", name}, {"error", cpu_models::message(built.error())}});
        return;
    }
    cpu_models::CpuProfile profile = std::move(built.value());
    // The builder was given only the text, so the file name is added here; paired_message shows it
    // later.
    cpu_models::replace_text_zeroizing(profile.source_file_name, name);

    // A BSDL for another part never replaces the one held; the refused profile is wiped as it goes.
    if (!profile_matches_chain(profile.id_rule, cpu.cpu_observed_idcodes)) {
        cpu.cpu_status = i18n::translate_fill(
            chinese(),
            "Pairing failed: the IDCODE rules of {source_file_name} do not match the current hardware [{cpu_observed_idcodes}]; "
            "this BSDL was not applied.",
            {{"source_file_name", name}, {"cpu_observed_idcodes", format_idcode_list(cpu.cpu_observed_idcodes)}});
        return;
    }
    // The message and the pairing are both derived from the local profile, so they come before the
    // move that empties it.
    cpu.cpu_status = paired_message(chinese(), profile);
    cpu.cpu_single_tap_pairing = single_tap_pairing(profile.id_rule, cpu.cpu_observed_idcodes);
    cpu.cpu_profile = std::move(profile);
}

// The order matters: stopping the waveform joins the worker and takes its IDCODEs, which the
// import then compares with the new rule. Attempts are forgotten after that, so the steps recorded
// by the stop go too.
void CpuController::poll_bsdl_selection(CpuCableOwner& cable) {
    if (!state_.cpu_bsdl_selection) return;
    // The exchange empties the selection before the import begins, so one chosen file is imported
    // once, even when it is refused.
    const std::filesystem::path path = std::exchange(state_.cpu_bsdl_selection, std::nullopt).value();
    stop_waveform(tr("CPU waveform stopped; loading the new local BSDL."), cable);
    forget_attempts();
    import_bsdl_from(path);
}

}  // namespace qv::app
