/*
 * Times zlib over a recording's text in a read, inflate and optional deflate loop, and times an
 * outside command over the same gzip member. The level 6 figure is the general loop run with a
 * fixed level. The outside command needs a plain gzip file, so the member is first copied out
 * beside the recording.
 */
#include "support/recording_references.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "base/gzip_member.h"
#include "support/process_figures.h"

namespace qv::bench {

InMemoryDeflate zlib6_one_thread(const std::filesystem::path& path) {
    const MemberFloor floor = zlib_member_floor(path, 6);
    return {floor.deflate_seconds, floor.text_bytes, floor.compressed_bytes};
}

MemberFloor zlib_member_floor(const std::filesystem::path& path, std::optional<int> deflate_level) {
    MemberFloor out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    std::fseek(f, 8, SEEK_SET);  // past the magic
    base::GzipMemberReader gz(
        [f](std::span<std::uint8_t> buf) -> Result<std::size_t, std::string> { return std::fread(buf.data(), 1, buf.size(), f); },
        UINT64_MAX, 1 << 20);
    std::optional<base::GzipMemberWriter> deflate;
    if (deflate_level)
        deflate.emplace(
            [&out](std::span<const std::uint8_t> bytes) {
                // The compressed bytes are counted and dropped, so no output writing enters the
                // time.
                out.compressed_bytes += bytes.size();
                return true;
            },
            *deflate_level);
    std::vector<std::uint8_t> chunk(1 << 20);
    double inflating = 0.0, deflating = 0.0;
    for (;;) {
        auto start = Clock::now();
        auto got = gz.read(chunk);
        inflating += seconds_since(start);
        // A read error leaves both times at -1, although the byte counts may already hold part of
        // the text.
        if (!got) break;
        start = Clock::now();
        // Zero bytes mark the end of the text. What zlib still held back is compressed in
        // finish(), so that call belongs to the deflate time.
        if (*got == 0) {
            if (deflate) {
                deflate->finish();
                out.deflate_seconds = deflating + seconds_since(start);
            }
            out.inflate_seconds = inflating;
            break;
        }
        if (deflate) deflate->write(std::span<const std::uint8_t>(chunk.data(), *got));
        deflating += seconds_since(start);
        out.text_bytes += *got;
    }
    std::fclose(f);
    return out;
}

double time_member_command(const std::filesystem::path& path, const std::string& command) {
    const auto member = path.parent_path() / (path.filename().string() + ".gz");
    // The copy is made before the timer starts and is reused by later calls, so it is not part of
    // the figure.
    if (!std::filesystem::exists(member)) {
        std::ifstream in(path, std::ios::binary);
        std::ofstream out(member, std::ios::binary);
        in.seekg(8);
        out << in.rdbuf();
    }
    TimedCommand timed;
    // The shell splits the command's own options and does the redirection; the quotes keep a path
    // with spaces whole.
    timed.argv = {"sh", "-c", command + " '" + member.string() + "' > /dev/null"};
    timed.timeout = std::chrono::minutes(20);
    return time_command(timed).wall_s;
}

}  // namespace qv::bench
