/*
 * Turns the text of a BSDL boundary register into the list of pins that can be observed, each with
 * the cell to read it from, in cell order. Each cell is parsed and marked in a bitmap that catches
 * duplicates; those that can capture a pin are checked against the declared ports and grouped by
 * folded name. Missing cells and the make-up of each group are judged only after the whole text is
 * read, since later cells can complete them. Guards and the pin table's destructor wipe the
 * working copies on every way out, errors included.
 */
#include "cpu_models/boundary_register_map.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/ascii_text.h"
#include "base/decimal.h"
#include "base/unicode_text.h"
#include "cpu_models/bsdl_lexis.h"
#include "cpu_models/wipe_on_exit.h"
#include "platform/zero_fill.h"

namespace qv::cpu_models {
namespace {

constexpr CpuBsdlError kSyntax = CpuBsdlError::BoundaryRegisterSyntax;

enum class CellRole : std::uint8_t { Bc2Input, Bc4ObserveOnly, Other };

// The fields are views into the text given to read_cell(), so a cell must not outlive that text.
struct Cell {
    std::uint32_t number = 0;
    std::string_view type;
    std::string_view port;
    std::string_view function;
};

// All capture cells that name one pin gather here. `cell` starts as the first one's number and
// gives way to the BC_2 input's when there is one.
struct Pin {
    std::string name;    // as first written
    std::string folded;  // the key: pa(3) and PA(3) are one pin
    std::uint32_t cell = 0;
    std::uint8_t cells = 0;
    bool has_bc2_input = false;
    std::uint8_t bc4_observe_only = 0;
};

// The pin table; every name is zero-filled when it goes.
struct PinTable {
    std::vector<Pin> pins;
    std::unordered_map<std::string_view, std::size_t> by_key;
    std::size_t name_bytes = 0;

