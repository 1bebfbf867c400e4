/*
 * Plays the FPGA side of a framed request and reply protocol over virtual JTAG. A data shift hands
 * back the reply left by the previous one, then decodes the new frame, applies it to the state and
 * builds the next reply, so a host needs a further shift to see its answer. State and fault knobs
 * pass between processes through load and save. The selected instruction and the pending reply are
 * not saved, so a request and the reading of its reply must use the same object.
 */
#include "core/control_design.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace qv::sim {
namespace {

using nlohmann::json;

constexpr std::uint32_t kIdentity = 0x514D5632;  // the identity word the host expects
constexpr std::uint16_t kToBoard = 0xC74A;
constexpr std::uint16_t kFromBoard = 0x4AC7;
// Under this instruction a shift only reads; the bits shifted in are ignored, so polling cannot
// raise the error flag.
constexpr std::uint32_t kReadReply = 15;

// Both places that build a Frame use positional initialisers, so the member order matters. It
// differs from the byte order on the wire.
struct Frame {
    std::uint64_t session = 0;
    std::uint64_t tag = 0;
    std::uint32_t value = 0;
    std::uint32_t sequence = 0;
    std::uint8_t opcode = 0;
};

// The common reflected CRC-32, as in zlib: low bit first, starting from all ones and inverted at
// the end.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// Writes little-endian, with the width taken from the argument's type, so changing a Frame field's
// type changes the layout. The value must end within the 32 bytes.
template <typename T>
void put(std::array<std::uint8_t, 32>& b, int at, T v) {
    for (std::size_t i = 0; i < sizeof(T); ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

template <typename T>
T get(const std::array<std::uint8_t, 32>& b, int at) {
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(b[at + i]) << (8 * i));
    return v;
}

std::string reply_text(const Frame& f, bool bad_check) {
    std::array<std::uint8_t, 32> b{};
    put(b, 4, f.sequence);
    put(b, 8, f.value);
    put(b, 12, f.tag);
    put(b, 20, f.session);
    b[28] = f.opcode;
    b[29] = 2;
    put(b, 30, kFromBoard);
    // The check covers bytes 4-31, so it is computed after they are all filled. The fault flips a
    // single bit, which is enough to guarantee a mismatch.
    put(b, 0, crc32(b.data() + 4, 28) ^ (bad_check ? 0x00010000u : 0u));
    std::string text;
    char pair[3];
    for (int k = 0; k < 32; ++k) {
        // Byte 31 is printed first, making the text one big number with its top digits in front:
        // kFromBoard puts "4AC7" at the start.
        std::snprintf(pair, sizeof pair, "%02X", b[31 - k]);
        text += pair;
    }
    return text;
}

// A request frame, or nothing when its digits, check, magic or version are wrong.
std::optional<Frame> request_of(std::string_view hex) {
    if (hex.size() != 64) return std::nullopt;
    std::array<std::uint8_t, 32> b{};
    for (int k = 0; k < 32; ++k) {
        unsigned byte = 0;
        if (std::sscanf(std::string(hex.substr(2 * k, 2)).c_str(), "%2x", &byte) != 1) return std::nullopt;
        // Undoes the byte order of reply_text: the first digit pair is byte 31 and the last is
        // byte 0.
        b[31 - k] = static_cast<std::uint8_t>(byte);
    }
    if (crc32(b.data() + 4, 28) != get<std::uint32_t>(b, 0) || get<std::uint16_t>(b, 30) != kToBoard || b[29] != 2)
        return std::nullopt;
    return Frame{get<std::uint64_t>(b, 20), get<std::uint64_t>(b, 12), get<std::uint32_t>(b, 8),
                 get<std::uint32_t>(b, 4), b[28]};
}

// These names are what the fault knobs are compared with. Opcodes 2, 3 and 4 share "command", so a
// knob cannot single out one of them.
std::string opcode_name(std::uint8_t op) {
    switch (op) {
        case 0: return "discover";
        case 1: return "state";
        case 5: return "result";
        case 11: return "initialize";
        default: return "command";
    }
}

// Bit 8 is the inverse of control bit 0, bit 9 copies control bit 1, and six input bits start at
// bit 10. Core status 0x5A, control 0xE3 and inputs 0x01 give 0x5A + 0x200 + 0x400 = 0x65A.
std::uint32_t status_word(const ControlDesignState& s) {
    return s.core_status | (((s.control & 1) == 0) ? 1u << 8 : 0u) | ((s.control & 2) ? 1u << 9 : 0u) |
           (static_cast<std::uint32_t>(s.inputs & 0x3F) << 10);
}

std::uint64_t hex_number(const json& v) {
    // Base 0 lets the prefix choose the radix, so "0x10" is 16 and "10" is ten. Text that is not a
    // number throws, which load turns into its error.
    if (v.is_string()) return std::stoull(v.get<std::string>(), nullptr, 0);
    return v.get<std::uint64_t>();
}

std::string hex64(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace

std::optional<ControlDesign> ControlDesign::load(const std::filesystem::path& path, std::string& error) {
    ControlDesign design;
    std::ifstream in(path);
    if (!in) return design;
    // Parse errors, wrong field types and bad numbers all arrive as exceptions and end as one
    // message with the path. Absent fields take the defaults given here.
    try {
        const json doc = json::parse(in);
        const json state = doc.value("state", json::object());
        ControlDesignState& s = design.state_;
        if (state.contains("session")) s.session = hex_number(state["session"]);
        s.sequence = state.value("sequence", 0u);
        s.control = state.value("control", std::uint8_t{0});
        s.error = state.value("error", false);
        s.busy = state.value("busy", false);
        s.core_status = state.value("core_status", std::uint8_t{0x5A});
        s.inputs = state.value("inputs", std::uint8_t{0x01});
        // save writes null when no command has completed, so null and a missing key both mean
        // none.
        if (state.contains("last_opcode") && !state["last_opcode"].is_null()) s.last_opcode = state["last_opcode"].get<std::uint8_t>();
        s.last_sequence = state.value("last_sequence", 0u);
        s.last_value = state.value("last_value", 0u);
        if (state.contains("previous_tag")) s.previous_tag = hex_number(state["previous_tag"]);
        s.commands = state.value("commands", std::uint64_t{0});
        const json faults = doc.value("faults", json::object());
        ControlDesignFaults& f = design.faults_;
        f.no_answer = faults.value("no_answer", false);
        f.stale_tag_on = faults.value("stale_tag_on", "");
        f.wrong_session_on = faults.value("wrong_session_on", "");
        f.bad_check_on = faults.value("bad_check_on", "");
        f.after_command = faults.value("after_command", "");
        f.hang_ms = faults.value("hang_ms", std::uint64_t{20'000});
        f.error_after_command = faults.value("error_after_command", false);
    } catch (const std::exception& e) {
        error = path.string() + ": " + e.what();
        return std::nullopt;
    }
    return design;
}

bool ControlDesign::save(const std::filesystem::path& path) const {
    const ControlDesignState& s = state_;
    json state = {{"session", hex64(s.session)},
                  {"sequence", s.sequence},
                  {"control", s.control},
                  {"error", s.error},
                  {"busy", s.busy},
                  {"core_status", s.core_status},
                  {"inputs", s.inputs},
                  {"last_opcode", s.last_opcode ? json(*s.last_opcode) : json(nullptr)},
                  {"last_sequence", s.last_sequence},
                  {"last_value", s.last_value},
                  {"previous_tag", hex64(s.previous_tag)},
                  {"commands", s.commands}};
    const ControlDesignFaults& f = faults_;
    json faults = {{"no_answer", f.no_answer},       {"stale_tag_on", f.stale_tag_on},
                   {"wrong_session_on", f.wrong_session_on}, {"bad_check_on", f.bad_check_on},
                   {"after_command", f.after_command}, {"hang_ms", f.hang_ms},
                   {"error_after_command", f.error_after_command}};
    // The text goes to a neighbouring file that is then renamed over the real one, so a process
    // killed while writing leaves the earlier state intact. The inner scope closes the stream
    // before the rename.
    const std::filesystem::path temp = path.string() + ".writing";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << json{{"state", state}, {"faults", faults}}.dump(1) << "\n";
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

std::string ControlDesign::shift_dr(std::string_view hex_in) {
    command_landed_ = false;
    // Copied before take replaces reply_. With no_answer only the capture is blanked; the frame is
    // still taken and can change the state.
    const std::string captured = faults_.no_answer ? std::string(64, '0') : reply_;
    if (ir_ != kReadReply) take(hex_in);
    return captured;
}

void ControlDesign::take(std::string_view hex_in) {
    auto request = request_of(hex_in);
    // The frame's opcode must equal the loaded instruction: a valid frame for opcode 4 shifted
    // under instruction 2 is refused.
    if (!request || request->opcode != ir_) {
        // A frame the design cannot take leaves no reply and raises the error flag.
        reply_ = std::string(64, '0');
        state_.error = true;
        return;
    }
    ControlDesignState& s = state_;
    const Frame& in = *request;
    // The sequence is copied before a command advances it, so a command's own reply carries the
    // old number and value 0. The outcome is fetched with opcode 5.
    Frame out{s.session, in.tag, 0, s.sequence, in.opcode};
    switch (in.opcode) {
        case 0: out.value = kIdentity; break;
        // Bit 0 is constant, bit 1 is busy and bit 2 is error, so an idle design with an error
        // answers 5.
        case 1: out.value = 1u | (s.busy ? 2u : 0u) | (s.error ? 4u : 0u); break;
        case 5:
            // The high bit marks a result: after opcode 3 this is 0x83, and before any command it
            // is 0x80 with sequence and value 0.
            out.opcode = static_cast<std::uint8_t>(0x80 | s.last_opcode.value_or(0));
            out.sequence = s.last_opcode ? s.last_sequence : 0;
            out.value = s.last_opcode ? s.last_value : 0;
            break;
        case 11:
            // Only a freshly configured (unbound) design takes a session.
            if (s.session == 0 && in.session != 0) {
                ControlDesignState fresh;
                fresh.core_status = s.core_status;
                fresh.inputs = s.inputs;
                fresh.commands = s.commands;
                s = fresh;
                s.session = in.session;
                s.control = 0xE3;
            }
            out.session = s.session;
            out.sequence = 0;
            out.value = 0;
            break;
        case 2:
        case 3:
        case 4:
            // A wrong session or a repeated or skipped sequence number raises the error flag and
            // runs nothing, yet a reply is still built. After sequence 3 only 4 is accepted.
            if (in.session != s.session || s.session == 0 || in.sequence != s.sequence + 1) {
                s.error = true;
                break;
            }
            if (in.opcode == 2) s.control = static_cast<std::uint8_t>(in.value & 0xFF);
            if (in.opcode == 4) s.error = false;
            s.sequence = in.sequence;
            s.last_opcode = in.opcode;
            s.last_sequence = in.sequence;
            s.last_value = in.opcode == 2 ? s.control : in.opcode == 3 ? status_word(s) : 0;
            ++s.commands;
            command_landed_ = true;
            // Placed after the clear for opcode 4, so with this knob even that command ends with
            // the flag raised.
            if (faults_.error_after_command) s.error = true;
            break;
        default: s.error = true; break;
    }
    const std::string name = opcode_name(in.opcode);
    // These faults alter only the outgoing reply; the state keeps the true session and tag. XOR
    // with a nonzero mask ensures that the session differs.
    if (faults_.stale_tag_on == name) out.tag = s.previous_tag;
    if (faults_.wrong_session_on == name) out.session = s.session ^ 0x5A5A000000000001ull;
    reply_ = reply_text(out, faults_.bad_check_on == name);
    // Updated after the stale-tag fault has used the old value; earlier, the reply would carry the
    // current tag. Frames refused at the top never get here.
    s.previous_tag = in.tag;
}

}  // namespace qv::sim
