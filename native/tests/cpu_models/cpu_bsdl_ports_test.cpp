// The entity's port clause and the boundary register's mapping onto it.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cpu_models/boundary_register_map.h"
#include "cpu_models/entity_ports.h"

namespace qv::cpu_models {
namespace {

using E = CpuBsdlError;

// Ports read from a region whose text has no literals, so the masked and unmasked texts agree.
Result<CpuBsdlPortList, CpuBsdlError> ports_of(const std::string& region) { return parse_cpu_bsdl_ports(region, region); }

TEST(CpuBsdlPorts, ClauseBecomesSortedPorts) {
    // The empty entry after VCC's semicolon is accepted, and the use clause behind the port clause
    // does not disturb the result.
    const auto list = ports_of(" port (TCK, TMS: in bit; TDO: out bit; PA: inout bit_vector(7 downto 0);\n"
                               " VCC: linkage bit;); use X;");
    ASSERT_TRUE(list.ok()) << message(list.error());
    // TCK, TMS, TDO and VCC give one bit each and PA gives eight, 12 in all, so linkage ports
    // count too.
    EXPECT_EQ(list->port_bits, 12u);
    ASSERT_EQ(list->ports.size(), 5u);
    // Sorting by name gives PA, TCK, TDO, TMS, VCC, so index 1 below is TCK, an I/O port, and
    // index 4 is the linkage port.
    EXPECT_EQ(list->ports[0].name, "PA");
    EXPECT_EQ(list->ports[0].kind, CpuPortKind::Vector);
    EXPECT_EQ(list->ports[0].low, 0u);
    EXPECT_EQ(list->ports[0].high, 7u);
    EXPECT_EQ(list->ports[4].name, "VCC");
    EXPECT_FALSE(list->ports[4].io_role);
    EXPECT_TRUE(list->ports[1].io_role);
    // Lookup ignores case and returns the declared spelling, but it needs the whole name: TD finds
    // nothing although TDO starts with it.
    ASSERT_NE(list->find("tdo"), nullptr);
    EXPECT_EQ(list->find("tdo")->name, "TDO");
    EXPECT_EQ(list->find("TD"), nullptr);

    // A range written against its direction is still taken. low and high hold the smaller and the
    // larger bound, so 3 to 0 gives four bits.
    const auto upward = ports_of("port (A: in std_logic_vector(3 to 0));");
    ASSERT_TRUE(upward.ok());
    EXPECT_EQ(upward->ports[0].low, 0u);
    EXPECT_EQ(upward->ports[0].high, 3u);
    EXPECT_EQ(upward->port_bits, 4u);
}

TEST(CpuBsdlPorts, UnsupportedClauses) {
    // transport must not be taken for the word port. The bound 18446744073709551616 is 2^64 and
    // does not fit in 64 bits; one less fits, but high - low + 1 would wrap to 0, so that row
    // keeps a huge vector from being counted as empty. 0 to 6000 is 6,001 bits, one over the
    // limit, and three names with 2,001 bits each make 6,003, so the sum runs over all names of an
    // entry.
    const std::pair<const char*, E> cases[] = {
        {"generic (X: string := Y);", E::MissingPortDeclaration},
        {"transport (A: in bit);", E::MissingPortDeclaration},
        {"port (A: in std_ulogic);", E::PortDeclarationUnsupported},
        {"port (A: in integer);", E::PortDeclarationUnsupported},
        {"port (A B: in bit);", E::PortDeclarationUnsupported},
        {"port (A__B: in bit);", E::PortDeclarationUnsupported},
        {"port (TCK: in bit; tck: in bit);", E::PortDeclarationUnsupported},
        {"port (A: in bit); port (B: in bit);", E::PortDeclarationUnsupported},
        {"port (A: in bit;", E::PortDeclarationUnsupported},
        {"port (A: in bit)", E::PortDeclarationUnsupported},
        {"port (A in bit);", E::PortDeclarationUnsupported},
        {"port (A: in bit_vector);", E::PortDeclarationUnsupported},
        {"port (A: in bit_vector(0 to 18446744073709551616));", E::PortDeclarationUnsupported},
        {"port (A: in bit_vector(0 to 18446744073709551615));", E::PortDeclarationUnsupported},
        {"port (;);", E::PortDeclarationUnsupported},
        {"port (A: in bit_vector(0 to 6000));", E::TooManyPortBits},
        {"port (A, B, C: in bit_vector(0 to 2000));", E::TooManyPortBits},
    };
    for (const auto& [region, expected] : cases) {
        SCOPED_TRACE(region);
        const auto list = ports_of(region);
        ASSERT_FALSE(list.ok());
        EXPECT_EQ(list.error(), expected);
    }
    // Stray empty entries do not hide the limit: 6000 downto 0 is 6,001 bits and refused, while 0
    // to 5999 is exactly 6,000 and accepted.
    EXPECT_EQ(ports_of("port (A: in bit_vector(6000 downto 0); ;);").error(), E::TooManyPortBits);
    EXPECT_TRUE(ports_of("port (A: in bit_vector(0 to 5999); ;);").ok());
}

TEST(CpuBsdlPorts, PortReferences) {
    // The index is optional. A plain name is a valid reference whose index stays empty, which
    // keeps a scalar apart from bit 0 of a vector.
    const auto indexed = parse_port_reference("PA(3)");
    ASSERT_TRUE(indexed.has_value());
    EXPECT_EQ(indexed->name, "PA");
    EXPECT_EQ(indexed->index, 3u);
    EXPECT_FALSE(parse_port_reference("RESET_N")->index.has_value());
    // The last index is 2^64, one more than 64 bits can hold; it must fail and not wrap to 0.
    for (const char* broken : {"", "PA(", "PA()", "PA(3", "PA(x)", "(3)", "PA(3)x", "_A", "PÄ", "PA(18446744073709551616)"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(parse_port_reference(broken).has_value());
    }
    // All 257 characters are valid letters, so only the length can cause this refusal.
    EXPECT_FALSE(parse_port_reference(std::string(257, 'A')).has_value());
}

struct MapCase {
    const char* what;
    const char* cells;
    // The declared BOUNDARY_LENGTH; valid cell numbers run from 0 to length - 1.
    std::uint32_t length;
    std::optional<E> error;  // nothing: accepted
};

TEST(CpuBsdlBoundaryMap, CellsMapOntoDeclaredPorts) {
    const auto ports = ports_of("port (RESET_N: in bit; PA: inout bit_vector(7 downto 0); VCC: linkage bit);");
    ASSERT_TRUE(ports.ok());

    // The cells are listed out of order and spread over several literals joined with &. Cells 0, 1
    // and 4 (control, output3 and the reference named internal) add no pin, yet they are needed to
    // make up the length of 6.
    const auto mapped = map_boundary_register(
        "\"0 (BC_1, *, control, 1), 1 (BC_1, PA(3), output3, X, 0, 1, Z), \" &\n"
        "\"5 (BC_1, PA ( 3 ), input, X), 2 (BC_7, pa(4), bidir, X), 3 (BC_4, RESET_N, observe_only, X),\" &"
        "\"4 (BC_1, internal, input, X)\"",
        6, *ports);
    ASSERT_TRUE(mapped.ok()) << message(mapped.error());
    // The result is ordered by cell number. A name keeps the spelling used in the cell, so pa(4)
    // stays lower case although PA is declared, and blanks inside a reference are removed.
    EXPECT_EQ(*mapped, (std::vector<CpuObservableIo>{{"pa(4)", 2}, {"RESET_N", 3}, {"PA(3)", 5}}));

    // One BC_2 input cell with three BC_4 observe-only cells is one pin read through the BC_2 cell.
    const auto grouped = map_boundary_register(
        "0 (BC_4, PA(0), OBSERVE_ONLY, X), 1 (BC_4, PA(0), observe_only, X), 2 (bc_2, pa(0), INPUT, X), "
        "3 (BC_4, PA(0), observe_only, X)",
        4, *ports);
    ASSERT_TRUE(grouped.ok()) << message(grouped.error());
    // The cell number comes from the BC_2 cell, while the name has the upper-case spelling of the
    // BC_4 cells.
    EXPECT_EQ(*grouped, (std::vector<CpuObservableIo>{{"PA(0)", 2}}));

    // The shared-pin rows confine the exception above to exactly three observe-only cells: two or
    // four are refused. The rows with a repeated cell and with a cell past the length list three
    // cells for length 3, so a bare count would pass and each number must be checked. 4294967296
    // is 2^32, just past a 32-bit number. The skipped BC_3 cell still counts towards its length of
    // 2.
    const MapCase cases[] = {
        {"linkage port", "0 (BC_2, VCC, input, X)", 1, E::BoundaryCellNonIoPort},
        {"index past the vector", "0 (BC_1, PA(8), input, X)", 1, E::BoundarySignalUndeclared},
        {"input and bidir cells on one pin", "0 (BC_1, PA(1), input, X), 1 (BC_7, PA(1), bidir, X)", 2,
         E::DuplicateObservableIo},
        {"two BC_2 input cells on one pin", "0 (BC_2, PA(1), input, X), 1 (BC_2, PA(1), input, X)", 2,
         E::DuplicateObservableIo},
        {"BC_2 input with two observe-only cells",
         "0 (BC_2, PA(1), input, X), 1 (BC_4, PA(1), observe_only, X), 2 (BC_4, PA(1), observe_only, X)", 3,
         E::DuplicateObservableIo},
        {"five cells on one pin",
         "0 (BC_2, PA(1), input, X), 1 (BC_4, PA(1), observe_only, X), 2 (BC_4, PA(1), observe_only, X), "
         "3 (BC_4, PA(1), observe_only, X), 4 (BC_4, PA(1), observe_only, X)",
         5, E::DuplicateObservableIo},
        {"missing cell", "0 (BC_1, PA(1), input, X), 1 (BC_1, PA(2), input, X)", 3, E::BoundaryLengthOverListedCells},
        {"cell twice", "0 (BC_1, PA(1), input, X), 1 (BC_1, PA(2), input, X), 1 (BC_1, *, control, 1)", 3,
         E::DuplicateBoundaryCell},
        {"cell past the length", "0 (BC_1, PA(1), input, X), 1 (BC_1, PA(2), input, X), 3 (BC_1, *, control, 1)", 3,
         E::BoundaryCellOutOfRange},
        {"only control, output and internal cells",
         "0 (BC_1, *, control, 1), 1 (BC_1, PA(1), output3, X, 0, 1, Z), 2 (BC_1, PA(2), internal, X)", 3,
         E::NoObservableCells},
        {"two fields", "0 (BC_1, PA(1))", 1, E::BoundaryRegisterSyntax},
        {"no parentheses", "0 BC_1, PA(1), input, X", 1, E::BoundaryRegisterSyntax},
        {"unclosed cell", "0 (BC_1, PA(1), input, X", 1, E::BoundaryRegisterSyntax},
        {"no cell number", "(BC_1, PA(1), input, X)", 1, E::BoundaryRegisterSyntax},
        {"cell number past 32 bits", "4294967296 (BC_1, PA(1), input, X)", 1, E::BoundaryRegisterSyntax},
        {"BC_1 input on a scalar with an index", "0 (BC_1, RESET_N(0), input, X)", 1, E::BoundarySignalUndeclared},
        {"unsafe cell types are skipped", "0 (BC_3, PA(1), input, X), 1 (BC_1, PA(2), input, X)", 2, std::nullopt},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = map_boundary_register(c.cells, c.length, *ports);
        if (!c.error) {
            EXPECT_TRUE(result.ok()) << message(result.error());
            continue;
        }
        // A fatal assertion leaves the test function, so the rows after a wrongly accepted one are
        // not run.
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), *c.error) << message(result.error());
    }
}

}  // namespace
}  // namespace qv::cpu_models