    PinTable() = default;
    // A copied map would still view the names inside the original's pins, so the table cannot be
    // copied.
    PinTable(const PinTable&) = delete;
    PinTable& operator=(const PinTable&) = delete;
    ~PinTable() {
        // The map goes first because its keys view the folded names that are about to be
        // overwritten.
        by_key.clear();
        for (Pin& pin : pins) {
            platform::zero_fill(pin.name);
            platform::zero_fill(pin.folded);
            pin.cell = 0;
        }
    }
};

// Reads the next cell "N (field, field, field, ...)" at `pos`, which it moves past the cell.
Result<Cell, CpuBsdlError> read_cell(std::string_view text, std::size_t& pos) {
    const std::size_t digits_start = pos;
    while (pos < text.size() && is_ascii_digit(text[pos])) ++pos;
    // The 32-bit bound keeps the narrowing cast at the end from losing digits.
    const auto number = base::digits_value(text.substr(digits_start, pos - digits_start), 0xFFFF'FFFFu);
    if (!number) return err(kSyntax);
    pos = skip_bsdl_space(text, pos);
    if (pos >= text.size() || text[pos] != '(') return err(kSyntax);
    const std::size_t inside = pos + 1;
    std::size_t depth = 1;
    std::vector<std::string_view> fields;
    std::size_t field_start = inside;
    for (pos = inside; pos < text.size(); ++pos) {
        const char c = text[pos];
        // Depth keeps a port's own parentheses inside its field: in "5 (BC_1, PA(3), input, X)"
        // the one after 3 only brings the depth from 2 to 1, and the last one ends the cell.
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) break;
        if (c == ',' && depth == 1) {
            fields.push_back(text.substr(field_start, pos - field_start));
            field_start = pos + 1;
        }
    }
    // The text ran out before the closing parenthesis.
    if (pos >= text.size()) return err(kSyntax);
    // No comma follows the last field, so it is added here.
    fields.push_back(text.substr(field_start, pos - field_start));
    ++pos;
    // Type, port and function are required; further fields are accepted but not used.
    if (fields.size() < 3) return err(kSyntax);
    return Cell{static_cast<std::uint32_t>(*number), base::trim_unicode_space(fields[0]),
                base::trim_unicode_space(fields[1]), base::trim_unicode_space(fields[2])};
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A safe capture cell: one of the four cell types, a real port, and an input, observe or
// bidirectional function that drives nothing.
bool is_capture_cell(const Cell& cell) {
    const std::string type = base::ascii_upper(cell.type);
    if (type != "BC_1" && type != "BC_2" && type != "BC_4" && type != "BC_7") return false;
    if (cell.port == "*" || base::equals_ascii_nocase(cell.port, "internal")) return false;
    const std::string function = base::ascii_lower(cell.function);
    // Exclusion goes before acceptance and works on parts of the word, so "output3" is turned
    // down, and so is any function that mixes a driving word with "input".
    for (std::string_view unsafe : {"internal", "control", "disable", "output"}) {
        if (contains(function, unsafe)) return false;
    }
    return contains(function, "input") || contains(function, "observe") || contains(function, "bidir");
}

// Unlike is_capture_cell(), this compares the whole function name: a BC_2 cell with function
// "bidir" is a capture cell but has the role Other.
CellRole role_of(const Cell& cell) {
    if (base::equals_ascii_nocase(cell.type, "BC_2") && base::equals_ascii_nocase(cell.function, "input"))
        return CellRole::Bc2Input;
    if (base::equals_ascii_nocase(cell.type, "BC_4") && base::equals_ascii_nocase(cell.function, "observe_only"))
        return CellRole::Bc4ObserveOnly;
    return CellRole::Other;
}

// The declared port the reference names, with its index checked against the port's shape.
Status<CpuBsdlError> check_reference(const PortReference& reference, const CpuBsdlPortList& ports) {
    const CpuBsdlPort* port = ports.find(reference.name);
    if (port == nullptr) return err(CpuBsdlError::BoundarySignalUndeclared);
    // An index has to fit the declaration: none on a scalar, and one within low to high, both
    // included, on a vector. With a range of 0 to 15, PA(15) passes while PA(16) and plain PA are
    // refused.
    if (port->kind == CpuPortKind::Scalar && reference.index) return err(CpuBsdlError::BoundarySignalUndeclared);
    if (port->kind == CpuPortKind::Vector &&
        (!reference.index || *reference.index < port->low || *reference.index > port->high))
        return err(CpuBsdlError::BoundarySignalUndeclared);
    if (!port->io_role) return err(CpuBsdlError::BoundaryCellNonIoPort);
    return ok_unit();
}

Status<CpuBsdlError> add_capture(PinTable& table, std::string_view reference, std::uint32_t number, CellRole role) {
    std::string key = fold_name(reference);
    WipeOnExit wipe_key(key);
    const auto found = table.by_key.find(key);
    if (found != table.by_key.end()) {
        Pin& pin = table.pins[found->second];
        // No accepted group has more than four cells, so a fifth is refused at once.
        if (pin.cells == 4) return err(CpuBsdlError::DuplicateObservableIo);
        if (role == CellRole::Bc2Input) {
            if (pin.has_bc2_input) return err(CpuBsdlError::DuplicateObservableIo);
            pin.has_bc2_input = true;
            // The BC_2 input is the cell reported for a group: with BC_4 cells at 10, 12 and 13
            // and the BC_2 input at 11, the pin ends up with 11.
            pin.cell = number;
        }
        if (role == CellRole::Bc4ObserveOnly) ++pin.bc4_observe_only;
        ++pin.cells;
        return ok_unit();
    }
    // This limit also keeps the push below within the reserved capacity, which the keys depend on.
    if (table.pins.size() == kMaxObservableIo) return err(CpuBsdlError::TooManyObservableIo);
    // Only a new pin adds to the name budget; further cells of a known pin return above.
    table.name_bytes += reference.size();
    if (table.name_bytes > kMaxObservableNameBytes) return err(CpuBsdlError::ObservableNamesOverBudget);
    // The keys view the pins' own folded names, so the pins may not move once keyed.
    if (table.pins.empty()) table.pins.reserve(kMaxObservableIo);
    table.pins.push_back({std::string(reference), std::move(key), number, 1, role == CellRole::Bc2Input,
                          static_cast<std::uint8_t>(role == CellRole::Bc4ObserveOnly ? 1 : 0)});
    // The key has to view the stored pin's name, as the local string was moved from and ends with
    // this call.
    table.by_key.emplace(table.pins.back().folded, table.pins.size() - 1);
    return ok_unit();
}

// A pin has either a single capture cell or exactly four, one BC_2 input and three BC_4
// observe_only. Groups of two or three are refused, as are four of another mix.
bool is_accepted_group(const Pin& pin) {
    return pin.cells == 1 || (pin.cells == 4 && pin.has_bc2_input && pin.bc4_observe_only == 3);
}

}  // namespace

Result<std::vector<CpuObservableIo>, CpuBsdlError> map_boundary_register(std::string_view value, std::uint32_t bsr_len,
                                                                        const CpuBsdlPortList& ports) {
    // BSDL writes a long string as quoted pieces joined by '&'; dropping both characters leaves
    // one run of cells, even where a cell is split between pieces.
    std::string text = base::without_char(base::without_char(value, '"'), '&');
    WipeOnExit wipe_text(text);
    // One bit for each cell, rounded up to whole bytes: a length of 10 takes (10 + 7) / 8 = 2.
    std::vector<std::uint8_t> seen((static_cast<std::size_t>(bsr_len) + 7) / 8, 0);
    WipeOnExit wipe_seen(seen);
    std::uint64_t counted = 0;
    PinTable table;
    std::size_t pos = 0;
    for (;;) {
        while (pos < text.size() && (is_bsdl_space(text[pos]) || text[pos] == ',')) ++pos;
        if (pos >= text.size()) break;
        const auto cell = read_cell(text, pos);
        if (!cell) return err(cell.error());
        // The range is tested before the bitmap is touched, because a number past the length would
        // index outside it. Cell 10 is byte 1, bit 2.
        if (cell->number < bsr_len && (seen[cell->number / 8] >> (cell->number % 8) & 1u) != 0)
            return err(CpuBsdlError::DuplicateBoundaryCell);
        if (cell->number >= bsr_len) return err(CpuBsdlError::BoundaryCellOutOfRange);
        seen[cell->number / 8] |= static_cast<std::uint8_t>(1u << (cell->number % 8));
        // Cells that cannot capture count too, since the declared length covers the whole
        // register.
        ++counted;
        if (!is_capture_cell(*cell)) continue;
        // Spaces inside the port go as well, so "PA (3)" and "PA(3)" lead to the same pin.
        std::string reference = base::remove_unicode_space(cell->port);
        WipeOnExit wipe_reference(reference);
        const auto parsed = parse_port_reference(reference);
        if (!parsed) return err(kSyntax);
        if (auto checked = check_reference(*parsed, ports); !checked) return err(checked.error());
        if (auto added = add_capture(table, reference, cell->number, role_of(*cell)); !added) return err(added.error());
    }
    // Every listed cell lies below the length and none twice, so only too few can be listed.
    if (counted != bsr_len) return err(CpuBsdlError::BoundaryLengthOverListedCells);
    if (table.pins.empty()) return err(CpuBsdlError::NoObservableCells);
    if (!std::all_of(table.pins.begin(), table.pins.end(), is_accepted_group))
        return err(CpuBsdlError::DuplicateObservableIo);
    std::vector<CpuObservableIo> observable;
    observable.reserve(table.pins.size());
    for (const Pin& pin : table.pins) observable.push_back({pin.name, pin.cell});
    // Cell numbers are unique by now, so no two pins tie and the order is fully determined.
    std::sort(observable.begin(), observable.end(),
              [](const CpuObservableIo& a, const CpuObservableIo& b) { return a.cell < b.cell; });
    return observable;
}

}  // namespace qv::cpu_models
