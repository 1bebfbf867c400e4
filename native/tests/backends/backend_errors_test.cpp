// The errors of the link operations: every kind has its own stable snake_case code and a
// sentence, the tables follow the enums, and a detail goes where its sentence puts it.
#include "backends/backend_errors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qv::backends {
namespace {

// The type of the tag selects the table through error_entries; its value plays no part. The name
// only labels failures, since five tables run through the same checks.
template <typename Kind>
void expect_well_formed_table(Kind tag, const char* name) {
    SCOPED_TRACE(name);
    std::set<std::string_view> codes;
    const auto entries = error_entries(tag);
    // A failed ASSERT returns from this helper alone, so the calling test still goes on to the
    // remaining tables.
    ASSERT_FALSE(entries.empty());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const base::ErrorEntry<Kind>& entry = entries[i];
        // Row i must hold the kind whose value is i. An enumerator added in the middle without a
        // row at the same place shifts the later ones and fails here.
        EXPECT_EQ(static_cast<std::size_t>(entry.kind), i) << entry.code << ": the table follows the enum";
        EXPECT_TRUE(codes.insert(entry.code).second) << entry.code << " is used twice";
        EXPECT_FALSE(entry.code.empty());
        EXPECT_EQ(entry.code.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"), std::string_view::npos) << entry.code;
        EXPECT_FALSE(entry.sentence.empty()) << entry.code;
        // Goes through the error type itself, so the code it reports for a kind is checked against
        // the table too.
        EXPECT_EQ(base::CodedError<Kind>(entry.kind).code(), entry.code);
    }
}

TEST(BackendErrors, EveryKindHasItsOwnCodeAndSentence) {
    expect_well_formed_table(ConnectErrorKind{}, "connect");
    expect_well_formed_table(DisconnectErrorKind{}, "disconnect");
    expect_well_formed_table(ChainReadErrorKind{}, "chain read");
    expect_well_formed_table(CaptureStartErrorKind{}, "capture start");
    expect_well_formed_table(CaptureStopErrorKind{}, "capture stop");
}

TEST(BackendErrors, TheDetailGoesWhereTheSentencePutsIt) {
    // The three messages put the detail in the middle of the sentence, at its start, and in place
    // of the whole text.
    EXPECT_EQ(ConnectError(ConnectErrorKind::FtdiChannelGone, "FT2232H [FT1]").message(),
              "Selected FTDI channel FT2232H [FT1] is no longer uniquely available. Refresh USB adapters and reconnect.");
    EXPECT_EQ(CaptureStopError(CaptureStopErrorKind::WorkerMissing, "External JTAG scan worker").message(),
              "External JTAG scan worker is missing");
    EXPECT_EQ(ChainReadError(ChainReadErrorKind::ReadFailed, "jtagconfig returned invalid UTF-8").message(),
              "jtagconfig returned invalid UTF-8");
    // A kind without a place for a detail shows its sentence alone.
    const CaptureStartError unknown(CaptureStartErrorKind::IrLengthsUnknown, "No instruction-register length is known for TAP 1");
    EXPECT_EQ(unknown.message(),
              "A TAP's instruction-register length is unknown: load its BSDL, name a BSDL folder in Settings or enter the "
              "length on the Device page. Start Scan blocked");
    // The detail stays in its own field although the message omits it, so code that wants to show
    // the TAP must read it separately.
    EXPECT_EQ(unknown.detail, "No instruction-register length is known for TAP 1");
    EXPECT_EQ(unknown.code(), "ir_lengths_unknown");
}

}  // namespace
}  // namespace qv::backends
