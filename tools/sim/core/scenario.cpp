/*
 * Turns scenario JSON into a checked Scenario, and answers lookups of chains and of the boundary
 * cells behind a port. One FieldReader passes through all the read helpers and gathers failures,
 * so parsing mostly carries on after a bad field and the result is refused once at the end. Chains
 * are read first, because FTDI cables, debug probes and tool cables name them and those names are
 * checked against the finished map. Within a device, values from its BSDL come first, explicit
 * JSON fields override them, and generators come last because they need the final boundary length
 * and cells.
 */
#include "scenario.h"

#include <cerrno>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/arm_debug_port_reader.h"
#include "core/field_reader.h"

namespace qv::sim {

namespace {

using nlohmann::json;

// The leftmost character ends up as the most significant bit, so "0110" gives 6 and bit 0 is the
// last character. Any character other than '1' counts as 0.
std::uint64_t opcode_value(const std::string& bits) {
    std::uint64_t v = 0;
    for (char c : bits) v = (v << 1) | (c == '1' ? 1u : 0u);
    return v;
}

// Every field is read whatever the kind, with the struct's own defaults for absent keys; level_at
// later uses only those its kind needs. An unknown kind or time base is recorded in r and leaves
// the default in place.
PinGenerator read_generator(FieldReader& r, const json& g, const std::string& where) {
    PinGenerator gen;
    const std::string kind = r.text(g, "kind", "constant", where);
    // Pulse sets its level to 1 here, before "level" is read below with gen.level as the default.
    // A pulse without a level is therefore active high, while a constant without one stays at 0.
    if (kind == "constant") gen.kind = GeneratorKind::Constant;
    else if (kind == "clock") gen.kind = GeneratorKind::Clock;
    else if (kind == "pulse") gen.kind = GeneratorKind::Pulse, gen.level = 1;
    else if (kind == "counter") gen.kind = GeneratorKind::Counter;
    else if (kind == "step") gen.kind = GeneratorKind::Step;
    else r.fail(where + ".kind", "unknown generator kind '" + kind + "'");
    const std::string base = r.text(g, "time_base", "capture", where);
    if (base == "capture") gen.time_base = TimeBase::Capture;
    else if (base == "microsecond") gen.time_base = TimeBase::Microsecond;
    else if (base == "host_clock") gen.time_base = TimeBase::HostClock;
    else r.fail(where + ".time_base", "expected \"capture\", \"microsecond\" or \"host_clock\"");
    gen.level = r.integer(g, "level", gen.level, where);
    gen.period = r.u64(g, "period", gen.period, where);
    gen.width = r.u64(g, "width", gen.width, where);
    gen.offset = r.u64(g, "offset", gen.offset, where);
    gen.bit = r.integer(g, "bit", gen.bit, where);
    gen.divider = r.u64(g, "divider", gen.divider, where);
    gen.at = r.u64(g, "at", gen.at, where);
    gen.from = r.integer(g, "from", gen.from, where);
    gen.to = r.integer(g, "to", gen.to, where);
    return gen;
}

// Control cells start at their disable value (pins in high impedance); a generator with
// "drive": true on an output pin enables its driver.
void default_control_levels(TapSpec& tap) {
    // Without a BSDL there are no cell descriptions to take disable values from, so the map stays
    // empty.
    if (!tap.bsdl) return;
    for (const BsdlCell& cell : tap.bsdl->cells) {
        // Negative numbers mark a cell with no control cell or no disable value. Several cells may
        // share one control cell; they write the same key, and the last one in cell order stands.
        if (cell.control_cell >= 0 && cell.disable_value >= 0)
            tap.control_levels[cell.control_cell] = cell.disable_value;
    }
}

// Fills one device in layers: BSDL, then explicit fields, then debug port opcodes, BYPASS and
// generators. Some errors return early and leave the TapSpec partly filled, which is harmless only
// because parse_scenario refuses the whole scenario once a failure is recorded.
void read_tap(FieldReader& r, const json& d, const std::filesystem::path& base, TapSpec& tap,
              const std::string& where) {
    if (!d.is_object()) {
        r.fail(where, "expected an object");
        return;
    }
    const std::string bsdl_path = r.text(d, "bsdl", "", where);
    if (!bsdl_path.empty()) {
        // A relative BSDL path is resolved against the base directory handed to parse_scenario,
        // not the process's working directory.
        std::filesystem::path p = std::filesystem::path(bsdl_path).is_absolute() ? std::filesystem::path(bsdl_path) : base / bsdl_path;
        std::ifstream in(p, std::ios::binary);
        if (!in) {
            r.fail(where + ".bsdl", "cannot read " + p.string());
            return;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        auto summary = read_bsdl_summary(ss.str());
        if (!summary) {
            r.fail(where + ".bsdl", summary.error());
            return;
        }
        tap.bsdl = std::move(summary.value());
        tap.name = tap.bsdl->entity;
        tap.ir_length = tap.bsdl->ir_length;
        tap.boundary_length = tap.bsdl->boundary_length;
        tap.idcode = tap.bsdl->idcode;
        // BSDL may list several opcodes for one instruction; only the first is kept, since the map
        // holds one value per name.
        for (const auto& [name, codes] : tap.bsdl->opcodes) tap.opcodes[name] = opcode_value(codes.front());
        default_control_levels(tap);
    }
    // The name must be settled before the two tool-specific names, which fall back to it. With no
    // "name" key, the BSDL entity serves for all three.
    tap.name = r.text(d, "name", tap.name, where);
    tap.vivado_part = r.text(d, "vivado_part", tap.name, where);
    tap.quartus_name = r.text(d, "quartus_name", tap.name, where);
    tap.ir_length = r.integer(d, "ir_length", tap.ir_length, where);
    tap.boundary_length = r.integer(d, "boundary_length", tap.boundary_length, where);
    tap.default_level = r.integer(d, "default_level", 0, where);
    // Three cases: an absent key keeps the BSDL's IDCODE, an explicit null removes it, and a
    // number replaces it.
    if (d.contains("idcode")) {
        if (d.at("idcode").is_null()) tap.idcode.reset();
        else if (auto v = r.number(d.at("idcode"), where + ".idcode")) tap.idcode = static_cast<std::uint32_t>(*v);
    }
    // Checked after the override, so a length from the BSDL and one from the JSON meet the same
    // limits.
    if (tap.ir_length < 2 || tap.ir_length > 64) r.fail(where + ".ir_length", "must be 2 to 64");
    if (tap.boundary_length < 0 || tap.boundary_length > 1 << 20)
        r.fail(where + ".boundary_length", "must be 0 to 1048576");
    if (d.contains("instructions")) {
        const json& ins = d.at("instructions");
        if (!ins.is_object()) r.fail(where + ".instructions", "expected an object of binary opcodes");
        else
            for (const auto& [name, code] : ins.items()) {
                // The length test uses the final IR length, so "ir_length" has to be read before
                // this block. With a length of 4, "0110" is accepted as 6 and "110" is refused. A
                // name already taken from the BSDL is overwritten.
                if (!code.is_string() || static_cast<int>(code.get<std::string>().size()) != tap.ir_length)
                    r.fail(where + ".instructions." + name, "expected a binary opcode of the IR length");
                else tap.opcodes[name] = opcode_value(code.get<std::string>());
            }
    }
    tap.control_design = d.contains("control_design");
    if (d.contains("arm_debug_port")) {
        tap.arm_debug_port.emplace();
        read_arm_debug_port(r, d.at("arm_debug_port"), *tap.arm_debug_port, where + ".arm_debug_port");
        // A JTAG-DP's fixed instructions, unless the scenario names them.
        if (tap.ir_length != 4) r.fail(where + ".ir_length", "an ARM debug port has a 4-bit IR");
        // emplace leaves an existing entry alone, so opcodes from "instructions" or the BSDL win
        // over these defaults. This must therefore run after both have been read.
        for (const auto& [name, code] : {std::pair{"ABORT", 0x8u}, {"DPACC", 0xAu}, {"APACC", 0xBu}, {"IDCODE", 0xEu}})
            tap.opcodes.emplace(name, code);
    }
    // The default is all ones across the IR: a length of 4 gives 0xF. A length of 64 needs its own
    // branch, because shifting a 64-bit value by 64 is undefined.
    if (!tap.opcodes.contains("BYPASS")) tap.opcodes["BYPASS"] = (tap.ir_length >= 64) ? ~0ull : ((1ull << tap.ir_length) - 1);
    if (d.contains("generators")) {
        const json& gens = d.at("generators");
        if (!gens.is_array()) {
            r.fail(where + ".generators", "expected an array");
            return;
        }
        for (std::size_t i = 0; i < gens.size(); ++i) {
            const std::string gw = where + ".generators[" + std::to_string(i) + "]";
            const json& g = gens[i];
            if (!g.is_object()) {
                r.fail(gw, "expected an object");
                continue;
            }
            PinGenerator gen = read_generator(r, g, gw);
            std::vector<int> cells;
            // The cell number gets its range check in the loop further down, together with cells
            // found through a port.
            if (g.contains("cell")) cells.push_back(r.integer(g, "cell", 0, gw));
            // "port" wins over "pin", which is only its fallback; either may hold a port name or a
            // package pin, since the lookup accepts both.
            const std::string port = r.text(g, "port", r.text(g, "pin", "", gw), gw);
            if (!port.empty()) {
                if (!tap.bsdl) {
                    r.fail(gw, "a port or pin needs a device read from BSDL");
                    continue;
                }
                // This assignment replaces a number given by "cell", so when both are present the
                // port decides.
                cells = level_cells_of_port(*tap.bsdl, port);
                if (cells.empty()) r.fail(gw, "the BSDL has no boundary cell for '" + port + "'");
                // Enabling a driver means capturing the opposite of its disable value: a cell
                // disabled by 1 gets control level 0. This overwrites the level
                // default_control_levels stored earlier, and it affects every output that shares
                // the control cell.
                if (r.flag(g, "drive", false, gw)) {
                    for (const BsdlCell& cell : tap.bsdl->cells)
                        if (std::find(cells.begin(), cells.end(), cell.number) != cells.end() &&
                            cell.control_cell >= 0 && cell.disable_value >= 0)
                            tap.control_levels[cell.control_cell] = 1 - cell.disable_value;
                }
            }
            if (cells.empty() && port.empty()) r.fail(gw, "needs a cell, port or pin");
            // Each cell gets its own copy of the generator. A port with both an input and an
            // output cell thus shows the same waveform in the two.
            for (int c : cells) {
                // An out-of-range cell is still added to drives, but the recorded failure keeps
                // the scenario from reaching a caller.
                if (c < 0 || c >= tap.boundary_length) r.fail(gw, "cell outside the boundary register");
                tap.drives.push_back(CellDrive{c, gen});
            }
        }
    }
}

// Overlays the JSON fields on the identity passed in, so absent keys keep the caller's values. It
// always returns a value; the optional matches the opens_as field that takes one.
std::optional<DeviceIdentity> read_identity(FieldReader& r, const json& f, const std::string& where,
                                            DeviceIdentity id) {
    static const std::map<std::string, std::uint32_t> kTypes = {
        {"FT2232C", 4}, {"FT232R", 5}, {"FT2232H", 6}, {"FT4232H", 7}, {"FT232H", 8},
        {"FT_X_SERIES", 9}, {"FT4232HA", 24}};
    id.description = r.text(f, "description", id.description, where);
    id.serial = r.text(f, "serial", id.serial, where);
    if (f.contains("type")) {
        const json& t = f.at("type");
        // The type may be one of the names in the table or a plain number. Names match exactly,
        // including case, and the incoming type stays if no number can be read.
        if (t.is_string() && kTypes.contains(t.get<std::string>())) id.type = kTypes.at(t.get<std::string>());
        else id.type = static_cast<std::uint32_t>(r.number(t, where + ".type").value_or(id.type));
    }
    id.vid = static_cast<std::uint16_t>(r.u64(f, "vid", id.vid, where));
    id.pid = static_cast<std::uint16_t>(r.u64(f, "pid", id.pid, where));
    return id;
}

// Optional faults are assigned only when their key is present, because an empty optional means the
// fault is off while 0 is a real setting. For example, "unplug_after_reads": 0 is stored as a
// limit of zero, not as no limit.
void read_faults(FieldReader& r, const json& f, FtdiFaults& faults, const std::string& where) {
    if (!f.is_object()) {
        r.fail(where, "expected an object");
        return;
    }
    if (f.contains("status")) {
        for (const auto& [fn, v] : f.at("status").items()) {
            StatusOverride o;
            // An override is either an object, which can limit the range of calls, or a bare
            // number, which keeps the struct's defaults and so applies from the first call without
            // end. With from_call 3 and calls 2 the object form describes a window of two calls
            // starting at the third.
            if (v.is_object()) {
                o.status = static_cast<std::uint32_t>(r.u64(v, "status", 4, where + ".status." + fn));
                o.from_call = r.u64(v, "from_call", 1, where + ".status." + fn);
                o.calls = r.u64(v, "calls", o.calls, where + ".status." + fn);
            } else {
                o.status = static_cast<std::uint32_t>(r.number(v, where + ".status." + fn).value_or(4));
            }
            faults.status[fn] = o;
        }
    }
    if (f.contains("sync_reply")) faults.sync_reply = r.bytes(f.at("sync_reply"), where + ".sync_reply");
    faults.corrupt_bit_reads = r.flag(f, "corrupt_bit_reads", false, where);
    if (f.contains("max_tck_hz")) faults.max_tck_hz = static_cast<std::uint32_t>(r.u64(f, "max_tck_hz", 0, where));
    faults.stray_after_writes = r.u64(f, "stray_after_writes", 0, where);
    if (f.contains("stray_bytes")) faults.stray_bytes = r.bytes(f.at("stray_bytes"), where + ".stray_bytes");
    if (f.contains("unplug_after_reads")) faults.unplug_after_reads = r.u64(f, "unplug_after_reads", 0, where);
    if (f.contains("write_accepts_max")) faults.write_accepts_max = r.u64(f, "write_accepts_max", 0, where);
    // The swapped-in device starts from the default identity, not from that of the cable it
    // replaces, so any description or serial it should show must be spelled out.
    if (f.contains("opens_as")) faults.opens_as = read_identity(r, f.at("opens_as"), where + ".opens_as", {});
    if (f.contains("open_denied")) {
        // The scenario uses symbolic names because errno numbers belong to the platform; they
        // become this host's values here.
        const std::string name = r.text(f, "open_denied", "", where);
        if (name == "EACCES") faults.open_denied_errno = EACCES;
        else if (name == "EPERM") faults.open_denied_errno = EPERM;
        else r.fail(where + ".open_denied", "expected \"EACCES\" or \"EPERM\"");
    }
    faults.corrupt_reads_after = r.u64(f, "corrupt_reads_after", 0, where);
    faults.corrupt_read_xor = static_cast<std::uint8_t>(r.u64(f, "corrupt_read_xor", 0, where));
}

// One reader serves quartus, jtagconfig and vivado, so a knob meant for one tool is accepted under
// the others without complaint.
ToolKnobs read_knobs(FieldReader& r, const json& k, const std::string& where) {
    ToolKnobs knobs;
    if (!k.is_object()) {
        r.fail(where, "expected an object");
        return knobs;
    }
    knobs.start_delay_ms = r.u64(k, "start_delay_ms", 0, where);
    knobs.shift_delay_us = r.u64(k, "shift_delay_us", 0, where);
    knobs.chatter = r.strings(k, "chatter", where);
    knobs.stderr_text = r.text(k, "stderr_text", "", where);
    // The key test keeps "absent" apart from 0, which would mean failing with no successful shift.
    // The same holds for exit_code and stdout_total_bytes below.
    if (k.contains("fail_after_samples")) knobs.fail_after_samples = r.u64(k, "fail_after_samples", 0, where);
    knobs.fail_message = r.text(k, "fail_message", knobs.fail_message, where);
    if (k.contains("exit_code")) knobs.exit_code = r.integer(k, "exit_code", 0, where);
    knobs.never_ready = r.flag(k, "never_ready", false, where);
    knobs.grandchild_hold_ms = r.u64(k, "grandchild_hold_ms", 0, where);
    if (k.contains("stdout_total_bytes")) knobs.stdout_total_bytes = r.u64(k, "stdout_total_bytes", 0, where);
    knobs.hang_ms = r.u64(k, "hang_ms", 0, where);
    knobs.devices_only_with_n = r.flag(k, "devices_only_with_n", false, where);
    knobs.open_error = r.text(k, "open_error", "", where);
    knobs.lock_error = r.text(k, "lock_error", "", where);
    knobs.connect_error = r.text(k, "connect_error", "", where);
    return knobs;
}

// An absent key gives an empty list without an error. Chain names are stored as written and
// checked later by parse_scenario, once both tools' cables are read.
std::vector<CableSpec> read_cables(FieldReader& r, const json& tool, const char* key, const std::string& where) {
    std::vector<CableSpec> out;
    if (!tool.contains(key)) return out;
    const json& list = tool.at(key);
    if (!list.is_array()) {
        r.fail(where + "." + key, "expected an array");
        return out;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string cw = where + "." + key + "[" + std::to_string(i) + "]";
        CableSpec c;
        c.name = r.text(list[i], "name", "", cw);
        c.chain = r.text(list[i], "chain", "", cw);
        c.serial = r.text(list[i], "serial", "", cw);
        if (c.name.empty()) r.fail(cw + ".name", "is required");
        out.push_back(std::move(c));
    }
    return out;
}

// The defaults give each list entry its own place on the bus: with prefix "2-" and bus 2, index 0
// becomes busid "2-1", device 2, and index 1 becomes "2-2", device 3. Explicit values are not
// compared with other entries, so duplicates pass.
UsbSpec read_usb(FieldReader& r, const json& obj, const std::string& where, const std::string& bus_prefix, int busnum,
                 std::size_t index) {
    UsbSpec u;
    u.busid = r.text(obj, "busid", bus_prefix + std::to_string(index + 1), where);
    u.vid = static_cast<std::uint16_t>(r.u64(obj, "vid", 0, where));
    u.pid = static_cast<std::uint16_t>(r.u64(obj, "pid", 0, where));
    u.serial = r.text(obj, "serial", "", where);
    u.product = r.text(obj, "product", "", where);
    u.manufacturer = r.text(obj, "manufacturer", "", where);
    u.busnum = r.integer(obj, "busnum", busnum, where);
    u.devnum = r.integer(obj, "devnum", static_cast<int>(index) + 2, where);
    return u;
}

}  // namespace

Result<Scenario, std::string> parse_scenario(std::string_view json_text, const std::filesystem::path& base_dir) {
    // The last argument turns exceptions off; malformed text comes back as a discarded value,
    // which the next line tests along with a root that is not an object.
    json doc = json::parse(json_text.begin(), json_text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return err(std::string("scenario is not a JSON object"));
    FieldReader r;
    Scenario s;
    s.base_dir = base_dir;
    s.name = r.text(doc, "name", "", "scenario");
    // The type is tested before get<double>, and zero is allowed while negative values are
    // refused.
    if (doc.contains("time_scale")) {
        if (doc.at("time_scale").is_number() && doc.at("time_scale").get<double>() >= 0)
            s.time_scale = doc.at("time_scale").get<double>();
        else r.fail("scenario.time_scale", "expected a non-negative number");
    }
    s.pace_to_tck = r.flag(doc, "pace_to_tck", false, "scenario");
    s.d2xx_list_status = static_cast<std::uint32_t>(r.u64(doc, "d2xx_list_status", 0, "scenario"));

    if (doc.contains("chains")) {
        const json& chains = doc.at("chains");
        if (!chains.is_object()) r.fail("scenario.chains", "expected an object of named chains");
        else
            for (const auto& [name, c] : chains.items()) {
                const std::string where = "chains." + name;
                ChainSpec chain;
                chain.name = name;
                if (!c.is_object() || !c.contains("devices") || !c.at("devices").is_array()) {
                    r.fail(where, "expected an object with a devices array");
                    // The chain is not stored, so any cable that names it is reported as having no
                    // such chain as well.
                    continue;
                }
                for (std::size_t i = 0; i < c.at("devices").size(); ++i) {
                    TapSpec tap;
                    read_tap(r, c.at("devices")[i], base_dir, tap, where + ".devices[" + std::to_string(i) + "]");
                    chain.taps.push_back(std::move(tap));
                }
                // Left empty when the key is absent, so a line stuck at 0 can be told from one
                // that works.
                if (c.contains("tdo_stuck")) chain.tdo_stuck = r.integer(c, "tdo_stuck", 0, where);
                chain.nominal_tck_hz = static_cast<std::uint32_t>(r.u64(c, "nominal_tck_hz", chain.nominal_tck_hz, where));
                // Zero is refused because the rate is what simulated time is derived from.
                if (chain.nominal_tck_hz == 0) r.fail(where + ".nominal_tck_hz", "must be above 0");
                s.chains[name] = std::move(chain);
            }
    }

    if (doc.contains("ftdi")) {
        const json& list = doc.at("ftdi");
        if (!list.is_array()) r.fail("scenario.ftdi", "expected an array");
        else
            for (std::size_t i = 0; i < list.size(); ++i) {
                const std::string where = "ftdi[" + std::to_string(i) + "]";
                const json& f = list[i];
                FtdiSpec spec;
                // The fallback only satisfies the optional return type; read_identity always
                // supplies a value.
                spec.identity = read_identity(r, f, where, {}).value_or(DeviceIdentity{});
                spec.chain = r.text(f, "chain", "", where);
                // An empty chain is legal and means nothing is attached; a non-empty one must
                // already be in s.chains, which is why the chains block has to come before this
                // one.
                if (!spec.chain.empty() && !s.chains.contains(spec.chain))
                    r.fail(where + ".chain", "no chain named '" + spec.chain + "'");
                // The first FTDI cable defaults to "1-1" as device 2 on bus 1. The "usb" and
                // "debug_probes" lists use the prefixes "2-" and "3-", so default bus ids do not
                // collide between the lists.
                spec.busid = r.text(f, "busid", "1-" + std::to_string(i + 1), where);
                spec.busnum = r.integer(f, "busnum", 1, where);
                spec.devnum = r.integer(f, "devnum", static_cast<int>(i) + 2, where);
                if (f.contains("faults")) read_faults(r, f.at("faults"), spec.faults, where + ".faults");
                s.ftdi.push_back(std::move(spec));
            }
    }

    if (doc.contains("usb")) {
        const json& list = doc.at("usb");
        if (!list.is_array()) r.fail("scenario.usb", "expected an array");
        else
            for (std::size_t i = 0; i < list.size(); ++i)
                s.usb.push_back(read_usb(r, list[i], "usb[" + std::to_string(i) + "]", "2-", 2, i));
    }

    if (doc.contains("debug_probes")) {
        const json& list = doc.at("debug_probes");
        if (!list.is_array()) r.fail("scenario.debug_probes", "expected an array");
        else
            for (std::size_t i = 0; i < list.size(); ++i) {
                const std::string where = "debug_probes[" + std::to_string(i) + "]";
                DebugProbeSpec probe;
                probe.usb = read_usb(r, list[i], where, "3-", 3, i);
                probe.chain = r.text(list[i], "chain", "", where);
                probe.openocd_target = r.text(list[i], "openocd_target", "", where);
                // Unlike an FTDI cable, a probe gets no exemption for an empty name: it has to be
                // attached to a chain that exists.
                if (!s.chains.contains(probe.chain)) r.fail(where + ".chain", "no chain named '" + probe.chain + "'");
                s.debug_probes.push_back(std::move(probe));
            }
    }

    // Returns null both for an absent section and for one of the wrong type, but records a failure
    // only for the latter. The pointer refers into doc, so it must not outlive this function.
    auto tool = [&](const char* key) -> const json* {
        if (!doc.contains(key)) return nullptr;
        if (!doc.at(key).is_object()) {
            r.fail(std::string("scenario.") + key, "expected an object");
            return nullptr;
        }
        return &doc.at(key);
    };
    if (const json* q = tool("quartus")) {
        s.quartus_cables = read_cables(r, *q, "cables", "quartus");
        s.quartus = read_knobs(r, *q, "quartus");
    }
    // Without the section the default ToolKnobs stay in place, so the tool runs with no faults.
    if (const json* j = tool("jtagconfig")) s.jtagconfig = read_knobs(r, *j, "jtagconfig");
    if (const json* v = tool("vivado")) {
        s.vivado_targets = read_cables(r, *v, "targets", "vivado");
        s.vivado = read_knobs(r, *v, "vivado");
    }
    // Both tools' cables are checked in one pass after they are read. An empty chain is allowed,
    // as it is for FTDI.
    for (const auto* list : {&s.quartus_cables, &s.vivado_targets})
        for (const CableSpec& c : *list)
            if (!c.chain.empty() && !s.chains.contains(c.chain))
                r.fail("cable " + c.name, "no chain named '" + c.chain + "'");

    // The single exit for all failures recorded since the reader was created. Any new check must
    // report through r before this point, or the scenario is returned as valid.
    if (r.failed()) return err(r.error);
    return s;
}

// Passes the file's own directory as the base, so BSDL paths can be written relative to the
// scenario file. Parse errors are prefixed with the file name alone, without its directory.
Result<Scenario, std::string> load_scenario_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return err("cannot read scenario " + path.string());
    std::stringstream ss;
    ss << in.rdbuf();
    auto scenario = parse_scenario(ss.str(), path.parent_path());
    if (!scenario) return err(path.filename().string() + ": " + scenario.error());
    return scenario;
}

// The pointer refers to the entry inside the scenario's map, so it stays valid only while that
// scenario lives and keeps the entry.
const ChainSpec* find_chain(const Scenario& scenario, const std::string& name) {
    auto it = scenario.chains.find(name);
    return it == scenario.chains.end() ? nullptr : &it->second;
}

std::vector<int> level_cells_of_port(const BsdlSummary& bsdl, const std::string& port_or_pin) {
    std::string port = port_or_pin;
    bool known = false;
    // Port names are tried first, so a string that is both a port and a package pin is taken as
    // the port.
    for (const auto& [p, pin] : bsdl.pin_map) {
        if (p == port_or_pin) known = true;
    }
    // If a pin maps to several entries, the last one wins. If nothing matches, the given name is
    // kept and the cell search below normally finds nothing.
    if (!known) {
        for (const auto& [p, pin] : bsdl.pin_map)
            if (pin == port_or_pin) port = p;
    }
    std::vector<int> cells;
    for (const BsdlCell& cell : bsdl.cells) {
        // The comparison is exact, so a name in a different case from the summary's finds no
        // cells.
        if (cell.port != port) continue;
        const std::string& f = cell.function;
        // Cells with other functions, such as control cells, are left out because they do not
        // carry the port's level; read_tap sets control levels separately.
        if (f == "input" || f == "output2" || f == "output3" || f == "bidir" || f == "clock" ||
            f == "observe_only")
            cells.push_back(cell.number);
    }
    return cells;
}

}  // namespace qv::sim
