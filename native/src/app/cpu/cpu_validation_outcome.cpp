/*
 * Maps each outcome of a CPU validation task to one translated sentence by visiting a variant with
 * a set of overloads. It only produces text: the disconnecting and discarding that some sentences
 * mention do not happen here.
 */
#include "app/cpu/cpu_validation_outcome.h"

#include "i18n/translate.h"

namespace qv::app {
namespace {

// std::visit needs a call that works for every alternative, so an outcome type added without an
// overload stops the build instead of going unreported.
struct Sentence {
    bool chinese;
    std::string operator()(cpu_outcome::UnsupportedBackend) const {
        return text("Only direct FTDI/Lattice MPSSE is supported; this backend did not run a CPU capture.");
    }
    std::string operator()(cpu_outcome::ChainReadFailed) const { return text("Reading the JTAG chain failed; nothing was saved."); }
    // The one outcome here whose data reaches the text: expected 2 and actual 3 fill the two
    // placeholders.
    std::string operator()(cpu_outcome::TapCountMismatch m) const {
        return i18n::translate_fill(chinese, "JTAG TAP count mismatch: the profile has {expected}, the chain has {actual}; stopped.",
                                    {{"expected", m.expected}, {"actual", m.actual}});
    }
    std::string operator()(cpu_outcome::InvalidIdentity) const { return text("The JTAG device identity data is invalid; stopped."); }
    std::string operator()(cpu_outcome::ProfileMismatch) const { return text("The profile does not match the target; stopped."); }
    std::string operator()(cpu_outcome::SnapshotFailed) const {
        return text("Single snapshot failed; the profile and data were discarded.");
    }
    std::string operator()(cpu_outcome::SnapshotDecodeFailed) const {
        return text("Snapshot decoding failed; the profile and data were discarded.");
    }
    std::string operator()(cpu_outcome::TaskStopped) const {
        return text("The CPU validation task stopped unexpectedly; disconnected and discarded the data.");
    }
    // Returns an owned string, so the message does not depend on the lifetime of what the
    // translation returned.
    std::string text(std::string_view english) const { return std::string(i18n::translate(chinese, english)); }
};

}  // namespace

std::string cpu_validation_outcome_message(bool chinese, const CpuValidationOutcome& outcome) {
    return std::visit(Sentence{chinese}, outcome);
}

}  // namespace qv::app
