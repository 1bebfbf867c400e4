#include "app/view/icon_text.h"

#include "base/utf8.h"

#include <utility>

namespace qv::app::view {
namespace {

// The program's pictogram, and the bundled font's equivalent.
constexpr std::pair<char32_t, char32_t> BUNDLED_ICONS[] = {
    {0xE06D, 0xE431},  // drawer open: panel-bottom-close
    {0xE070, 0xE433},  // drawer closed: panel-bottom-open
    {0xE06E, 0xE072},  // back, collapse leftwards: chevron-left
    {0xE06F, 0xE073},  // forward, collapse rightwards: chevron-right
    {0xE0B6, 0xE0BA},  // more: ellipsis
    {0xE0BA, 0xE0BF},  // hide: eye-off
    {0xE11C, 0xE1B6},  // zoom out
    {0xE13D, 0xE1B5},  // zoom in
    {0xE106, 0xE0AD},  // pins: cpu
    {0xE4FA, 0xE4FE},  // extensions: blocks
    {0xE45F, 0xE5F8},  // logs
    {0xE154, 0xE157},  // settings
    // The Terminal tab.
    {0xE181, 0xE184},  // no output yet: terminal
    {0xE455, 0xE459},  // latest: arrow-down-to-line
    {0xE37F, 0xE382},  // connect: plug
    {0xE45D, 0xE461},  // disconnect: unplug
    {0xE28F, 0xE28E},  // clear: eraser
    {0xE345, 0xE463},  // log to file: scroll-text
    {0xE0A1, 0xE155},  // send
    {0xE145, 0xE148},  // refresh ports: refresh-cw
    {0xE09E, 0xE0A2},  // copy
    {0xE1B2, 0xE436},  // hide the macro editor: panel-right-close
    {0xE14D, 0xE150},  // save
    {0xE247, 0xE246},  // open: folder-open
    {0xE167, 0xE16A},  // stop: square
    {0xE13C, 0xE13F},  // run: play
};

}  // namespace

char32_t bundled_icon_code(char32_t code_point) {
    for (const auto& [own, bundled] : BUNDLED_ICONS) {
        if (own == code_point) return bundled;
    }
    return code_point;
}

IconText icon_text(char32_t code_point, float size) {
    const char32_t code = bundled_icon_code(code_point);
    std::string glyph;
    base::append_utf8(glyph, code);
    return IconText{std::move(glyph), size};
}

}  // namespace qv::app::view