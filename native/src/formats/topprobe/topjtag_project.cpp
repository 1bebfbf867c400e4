/*
 * Turns the element tree of a project into device models. parse_topjtag_project checks the root,
 * sorts the net and signal entries by component index and calls build_component for the components
 * in document order; the first failure ends the whole parse. build_component creates the pins from
 * the pin map before anything else touches them, because port directions, boundary cells, net
 * names and the waveform order all apply to pins that already exist. Net and signal entries that
 * fit nowhere do not fail the parse but add to counters in the shared TopJtagProject. The lists
 * and groups hold pointers into the tree, so the tree has to outlive them.
 */
#include "formats/topprobe/topjtag_project.h"

#include "base/ascii_text.h"
#include "base/ascii_trim.h"
#include "base/decimal.h"
#include "formats/bsdl/bsdl_cells.h"
#include "formats/bsdl/bsdl_pins.h"
#include "formats/topprobe/element_tree.h"

#include <array>
#include <charconv>
#include <limits>
#include <map>
#include <set>

namespace qv::formats::topprobe {
namespace {

using Element = TopJtagElement;

// Makes an owned string, so the result does not depend on how long the viewed text lives.
std::string trimmed(std::string_view text) { return std::string(base::trim_ascii_whitespace(text)); }

// Digits with at most one leading "+", within the width.
template <typename Unsigned>
std::optional<Unsigned> decimal(const std::string* text) {
    // A null pointer stands for a missing attribute, so attribute() can be passed straight in;
    // missing and malformed both come out as nothing.
    if (!text) return std::nullopt;
    const auto value = base::decimal_value(*text, std::numeric_limits<Unsigned>::max());
    if (!value) return std::nullopt;
    return static_cast<Unsigned>(*value);
}

// A signed 64-bit decimal that also takes one leading "-".
std::optional<std::int64_t> signed_decimal(const std::string* text) {
    // The empty test has to come before front(), which needs at least one character.
    if (!text || text->empty()) return std::nullopt;
    if (text->front() == '-') {
        const std::string rest = text->substr(1);
        const auto magnitude = decimal<std::uint64_t>(&rest);
        // decimal takes a leading "+" itself, so without this test "-+5" would pass as minus five.
        if (!magnitude || rest.front() == '+') return std::nullopt;
        // The negative side reaches one further than the positive: 9223372036854775808 is accepted
        // after a minus sign, 9223372036854775809 is not.
        if (*magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) return std::nullopt;
        // The negation is done unsigned, where wrapping is defined: 5 becomes 2^64 - 5, which
        // converts to -5. Converting first and negating afterwards would overflow for the lowest
        // value.
        return static_cast<std::int64_t>(0 - *magnitude);
    }
    const auto value = decimal<std::uint64_t>(text);
    if (!value || *value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

// A null parent gives an empty list, so the result of child() can be passed in unchecked and an
// absent list element reads like one without entries. Names must match exactly, case included, and
// the document order is kept.
std::vector<const Element*> children_named(const Element* parent, std::string_view name) {
    std::vector<const Element*> out;
    if (!parent) return out;
    for (const Element& child : parent->children) {
        if (child.name == name) out.push_back(&child);
    }
    return out;
}

// Reads binary digits, highest bit first: either 32 of them, or a "+" followed by 31. In the
// second form the sign takes the place of the top digit, so bit 31 is zero.
std::optional<std::uint32_t> read_idcode_bits(const std::string* text) {
    if (!text) return std::nullopt;
    std::string bits = trimmed(*text);
    if (bits.size() == 32 && bits.front() == '+') bits.erase(0, 1);
    const std::size_t expected = bits.size();
    // A bare string of 31 digits is refused; the shorter length counts only when the text had a
    // "+". A "+" elsewhere than in front gets past this test but fails in the digit loop.
    if (expected != 32 && !(expected == 31 && text->find('+') != std::string::npos)) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : bits) {
        if (c != '0' && c != '1') return std::nullopt;
        value = (value << 1) | static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

// The whole text must be hexadecimal digits after an optional lower-case "0x". "0x" alone leaves
// nothing to read, "12G" stops before the end, and a value wider than 32 bits makes from_chars
// report a range error; all three give nothing.
std::optional<std::uint32_t> hex_value(std::string_view text) {
    if (text.starts_with("0x")) text.remove_prefix(2);
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::string manufacturer_of(const std::vector<model::JtagIdcodePattern>& patterns) {
    if (patterns.empty()) return "Unknown";
    const auto value = hex_value(patterns.front().value);
    if (!value) return "Unknown";
    // Bit 0 of an IDCODE is a fixed marker and bits 1 to 11 hold the manufacturer code, hence the
    // shift and the 11-bit mask. Low twelve bits of 0x093, for example, give 0x049.
    switch ((*value >> 1) & 0x7FF) {
        case 0x021: return "Lattice";
        case 0x06E: return "Intel";
        case 0x049: return "AMD/Xilinx";
        default: return "Unknown";
    }
}

// The type is compared as text, and one that is not listed stays readable in the result: "12"
// becomes "TopJTAG cable type 12".
std::string cable_name(const std::string& type) {
    if (type == "6") return "FTDI FT2232";
    if (type == "9") return "USB-Blaster";
    return "TopJTAG cable type " + type;
}

// The pins of the named port (ASCII case ignored), all or the one at PortIndex.
std::vector<std::size_t> port_pins(const model::JtagDevice& device, const Element& entry) {
    std::vector<std::size_t> candidates;
    const std::string* port_name = entry.attribute("PortName");
    if (!port_name) return candidates;
    const std::string port = trimmed(*port_name);
    for (std::size_t i = 0; i < device.pins.size(); ++i) {
        if (base::equals_ascii_nocase(device.pins[i].port, port)) candidates.push_back(i);
    }
    // PortIndex counts among the matching pins in device order. With three pins on the port, 2
    // picks the third and 3 picks none, while a missing, malformed or negative index leaves all
    // three selected.
    const auto index = signed_decimal(entry.attribute("PortIndex"));
    if (!index || *index < 0) return candidates;
    if (static_cast<std::uint64_t>(*index) >= candidates.size()) return {};
    return {candidates[static_cast<std::size_t>(*index)]};
}

using Groups = std::map<std::uint64_t, std::vector<const Element*>>;

// Groups the entries by their Component index; entries without a usable one are counted.
Groups group_by_component(const Element* list, std::string_view entry_name, std::uint64_t& unmatched) {
    // An index is not compared with the number of components here; the caller counts the groups
    // that lie beyond the last one. Entries within a group keep their document order.
    Groups groups;
    for (const Element* entry : children_named(list, entry_name)) {
        const auto component = decimal<std::uint64_t>(entry->attribute("Component"));
        if (!component) {
            ++unmatched;
            continue;
        }
        groups[*component].push_back(entry);
    }
    return groups;
}

struct ComponentResult {
    model::JtagDevice device;
    TopJtagComponent report;
};

// Every failure return comes before the first change to project, so the unmatched counters are
// touched only once the component is certain to succeed. After the pin map check, unusable entries
// are skipped or counted.
Result<ComponentResult, std::string> build_component(const Element& component, std::size_t index, const std::string& slug,
                                                     const std::vector<const Element*>& nets,
                                                     const std::vector<const Element*>& signals, TopJtagProject& project) {
    ComponentResult out;
    TopJtagComponent& report = out.report;
    // Without a usable PosInChain the zero-based index is shifted by one, so the first component
    // reports position 1.
    report.position = decimal<std::uint64_t>(component.attribute("PosInChain")).value_or(index + 1);
    const std::string prefix = "Chain component " + std::to_string(report.position) + ": ";

    const Element* bsdl = component.child("BSDL");
    if (!bsdl) return err(prefix + "the project does not embed a BSDL");
    const std::string* entity_text = bsdl->attribute("Entity");
    report.entity = entity_text ? trimmed(*entity_text) : std::string();

    // The length inside the BSDL takes precedence and the component's own attribute is used only
    // when that one is absent. A malformed value in the BSDL is therefore an error and not a
    // reason to try the other.
    const Element* ir = bsdl->child("IR");
    const std::string* ir_text = ir ? ir->attribute("IRLen") : nullptr;
    if (!ir_text) ir_text = component.attribute("IRLen");
    const auto ir_length = decimal<std::uint32_t>(ir_text);
    if (!ir_length || *ir_length < 1 || *ir_length > 4096) return err(prefix + "the instruction register length is missing");

    const Element* bsr = bsdl->child("BSR");
    // Unlike the instruction register length, this one is optional: when missing or malformed, the
    // device's bsr_length stays empty.
    const auto bsr_length = bsr ? decimal<std::uint32_t>(bsr->attribute("BSRLen")) : std::nullopt;

    // The component's own choice of mapping comes first, then the default named in the BSDL. The
    // name is compared exactly, without trimming.
    const std::string* mapping_name = component.attribute("PinMapping");
    if (!mapping_name) {
        if (const Element* fallback = bsdl->child("DefaultPinMapping")) mapping_name = fallback->attribute("Name");
    }
    const auto mappings = children_named(bsdl->child("PinMappings"), "PinMapping");
    const Element* mapping = nullptr;
    if (mapping_name) {
        for (const Element* m : mappings) {
            const std::string* name = m->attribute("Name");
            if (name && *name == *mapping_name) {
                mapping = m;
                break;
            }
        }
    }
    // A missing name and a name that matches nothing both end at the first mapping. With no
    // mappings at all the pointer stays null, no pins are made and the pin map check below fails.
    if (!mapping && !mappings.empty()) mapping = mappings.front();

    model::JtagDevice& device = out.device;
    // Patterns that do not parse are dropped. The first one that remains later supplies the
    // device's IDCODE, its mask and the manufacturer, so the order matters.
    for (const Element* pattern : children_named(bsdl->child("Idcodes"), "Idcode")) {
        const std::string* value = pattern->attribute("Value");
        if (!value) continue;
        auto parsed = bsdl::parse_idcode_pattern(trimmed(*value));
        if (parsed) device.idcode_patterns.push_back(std::move(parsed.value()));
    }
    if (report.entity.empty()) return err(prefix + "The BSDL description has no entity name");

    for (const Element* map : children_named(mapping, "Map")) {
        const std::string* port = map->attribute("S");
        const std::string* pin = map->attribute("P");
        if (port && pin) bsdl::add_bsdl_pin(device.pins, report.entity, *port, *pin);
    }
    if (device.pins.empty()) return err(prefix + "The BSDL description has no pin map");

    std::vector<bsdl::BsdlPortEntry> ports;
    for (const Element* port : children_named(bsdl->child("Ports"), "Port")) {
        const std::string* name = port->attribute("N");
        const std::string* mode = port->attribute("T");
        if (name && mode) ports.push_back({*name, *mode});
    }
    bsdl::apply_port_directions(ports, device.pins);

    // The first four fields are added even when absent, as empty strings, so each keeps its index.
    // CC, DV and DR follow only as a complete set, which makes a cell either four or seven fields
    // long.
    std::vector<bsdl::BsdlRawCell> cells;
    for (const Element* cell : children_named(bsr, "Cell")) {
        const auto number = decimal<std::uint32_t>(cell->attribute("N"));
        if (!number) continue;
        bsdl::BsdlRawCell raw{*number, {}};
        for (std::string_view key : {"T", "P", "F", "SB"}) {
            const std::string* value = cell->attribute(key);
            raw.fields.push_back(value ? *value : std::string());
        }
        const std::string* cc = cell->attribute("CC");
        const std::string* dv = cell->attribute("DV");
        const std::string* dr = cell->attribute("DR");
        if (cc && dv && dr) raw.fields.insert(raw.fields.end(), {*cc, *dv, *dr});
        cells.push_back(std::move(raw));
    }
    bsdl::apply_boundary_cells(std::move(cells), device.pins);

    bsdl::BsdlOpcodeTable opcodes;
    for (const Element* instruction : children_named(ir, "Instruction")) {
        const std::string* name = instruction->attribute("Name");
        const Element* code = instruction->child("Code");
        const std::string* bits = code ? code->attribute("Value") : nullptr;
        if (name && bits) bsdl::insert_instruction_opcode(opcodes, *name, *bits);
    }
    static constexpr std::array<std::string_view, 3> kSampleNames = {"SAMPLE", "SAMPLE_PRELOAD", "SAMPLE/PRELOAD"};
    static constexpr std::array<std::string_view, 1> kIdcodeNames = {"IDCODE"};

    // For the slug "board" and position 2 the id is "topjtag-board-2".
    device.id = "topjtag-" + slug + "-" + std::to_string(report.position);
    device.name = report.entity;
    device.part_number = report.entity;
    device.manufacturer = manufacturer_of(device.idcode_patterns);
    device.ir_length = *ir_length;
    device.bsr_length = bsr_length;
    if (!device.idcode_patterns.empty()) {
        device.idcode = device.idcode_patterns.front().value;
        device.idcode_mask = device.idcode_patterns.front().mask;
    }
    device.sample_instruction = bsdl::find_instruction(opcodes, kSampleNames);
    device.idcode_instruction = bsdl::find_instruction(opcodes, kIdcodeNames);

    report.read_idcode = read_idcode_bits(component.attribute("Idcode"));
    // Without a read IDCODE or without patterns the match result stays empty, which keeps "not
    // comparable" apart from "does not match".
    if (report.read_idcode && !device.idcode_patterns.empty()) {
        bool matches = false;
        for (const model::JtagIdcodePattern& pattern : device.idcode_patterns) {
            const auto value = hex_value(pattern.value);
            const auto mask = hex_value(pattern.mask);
            // The XOR leaves the bits that differ and the mask keeps those that count. With
            // pattern 0x10000093 and mask 0x0FFFFFFF, a read value of 0x20000093 differs by
            // 0x30000000, which the mask clears, so it matches.
            if (value && mask && ((*report.read_idcode ^ *value) & *mask) == 0) matches = true;
        }
        report.idcode_matches_bsdl = matches;
    }

    for (const Element* net : nets) {
        const std::string* name = net->attribute("Name");
        const std::vector<std::size_t> found = name ? port_pins(device, *net) : std::vector<std::size_t>{};
        const std::string net_name = name ? trimmed(*name) : std::string();
        // An entry is counted once, whether its name, its port or its index was the part that
        // could not be used.
        if (net_name.empty() || found.empty()) {
            ++project.unmatched_nets;
            continue;
        }
        for (std::size_t pin : found) {
            // A pin that already carries the net's name gets no custom name and does not count as
            // renamed.
            if (device.pins[pin].name == net_name) continue;
            device.pins[pin].custom_name = net_name;
            ++report.renamed_pins;
        }
    }

    // shown keeps the pins in order of first mention while listed rejects repeats: signals that
    // resolve to pins 4, 1 and 4 leave 4, 1.
    std::vector<std::size_t> shown;
    std::set<std::size_t> listed;
    for (const Element* signal : signals) {
        const std::vector<std::size_t> found = port_pins(device, *signal);
        if (found.empty()) {
            ++project.unmatched_signals;
            continue;
        }
        for (std::size_t pin : found) {
            if (listed.insert(pin).second) shown.push_back(pin);
        }
    }
    // If no signal found a pin, the order and visibility the pins already have are left alone;
    // otherwise all pins would end up hidden.
    if (!shown.empty()) {
        std::uint32_t place = 0;
        for (std::size_t pin : shown) {
            device.pins[pin].display_order = place++;
            // A listed pin whose direction is not a signal keeps its place in the order but stays
            // hidden, so waveform_pins can be lower than the number of pins listed.
            device.pins[pin].visible = model::direction_is_signal(device.pins[pin].direction);
        }
        // The remaining pins continue the numbering, so no two pins share a place. In a device of
        // five pins with 4 and 1 shown, those take places 0 and 1, and pins 0, 2 and 3 take 2, 3
        // and 4.
        for (std::size_t i = 0; i < device.pins.size(); ++i) {
            if (listed.contains(i)) continue;
            device.pins[i].display_order = place++;
            device.pins[i].visible = false;
        }
        for (const model::Pin& pin : device.pins) report.waveform_pins += pin.visible ? 1 : 0;
    }
    return out;
}

}  // namespace

// Works byte by byte and does not merge inner dashes: "My Board (v2)" becomes "my-board--v2-" and,
// once trimmed, "my-board--v2". A character of two UTF-8 bytes turns into two dashes.
std::string project_slug(std::string_view file_stem) {
    std::string slug;
    for (char c : file_stem) {
        if (c >= '0' && c <= '9') {
            slug += c;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            slug += base::ascii_lower_char(c);
        } else {
            slug += '-';
        }
    }
    const std::size_t first = slug.find_first_not_of('-');
    if (first == std::string::npos) return "project";
    slug = slug.substr(first, slug.find_last_not_of('-') - first + 1);
    if (slug.size() > 48) slug.resize(48);
    return slug;
}

Result<TopJtagProject, std::string> parse_topjtag_project(std::string_view text, std::string_view file_stem) {
    auto tree = read_element_tree(text);
    if (!tree) return err(std::move(tree.error()));
    const Element& root = tree.value();
    if (root.name != "CorsicaProbe") return err(std::string("This is not a TopJTAG Probe project (no CorsicaProbe element)"));
    const auto components = children_named(root.child("Components"), "Component");
    if (components.empty()) return err(std::string("The TopJTAG project has no chain components"));

    TopJtagProject project;
    const std::string slug = project_slug(file_stem);
    if (const Element* cable = root.child("Cable")) {
        if (const std::string* type = cable->attribute("Type")) project.cable = cable_name(trimmed(*type));
    }
    // Every child counts here, whatever its name, since buses and watch entries are reported only
    // as a number.
    if (const Element* buses = root.child("Buses")) project.skipped_buses = buses->children.size();
    if (const Element* watch = root.child("Watch")) project.skipped_watch = watch->children.size();

    const Groups nets = group_by_component(root.child("Nets"), "Net", project.unmatched_nets);
    const Groups signals = group_by_component(root.child("Waveform"), "Signal", project.unmatched_signals);
    // build_component is never called for an index past the last component, so these entries would
    // vanish without being counted. With two components, three nets under index 2 add three.
    for (const auto& [index, entries] : nets) {
        if (index >= components.size()) project.unmatched_nets += entries.size();
    }
    for (const auto& [index, entries] : signals) {
        if (index >= components.size()) project.unmatched_signals += entries.size();
    }

    // A lasting empty list lets both branches of the conditionals below yield a reference, so no
    // group is copied for the call.
    static const std::vector<const Element*> kNone;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const auto net_group = nets.find(i);
        const auto signal_group = signals.find(i);
        auto built = build_component(*components[i], i, slug, net_group == nets.end() ? kNone : net_group->second,
                                     signal_group == signals.end() ? kNone : signal_group->second, project);
        // One failed component discards the devices built before it; a partial chain is never
        // returned.
        if (!built) return err(std::move(built.error()));
        project.devices.push_back(std::move(built.value().device));
        project.components.push_back(std::move(built.value().report));
    }
    return project;
}

}  // namespace qv::formats::topprobe
