// The command-line converter run as a process between files that other tools write and read:
// Icarus Verilog's dump goes through .qm, CSV and VCD and back; GTKWave's vcd2fst/fst2vcd and
// sigrok read the VCD it writes; a CSV sigrok writes comes back in. Every file is read here by a
// small reader of its own, so a fault shared by the converter's readers and writers shows.
#include "platform/process.h"
#include "support/simulator_dump.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>

namespace qv::convert {
namespace {

// A waveform as rows: at each time (in femtoseconds) the state of every one-bit signal, 0, 1,
// x or z, in the order the file declares them ('?' before a first value).
struct Table {
    std::vector<std::string> names;
    std::vector<std::pair<std::uint64_t, std::string>> rows;
};

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c == 'X' ? 'x' : c == 'Z' ? 'z' : c);
    return text;
}

std::uint64_t unit_fs(const std::string& unit) {
    const std::map<std::string, std::uint64_t> units = {
        {"s", 1'000'000'000'000'000}, {"ms", 1'000'000'000'000}, {"us", 1'000'000'000}, {"ns", 1'000'000}, {"ps", 1'000}, {"fs", 1}};
    const auto found = units.find(unit);
    EXPECT_NE(found, units.end()) << unit;
    return found == units.end() ? 0 : found->second;
}

// Enough of VCD for what simulators and these tools write: scopes, scalars and vectors (a
// vector's bits named msb first), a timescale on one line or several, value changes.
Table read_vcd(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    Table table;
    std::vector<std::string> scopes;
    std::map<std::string, std::vector<std::size_t>> bits_of;  // identifier code -> columns, msb first
    std::uint64_t scale = 0;
    std::optional<std::uint64_t> now;
    std::string states;
    auto apply = [&](const std::string& code, std::string value) {
        const auto found = bits_of.find(code);
        ASSERT_NE(found, bits_of.end()) << code;
        const auto& bits = found->second;
        ASSERT_LE(value.size(), bits.size()) << code;
        // Left-extended: by 0 under a leading 1, else by the leading state.
        const char pad = value.front() == '1' ? '0' : value.front();
        value.insert(0, bits.size() - value.size(), pad);
        for (std::size_t i = 0; i < bits.size(); ++i) states[bits[i]] = lower(value.substr(i, 1))[0];
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "$timescale") {
            std::string spec;
            while (words.at(++i) != "$end") spec += words[i];
            const auto digits = spec.find_first_not_of("0123456789");
            scale = std::stoull(spec.substr(0, digits)) * unit_fs(spec.substr(digits));
        } else if (w == "$scope") {
            scopes.push_back(words.at(i + 2));
            i += 3;
        } else if (w == "$upscope") {
            scopes.pop_back();
            ++i;
        } else if (w == "$var") {
            const std::size_t size = std::stoul(words.at(i + 2));
            const std::string code = words.at(i + 3);
            std::string name = words.at(i + 4);
            if (name.starts_with("\\")) name.erase(0, 1);
            for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) name = *it + "." + name;
            std::string range = words.at(i + 5) == "$end" ? "" : words.at(i + 5);
            i += range.empty() ? 5 : 6;
            if (size == 1) {
                bits_of[code].push_back(table.names.size());
                table.names.push_back(name + (range.empty() || range.find(':') != std::string::npos ? "" : range));
                continue;
            }
            const int msb = std::stoi(range.substr(1)), lsb = std::stoi(range.substr(range.find(':') + 1));
            for (int bit = msb;; bit += msb > lsb ? -1 : 1) {
                bits_of[code].push_back(table.names.size());
                table.names.push_back(name + "[" + std::to_string(bit) + "]");
                if (bit == lsb) break;
            }
        } else if (w == "$enddefinitions") {
            states.assign(table.names.size(), '?');
            ++i;
        } else if (w == "$date" || w == "$version" || w == "$comment") {
            while (words.at(++i) != "$end") {
            }
        } else if (w == "$dumpvars" || w == "$dumpall" || w == "$end") {
        } else if (w.starts_with("#")) {
            if (now) table.rows.emplace_back(*now, states);
            now = std::stoull(w.substr(1)) * scale;
        } else if (w.starts_with("b") || w.starts_with("B")) {
            apply(words.at(++i), w.substr(1));
        } else {
            apply(w.substr(1), w.substr(0, 1));
        }
    }
    if (now) table.rows.emplace_back(*now, states);
    return table;
}

