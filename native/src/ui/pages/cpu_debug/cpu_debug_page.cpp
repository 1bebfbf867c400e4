// The CPU Debug tab's drawing. The read starts through the tab's operations; its result arrives
// in a later frame.
#include "ui/pages/cpu_debug/cpu_debug_page.h"

#include "app/view/cpu_debug_page.h"
#include "i18n/translate.h"
#include "ui/pages/terminal/terminal_widgets.h"
#include "ui/widgets/card_frame.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <algorithm>

namespace qv::ui::pages::cpu_debug {
namespace {

using terminal::hex_colour;
using terminal::icon_button;
using terminal::IconButtonLook;
using terminal::item_hover_text;

const widgets::CardStyle kCardStyle{IM_COL32(20, 20, 20, 255), IM_COL32(34, 34, 34, 255), 6, ImVec2(14, 12)};

// Draws the target row: chip name, cable or a note that the chain lacks it, and the read button at
// the right. The cable and the refusal are asked for separately, so the strip can name a cable
// while the button is disabled for another reason.
void target_strip(app::CpuDebugController& debug, const shell::UiFonts& fonts) {
    const auto cable = debug.hps_chain_cable();
    const auto refusal = debug.check_read_allowed();
    // The same 880 cap that cpu_debug_tab puts on the card's width, so the button ends where the
    // card does: with 1200 available both use 880, with 600 both use 600.
    const float width = std::min(ImGui::GetContentRegionAvail().x, 880.0f);
    // Taken before the labels move the cursor, so the button can be put back at the top of this
    // row.
    const float row_y = ImGui::GetCursorPosY();
    ImGui::PushStyleColor(ImGuiCol_Text, hex_colour(0xF5F5F5));
    widgets::semibold_label(fonts, 13, widgets::tr("DE1-SoC HPS · Cortex-A9"));
    ImGui::PopStyleColor();
    ImGui::SameLine(0, 8);
    ImGui::AlignTextToFramePadding();
    if (cable) {
        widgets::coloured_text(hex_colour(widgets::kLabelGrey), widgets::tr_fill("through {cable}", {{"cable", *cable}}));
    } else {
        widgets::coloured_text(hex_colour(widgets::kNoteGrey), widgets::tr("not in the scanned chain"));
    }
    const std::string label = widgets::tr("Read debug port");
    const float button = terminal::icon_button_width(fonts, 0xE145, 14, label);
    ImGui::SameLine();
    // Right-aligns the button inside the capped width: with a width of 880 and a button 140 wide
    // it begins 740 from the content's left edge.
    ImGui::SetCursorPos(ImVec2(ImGui::GetCursorStartPos().x + width - button, row_y));
    IconButtonLook look;
    look.enabled = !refusal;
    // The return value is dropped because this strip shows no outcome; debug_port_card reads
    // progress, result and error from debug.state().
    if (icon_button("##cpu-debug-read", "cpu_debug.read", fonts, 0xE145, 14, label, look)) (void)debug.start_hps_read();
    // The same refusal that disables the button becomes its tooltip, so the user learns why it
    // cannot be clicked.
    item_hover_text(refusal ? widgets::tr(*refusal) : widgets::tr("IDCODE, CTRL/STAT and SELECT through Quartus. Read-only."));
}

void power_value(bool on, const shell::UiFonts& fonts) {
    ImGui::PushStyleColor(ImGuiCol_Text, hex_colour(on ? 0x34D399 : widgets::kLabelGrey));
    widgets::semibold_label(fonts, 13, widgets::tr(on ? "On" : "Off"));
    ImGui::PopStyleColor();
}

// Draws one snapshot as label and value pairs. The view layer decodes the registers into rows, and
// the raw register values are published under widget names after the table.
void debug_port_grid(const board::hps::HpsDebugPortSnapshot& snapshot, const shell::UiFonts& fonts) {
    const auto rows = app::view::debug_port_rows(snapshot);
    // Pushed outside the if and popped after it, so the style stack stays balanced when BeginTable
    // returns false. EndTable must run just when BeginTable returned true.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9, 3));
    if (ImGui::BeginTable("cpu-debug-port", 2, ImGuiTableFlags_SizingFixedFit)) {
        // Fills the label cell and steps into the value cell, so whatever is drawn next becomes
        // the value. No TableNextRow is needed: TableNextColumn wraps to a new row after the
        // second column.
        const auto label = [](std::string_view text) {
            ImGui::TableNextColumn();
            ImGui::AlignTextToFramePadding();
            widgets::coloured_text(hex_colour(widgets::kLabelGrey), widgets::tr(text));
            ImGui::TableNextColumn();
        };
        label("IDCODE");
        ImGui::PushFont(fonts.monospace);
        ImGui::AlignTextToFramePadding();
        widgets::text_view(rows.idcode + " · " + widgets::tr("ARM JTAG-DP"));
        ImGui::PopFont();
        label("Debug power");
        power_value(rows.debug_powered, fonts);
        label("System power");
        power_value(rows.system_powered, fonts);
        label("Sticky errors");
        if (rows.sticky_errors.empty()) {
            ImGui::AlignTextToFramePadding();
            widgets::coloured_text(hex_colour(0xE3E3E3), widgets::tr("None"));
        } else {
            std::string names;
            // The separator depends on whether the string is still empty, so two names "A" and "B"
            // give "A, B" with no leading comma.
            for (std::string_view name : rows.sticky_errors) names += (names.empty() ? "" : ", ") + widgets::tr(name);
            ImGui::PushStyleColor(ImGuiCol_Text, hex_colour(widgets::kErrorRed));
            widgets::semibold_label(fonts, 13, names);
            ImGui::PopStyleColor();
        }
        label("Selected access port");
        ImGui::PushFont(fonts.monospace);
        ImGui::AlignTextToFramePadding();
        widgets::text_view(widgets::tr_fill("AP {ap}, bank 0x{bank}", {{"ap", rows.access_port}, {"bank", rows.access_port_bank}}));
        ImGui::PopFont();
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    widgets::name_last_item("cpu_debug.grid");
    // Outside the table block, so the values are published even when the table is not drawn. A
    // double holds a 32-bit register value exactly.
    widgets::name_value("cpu_debug.ctrl_stat", static_cast<double>(snapshot.ctrl_stat));
    widgets::name_value("cpu_debug.idcode", static_cast<double>(snapshot.idcode));
}

// Stacks independent parts: the running read, the last result and the error. A running read does
// not hide the last result, so old values stay visible until the state changes.
void debug_port_card(app::CpuDebugController& debug, float width, const shell::UiFonts& fonts) {
    const app::CpuDebugState& state = debug.state();
    const auto refusal = debug.check_read_allowed();
    widgets::CardFrame card(kCardStyle, width);
    widgets::semibold_label(fonts, 15, widgets::tr("Debug port"));
    ImGui::Dummy(ImVec2(0, 4));
    if (state.read) {
        static constexpr const char* kSpinner[] = {"|", "/", "-", "\\"};
        // Time is in seconds, so the spinner makes 8 steps a second, or two full turns. At 1.3 s,
        // 10.4 is cut to 10, and 10 % 4 = 2 picks "-".
        widgets::text_view(kSpinner[static_cast<int>(ImGui::GetTime() * 8) % 4]);
        ImGui::SameLine();
        widgets::text_view(widgets::tr_fill("Reading through {cable}…", {{"cable", state.read->cable}}));
        widgets::name_last_item("cpu_debug.reading");
        ImGui::Dummy(ImVec2(0, 4));
    }
    if (state.last_read) {
        debug_port_grid(state.last_read->snapshot, fonts);
        ImGui::Dummy(ImVec2(0, 6));
        // Bit 29 of CTRL/STAT is the debug power-up acknowledge. A value of 0x20000000 shifts down
        // to 1 and hides the note; with the bit clear the note appears.
        if (((state.last_read->snapshot.ctrl_stat >> 29) & 1) == 0) {
            widgets::coloured_text(hex_colour(widgets::kLabelGrey),
                                   widgets::tr("The debug domain is powered down. Powering it up writes CTRL/STAT, so it comes in the "
                                               "next version and will ask first."));
        }
        widgets::coloured_text(hex_colour(widgets::kNoteGrey),
                               widgets::tr_fill("Read at {time} through {cable}", {{"time", state.last_read->read_at}, {"cable", state.last_read->cable}}));
    } else if (!state.read) {
        // Reached when there is neither a result nor a running read. A refusal takes the place of
        // the hint, since asking for a read would be no use while reads are refused.
        widgets::coloured_text(hex_colour(widgets::kLabelGrey),
                               refusal ? widgets::tr(*refusal)
                                       : widgets::tr("Not read yet. Read the debug port to see whether its debug and system power "
                                                     "domains are on."));
    }
    // Separate from the branches above, so an error appears below whatever else the card shows,
    // including an earlier result.
    if (!state.error.empty()) {
        widgets::coloured_text(hex_colour(widgets::kErrorRed), state.error);
        widgets::name_last_item("cpu_debug.error");
    }
    // Closes the frame opened above and names it; the card's content has to be drawn before this
    // call.
    card.end("cpu_debug.card");
}

}  // namespace

// Splits the tab into a toolbar one frame row high plus 4 pixels and a body that takes the
// remaining height. The body can scroll while the toolbar stays in place. ImGui requires EndChild
// after BeginChild whatever BeginChild returned, hence no if around either.
void cpu_debug_tab(app::CpuDebugController& debug, const shell::UiFonts& fonts) {
    ImGui::BeginChild("cpu-debug-toolbar", ImVec2(0, ImGui::GetFrameHeightWithSpacing() + 4), false, ImGuiWindowFlags_NoScrollbar);
    target_strip(debug, fonts);
    ImGui::EndChild();
    ImGui::BeginChild("cpu-debug-body", ImVec2(0, 0), false);
    const float width = std::min(ImGui::GetContentRegionAvail().x, 880.0f);
    debug_port_card(debug, width, fonts);
    ImGui::Dummy(ImVec2(0, 10));
    // The wrap limit is the cursor's x plus the card's width, so the note breaks at the card's
    // right edge and not at the window's.
    widgets::wrapped_coloured_text(hex_colour(widgets::kNoteGrey),
                                   widgets::tr("Reading the debug port writes nothing and does not stop the CPU. Powering up the debug domain, "
                                               "access ports, halt and memory come next; they will ask before they run."),
                                   ImGui::GetCursorPosX() + width);
    ImGui::EndChild();
}

}  // namespace qv::ui::pages::cpu_debug
