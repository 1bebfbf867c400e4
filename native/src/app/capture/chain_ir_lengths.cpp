/*
 * Settles an instruction-register length for each TAP of a chain on its own, in listing order.
 * chain_ir_lengths takes a positive given length as it is and otherwise asks held_ir_length, which
 * returns the first hit and so parses the BSDL folder only when no loaded model matches. One TAP
 * without a length fails the whole result, so a caller never gets a partial list.
 */
#include "app/capture/chain_ir_lengths.h"

#include "backends/device_identity.h"
#include "backends/tap_chain/known_taps.h"
#include "formats/bsdl/bsdl_reader.h"
#include "platform/folder_listing.h"

namespace qv::app {
namespace {

// A length of 0 in the model counts as unknown. A failed comparison and a mismatch both give
// nothing, so the search moves on.
std::optional<std::uint32_t> model_ir_length(const model::JtagDevice& device, std::string_view idcode) {
    if (device.ir_length == 0) return std::nullopt;
    auto comparison = backends::compare_identity_with_idcode(backends::device_identity(device), idcode);
    if (comparison && comparison->matches) return device.ir_length;
    return std::nullopt;
}

// The folder is listed and its files parsed again on each call. The first match in listing order
// wins, and a folder that cannot be listed gives nothing.
std::optional<std::uint32_t> folder_ir_length(const std::filesystem::path& folder, std::string_view idcode) {
    auto names = platform::list_file_names(folder, "");
    if (!names) return std::nullopt;
    for (const std::string& name : *names) {
        if (!formats::bsdl::has_bsdl_extension(name)) continue;
        auto device = formats::bsdl::parse_bsdl_file(folder / name);
        if (!device) continue;  // a file that is not a usable BSDL names no length
        if (auto length = model_ir_length(*device, idcode)) return length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> held_ir_length(std::string_view idcode, const IrLengthSources& sources) {
    for (const model::JtagDevice& device : sources.loaded)
        if (auto length = model_ir_length(device, idcode)) return length;
    if (sources.bsdl_folder && !sources.bsdl_folder->empty())
        if (auto length = folder_ir_length(*sources.bsdl_folder, idcode)) return length;
    if (const auto value = backends::parse_full_idcode_hex(idcode))
        if (const backends::tap_chain::KnownTapKind* kind = backends::tap_chain::known_tap_kind(*value)) return kind->ir_length;
    return std::nullopt;
}

Result<ChainIrLengths, backends::CaptureStartError> chain_ir_lengths(const backends::ChainScanReport& chain,
                                                                     const IrLengthSources& sources) {
    using Kind = backends::CaptureStartErrorKind;
    const std::size_t count = chain.devices.size();
    // Given lengths belong to TAPs by position, so a wrong count fails outright: 2 lengths for 3
    // TAPs end in IrLengthsMismatch.
    if (!sources.given.empty() && sources.given.size() != count)
        return err(backends::CaptureStartError(Kind::IrLengthsMismatch, std::to_string(sources.given.size()) +
                                                                            " instruction-register lengths were given for a chain of " +
                                                                            std::to_string(count) + " TAPs."));
    ChainIrLengths out;
    out.target = chain.capture_target.value_or(0);
    std::string unknown;
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<std::uint32_t> length;
        // A given 0 counts as not given: {4, 0} on two TAPs keeps 4 and looks up the second.
        if (!sources.given.empty() && sources.given[i] && *sources.given[i] > 0) length = sources.given[i];
        if (!length) length = held_ir_length(chain.devices[i].idcode, sources);
        if (!length) {
            // Unknown TAPs are gathered so that one error names them all. Skipping one leaves the
            // list short and shifted, but the check after the loop keeps it from being returned.
            unknown += (unknown.empty() ? "" : ", ") + std::string("TAP ") + std::to_string(chain.devices[i].position) +
                       " (IDCODE " + chain.devices[i].idcode + ")";
            continue;
        }
        out.lengths.push_back(*length);
    }
    if (!unknown.empty())
        return err(backends::CaptureStartError(Kind::IrLengthsUnknown, "No instruction-register length is known for " + unknown + "."));
    return out;
}

}  // namespace qv::app