// The states at `time`: those of the last row at or before it.
std::string states_at(const Table& table, std::uint64_t time) {
    std::string found;
    for (const auto& [at, states] : table.rows)
        if (at <= time) found = states;
    return found;
}

std::string zero_for_unknown(std::string states) {
    for (char& c : states)
        if (c != '1') c = '0';
    return states;
}

// Times and states as text, so a failure shows the rows that differ.
std::vector<std::string> row_texts(const Table& table) {
    std::vector<std::string> texts;
    for (const auto& [time, states] : table.rows) texts.push_back(std::to_string(time) + " " + states);
    return texts;
}

std::vector<std::string> with_scope(const std::string& scope, std::vector<std::string> names) {
    for (auto& name : names) name = scope + "." + name;
    return names;
}

void convert(const std::filesystem::path& source, const std::filesystem::path& target) {
    platform::SpawnOptions spawn;
    spawn.program = QV_CONVERT_TOOL_PATH;
    spawn.args = {source.string(), target.string()};
    auto ran = platform::run_captured(spawn);
    ASSERT_TRUE(ran) << "the tool could not be run";
    EXPECT_EQ(ran->status.code, 0) << source << " -> " << target << ": " << ran->stderr_text;
    EXPECT_EQ(ran->stdout_text, "Saved: " + target.string() + "\n");
}

// The simulator's dump in `dir`, read here.
Table simulate(const std::filesystem::path& dir, std::filesystem::path& dump) {
    auto simulated = test::simulate_testbench(dir);
    EXPECT_TRUE(simulated) << simulated.error();
    dump = simulated ? *simulated : dir / "tb.vcd";
    const std::string text = test::read_file(dump);
    EXPECT_NE(text.find("$timescale\n\t1ps\n$end"), std::string::npos) << "the simulator writes its timescale over lines";
    return read_vcd(text);
}

TEST(ConvertCommandPeers, SimulatorDumpThroughQmCsvAndVcdComesBackExact) {
    const auto dir = test::fresh_test_dir("convert");
    std::filesystem::path dump;
    const Table source = simulate(dir, dump);
    ASSERT_EQ(source.names, (std::vector<std::string>{"tb.bus[1]", "tb.bus[0]", "tb.clk", "tb.data[3]", "tb.data[2]", "tb.data[1]",
                                                      "tb.data[0]", "tb.en"}));
    // The fixture's own moments, so the reader here is checked too: X and Z in vectors, a short
    // vector value left-extended, a time that needs picoseconds.
    ASSERT_EQ(row_texts(source).size(), 7u);
    EXPECT_EQ(row_texts(source)[0], "0 zz0xxxx0");
    EXPECT_EQ(row_texts(source)[3], "6750000 x1001x11");
    EXPECT_EQ(row_texts(source)[4], "6875000 zz001x10");

    // The CSV the tool writes, read as a table of femtoseconds and states.
    convert(dump, dir / "tb.csv");
    std::istringstream csv(test::read_file(dir / "tb.csv"));
    std::string line;
    std::getline(csv, line);
    std::string expected_head = "time_fs";
    for (const auto& name : source.names) expected_head += ",\"" + name + "\"";
    EXPECT_EQ(line, expected_head);
    Table table;
    while (std::getline(csv, line)) {
        const auto comma = line.find(',');
        std::string states;
        for (std::size_t i = comma; i < line.size(); i += 2) states += line[i + 1];
        table.rows.emplace_back(std::stoull(line.substr(0, comma)), lower(states));
    }
    EXPECT_EQ(row_texts(table), row_texts(source));

    // Out to each format and back to VCD through the tool.
    for (const char* format : {"qm", "csv", "vcd"}) {
        const auto there = dir / (std::string("there.") + format);
        const auto back = dir / (std::string("back-from-") + format + ".vcd");
        convert(dump, there);
        convert(there, back);
        const Table read = read_vcd(test::read_file(back));
        EXPECT_EQ(read.names, with_scope("quellmar", source.names)) << format;
        EXPECT_EQ(row_texts(read), row_texts(source)) << format;
    }
}

