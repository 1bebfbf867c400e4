/*
 * Reduces a frame's draw data to one 64-bit number, so two frames can be compared without keeping
 * the first one's vertices. Mixer carries a running hash from value to value, so their order
 * counts as well as their contents. Equal numbers make equal frames very likely, not certain;
 * textures and callbacks enter by id or address, not by what lies behind them.
 */
#include "ui/shell/frame_fingerprint.h"

#include <cstring>

namespace qv::ui::shell {
namespace {

// A multiply-mix over eight bytes at a time: fast enough for every frame's vertices.
class Mixer {
public:
    void add_word(std::uint64_t word) {
        // Multiplying carries a change only towards higher bits; the shift brings it back down, so
        // the low bits depend on it too.
        hash_ = (hash_ ^ word) * 0x9E3779B97F4A7C15ull;
        hash_ ^= hash_ >> 29;
    }
    void add_bytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::uint64_t word = 0;
        for (; size >= sizeof word; size -= sizeof word, bytes += sizeof word) {
            std::memcpy(&word, bytes, sizeof word);
            add_word(word);
        }
        word = 0;
        if (size > 0) std::memcpy(&word, bytes, size);
        // On a little-endian machine the last 0 to 7 bytes leave the top byte free for their
        // count: 20 bytes make two words and a tail marked 4, and one trailing zero byte differs
        // from two.
        add_word(word ^ (std::uint64_t{size} << 56));
    }
    void add_float(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        add_word(bits);
    }
    void add_vec4(const ImVec4& v) {
        for (float f : {v.x, v.y, v.z, v.w}) add_float(f);
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

}  // namespace

std::uint64_t frame_fingerprint(const ImDrawData& data, int width, int height, const std::array<float, 4>& clear) {
    Mixer mix;
    // The inner casts keep a negative height from sign-extending over the width in the upper half.
    mix.add_word((static_cast<std::uint64_t>(static_cast<std::uint32_t>(width)) << 32) | static_cast<std::uint32_t>(height));
    mix.add_vec4({clear[0], clear[1], clear[2], clear[3]});
    mix.add_vec4({data.DisplayPos.x, data.DisplayPos.y, data.DisplaySize.x, data.DisplaySize.y});
    mix.add_vec4({data.FramebufferScale.x, data.FramebufferScale.y, 0, 0});
    mix.add_word(static_cast<std::uint64_t>(data.CmdListsCount));
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        mix.add_bytes(list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
        mix.add_bytes(list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
        mix.add_word(static_cast<std::uint64_t>(list.CmdBuffer.Size));
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            mix.add_vec4(cmd.ClipRect);
            mix.add_word(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(cmd.TextureId)));
            mix.add_word((std::uint64_t{cmd.VtxOffset} << 32) | cmd.IdxOffset);
            mix.add_word(cmd.ElemCount);
            mix.add_word(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(cmd.UserCallback)));
            mix.add_word(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(cmd.UserCallbackData)));
        }
    }
    return mix.value();
}

}  // namespace qv::ui::shell