TEST(ConvertCommandPeers, Vcd2fstAndFst2vcdReadOurVcdWithTheSameValues) {
    const auto dir = test::fresh_test_dir("convert");
    std::filesystem::path dump;
    const Table source = simulate(dir, dump);
    convert(dump, dir / "ours.vcd");
    auto to_fst = test::run_peer_tool("vcd2fst", {(dir / "ours.vcd").string(), (dir / "ours.fst").string()});
    ASSERT_TRUE(to_fst) << to_fst.error();
    auto from_fst = test::run_peer_tool("fst2vcd", {"-o", (dir / "from-fst.vcd").string(), (dir / "ours.fst").string()});
    ASSERT_TRUE(from_fst) << from_fst.error();
    const Table gtkwave = read_vcd(test::read_file(dir / "from-fst.vcd"));
    EXPECT_EQ(gtkwave.names, with_scope("quellmar", source.names));
    // GTKWave keeps only the times where something changed; at each of ours it holds our states.
    ASSERT_FALSE(gtkwave.rows.empty());
    for (const auto& [time, states] : source.rows) EXPECT_EQ(states_at(gtkwave, time), states) << "at " << time << " fs";
    for (const auto& row : gtkwave.rows) {
        const auto time = row.first;
        EXPECT_NE(std::find_if(source.rows.begin(), source.rows.end(), [&](const auto& ours) { return ours.first == time; }),
                  source.rows.end())
            << "a time of its own: " << time;
    }
}

TEST(ConvertCommandPeers, SigrokReadsOurVcdAndWhatItWritesReadsBack) {
    const auto dir = test::fresh_test_dir("convert");
    std::filesystem::path dump;
    const Table source = simulate(dir, dump);
    convert(dump, dir / "ours.vcd");
    // sigrok's VCD input sends its sample rate after the CSV header has gone out, so the table is
    // written from a session file, as PulseView saves one and exports it.
    auto session = test::run_peer_tool("sigrok-cli", {"-I", "vcd", "-i", (dir / "ours.vcd").string(), "-o", (dir / "ours.sr").string()});
    ASSERT_TRUE(session) << session.error();
    auto table = test::run_peer_tool("sigrok-cli", {"-i", (dir / "ours.sr").string(), "-O", "csv:time=true:dedup=true"});
    ASSERT_TRUE(table) << table.error();
    test::write_file(dir / "sigrok.csv", table->stdout_text);

    // Read here: comments, the head row, then picoseconds and 0/1 states (sigrok has no X or Z).
    std::istringstream rows(table->stdout_text);
    std::string line;
    while (std::getline(rows, line) && line.starts_with(";")) {
    }
    ASSERT_EQ(line, "picoseconds,logic,logic,logic,logic,logic,logic,logic,logic");
    Table sigrok;
    while (std::getline(rows, line)) {
        std::string states;
        for (std::size_t i = line.find(','); i < line.size(); i += 2) states += line[i + 1];
        sigrok.rows.emplace_back(std::stoull(line.substr(0, line.find(','))) * 1000, states);
    }
    // sigrok samples each picosecond tick and stamps sample n with the end of its period, n + 1.
    ASSERT_FALSE(sigrok.rows.empty());
    const std::uint64_t last = source.rows.back().first;
    EXPECT_EQ(sigrok.rows.back().first, last) << "the last time has no duration, so the samples end before it";
    for (std::uint64_t tick = 0; tick + 1000 <= last; tick += 1000)
        ASSERT_EQ(states_at(sigrok, tick + 1000), zero_for_unknown(states_at(source, tick))) << "at " << tick << " fs";

    // That table back through the tool, every time and state as sigrok wrote it.
    convert(dir / "sigrok.csv", dir / "from-sigrok.vcd");
    const Table back = read_vcd(test::read_file(dir / "from-sigrok.vcd"));
    EXPECT_EQ(back.names.size(), source.names.size());
    EXPECT_EQ(row_texts(back), row_texts(sigrok));
}

}  // namespace
}  // namespace qv::convert
