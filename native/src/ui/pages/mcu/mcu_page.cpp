// The MCU tab's drawing. Every action goes through the tab's controller; reads wait for the
// worker inside the frame, at most three seconds each.
#include "ui/pages/mcu/mcu_page.h"

#include "app/view/mcu_page.h"
#include "i18n/translate.h"
#include "ui/pages/terminal/terminal_widgets.h"
#include "ui/widgets/card_frame.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <algorithm>

namespace qv::ui::pages::mcu {
namespace {

using terminal::hex_colour;
using terminal::icon_button;
using terminal::IconButtonLook;
using terminal::item_hover_text;

// These code points lie in Unicode's private use area, so they show as icons only in a font that
// carries glyphs there.
constexpr char32_t kRefreshGlyph = 0xE145;
constexpr char32_t kConnectGlyph = 0xE37F;
constexpr char32_t kDisconnectGlyph = 0xE45D;

// Draws the probe list, its refresh button and the chip list on one row. Picking an entry only
// writes the choice into the shared state; nothing here opens a connection. The caller wraps the
// whole row in a disabled block while a session exists.
void probe_selectors(app::McuDebugController& mcu, const shell::UiFonts& fonts) {
    app::McuDebugState& state = mcu.state();
    // A list that was never filled and one that came back empty both end up as an empty vector, so
    // the popup simply has no entries.
    const std::vector<app::DebugProbeEntry> probes = state.probes.value_or(std::vector<app::DebugProbeEntry>{});
    ImGui::SetNextItemWidth(240);
    const std::string shown = app::view::mcu_selected_probe_text(state);
    // Only the fixed placeholder goes through translation; a real probe name is shown as it is.
    // The comparison relies on the exact English text that the view function returns.
    const std::string closed = shown == "No debug probe" ? widgets::tr(shown) : shown;
    if (ImGui::BeginCombo("##mcu-probe", closed.c_str())) {
        for (std::size_t i = 0; i < probes.size(); ++i) {
            // Two probes can have the same label, and ImGui derives an item's identity from its
            // label, so the index is pushed to keep the entries apart.
            ImGui::PushID(static_cast<int>(i));
            const std::string label = backends::debug_probe::probe_label(probes[i]);
            // The choice is stored as a position in the probe list, not as an identity, so it
            // means something only together with the list it was made from. With nothing selected
            // the comparison is false for each entry.
            if (ImGui::Selectable(label.c_str(), state.selected_probe == i)) state.selected_probe = i;
            widgets::name_last_item("mcu.probe-entry." + std::to_string(i));
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    // Closing the popup makes the combo box itself the last item again, so this name and the hover
    // text below belong to the closed box even in frames where the list is open.
    widgets::name_last_item("mcu.probe");
    item_hover_text(widgets::tr("Debug probe"));
    ImGui::SameLine();
    IconButtonLook plain;
    plain.frame_always = false;
    if (icon_button("##mcu-refresh", "mcu.refresh", fonts, kRefreshGlyph, 14, "", plain)) mcu.list_debug_probes();
    item_hover_text(widgets::tr("Refresh probes"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120);
    if (ImGui::BeginCombo("##mcu-chip", state.core_type.c_str())) {
        // Between BeginCombo and EndCombo the current window is the popup, so this measures the
        // open list. The far corner is position plus size: a list at (100, 50) sized 120 by 200
        // ends at (220, 250).
        const ImVec2 list_min = ImGui::GetWindowPos(), list_size = ImGui::GetWindowSize();
        widgets::name_rect("mcu.chip-list", list_min, ImVec2(list_min.x + list_size.x, list_min.y + list_size.y));
        for (std::size_t i = 0; i < state.core_types.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            const std::string& name = state.core_types[i];
            if (ImGui::Selectable(name.c_str(), name == state.core_type) && name != state.core_type) state.core_type = name;
            widgets::name_last_item("mcu.chip-entry." + name);
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    widgets::name_last_item("mcu.chip");
    item_hover_text(widgets::tr("Core type. Chip-specific targets come later."));
}

void mcu_toolbar(app::McuDebugController& mcu, const shell::UiFonts& fonts) {
    app::McuDebugState& state = mcu.state();
    // Fills the probe list on the first draw. The test is for an unset list, not an empty one, so
    // finding no probes does not start a new search in each frame; the refresh button does that on
    // request.
    if (!state.probes) mcu.list_debug_probes();
    // Probe and chip stay fixed for as long as a session exists, including one that is not
    // connected.
    ImGui::BeginDisabled(state.session.has_value());
    probe_selectors(mcu, fonts);
    ImGui::EndDisabled();
    ImGui::SameLine();
    // The test is whether a session exists, not whether it is connected, so a session in any other
    // state also offers Disconnect here.
    if (!state.session) {
        IconButtonLook look;
        look.enabled = state.selected_probe.has_value();
        // The click only raises a flag. connect_dialog sees it later in the same frame and asks
        // first; the connection starts from there.
        if (icon_button("##mcu-connect", "mcu.connect", fonts, kConnectGlyph, 14, widgets::tr("Connect…"), look))
            state.confirm_connect = true;
        if (!look.enabled) item_hover_text(widgets::tr("Plug in a debug probe first."));
    } else {
        // The click is kept until the hover text has been attached to the button, and only then
        // does disconnect run.
        const bool clicked = icon_button("##mcu-disconnect", "mcu.disconnect", fonts, kDisconnectGlyph, 14, widgets::tr("Disconnect"));
        item_hover_text(widgets::tr("The CPU halts for a moment while hardware breakpoints are cleared."));
        if (clicked) mcu.disconnect();
    }
}

// The Target and Memory cards.
const widgets::CardStyle kCardStyle{IM_COL32(0x14, 0x14, 0x14, 255), IM_COL32(0x22, 0x22, 0x22, 255), 6, ImVec2(14, 12)};
// The memory grid's frame inside the Memory card.
const widgets::CardStyle kGridStyle{IM_COL32(0x0D, 0x0D, 0x0D, 255), 0, 4, ImVec2(10, 8)};

// Core 0's state and its refresh button; true when the refresh was clicked.
bool core_state_row(const app::McuDebugState& state, const shell::UiFonts& fonts) {
    ImGui::AlignTextToFramePadding();
    widgets::coloured_text(hex_colour(widgets::kLabelGrey), widgets::tr("Core 0"));
    ImGui::SameLine();
    const auto label = app::view::mcu_core_state_label(state.core_state);
    ImGui::PushStyleColor(ImGuiCol_Text, hex_colour(label.rgb));
    widgets::semibold_label(fonts, 13, widgets::tr(label.text));
    ImGui::PopStyleColor();
    widgets::name_last_item("mcu.core-state");
    // The published number is the enumerator's underlying value, so reordering the core state enum
    // changes what readers of this name see.
    widgets::name_value("mcu.core-state", static_cast<double>(state.core_state));
    ImGui::SameLine();
    IconButtonLook plain;
    plain.frame_always = false;
    const bool clicked = icon_button("##mcu-core-refresh", "mcu.core-refresh", fonts, kRefreshGlyph, 13, "", plain);
    item_hover_text(widgets::tr("Read the core state again"));
    return clicked;
}

// Draws the card for the case the view picks, and reads the core state only after the card is
// closed. The frame with the click therefore still shows the old state, and the new one appears in
// the next.
void target_card(app::McuDebugController& mcu, float width, const shell::UiFonts& fonts) {
    app::McuDebugState& state = mcu.state();
    bool refresh_requested = false;
    {
        widgets::CardFrame card_frame(kCardStyle, width);
        widgets::semibold_label(fonts, 15, widgets::tr("Target"));
        ImGui::Dummy(ImVec2(0, 4));
        const auto card = app::view::mcu_target_card(state);
        switch (card.which) {
            case app::view::McuTargetCase::NoProbe:
            case app::view::McuTargetCase::NotConnected:
                widgets::coloured_text(hex_colour(widgets::kLabelGrey), widgets::tr(card.text));
                break;
            case app::view::McuTargetCase::Connecting: {
                static constexpr const char* kSpinner[] = {"|", "/", "-", "\\"};
                // The spinner takes eight steps a second, one full turn every half second. At 1.3
                // s the product is 10.4, cut to 10, and 10 % 4 gives index 2, the dash.
                widgets::text_view(kSpinner[static_cast<int>(ImGui::GetTime() * 8) % 4]);
                ImGui::SameLine();
                widgets::text_view(widgets::tr_fill(card.text, {{"probe", card.probe}, {"chip", card.chip}}));
                break;
            }
            case app::view::McuTargetCase::Connected:
                widgets::text_view(widgets::tr_fill(card.text, {{"chip", card.chip}, {"probe", card.probe}, {"cores", card.cores}}));
                ImGui::Dummy(ImVec2(0, 6));
                refresh_requested = core_state_row(state, fonts);
                break;
            case app::view::McuTargetCase::Ended:
                widgets::coloured_text(hex_colour(widgets::kErrorRed),
                                       widgets::tr_fill(card.text, {{"probe", card.probe}, {"reason", card.reason}}));
                break;
        }
        widgets::name_value("mcu.session", static_cast<double>(card.which));
        // Both cards report through this one message, so an error from a memory read also shows up
        // here, in the next frame.
        if (!state.message.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, hex_colour(widgets::kErrorRed));
            // The message is passed as an argument rather than as the format, so a percent sign in
            // it is printed literally.
            ImGui::TextWrapped("%s", state.message.c_str());
            ImGui::PopStyleColor();
            widgets::name_last_item("mcu.message");
        }
        card_frame.end("mcu.target-card");
    }
    if (refresh_requested && state.connected()) {
        auto read = mcu.read_mcu_core_state();
        if (!read) state.message = read.error();
    }
}

// Address, Words and Read; true when a read was asked for.
bool read_form(app::McuDebugState& state) {
    bool read_requested = false;
    ImGui::AlignTextToFramePadding();
    widgets::coloured_text(hex_colour(widgets::kLabelGrey), widgets::tr("Address"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120);
    // Enter ends the edit (the field loses the focus) and reads.
    if (widgets::text_field("##mcu-address", "", state.address_text, ImGuiInputTextFlags_EnterReturnsTrue)) read_requested = true;
    widgets::name_last_item("mcu.address");
    ImGui::SameLine(0, 8);
    widgets::coloured_text(hex_colour(widgets::kLabelGrey), widgets::tr("Words"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(70);
    // A speed of 0.25 means four pixels of mouse travel per word, so dragging 40 pixels changes
    // the count by 10. AlwaysClamp extends the limits to numbers typed into the field.
    ImGui::DragScalar("##mcu-words", ImGuiDataType_U64, &state.word_count, 0.25f, &app::view::kMcuMinWords,
                      &app::view::kMcuMaxWords, "%llu", ImGuiSliderFlags_AlwaysClamp);
    widgets::name_last_item("mcu.words");
    // The drag field limits only what is entered through it; this also brings a count set
    // elsewhere into range before it is published or used for a read.
    state.word_count = std::clamp(state.word_count, app::view::kMcuMinWords, app::view::kMcuMaxWords);
    widgets::name_value("mcu.words", static_cast<double>(state.word_count));
    ImGui::SameLine(0, 8);
    ImGui::BeginDisabled(!state.connected());
    if (ImGui::Button(widgets::tr("Read").c_str())) read_requested = true;
    ImGui::EndDisabled();
    widgets::name_last_item("mcu.read");
    if (!state.connected()) item_hover_text(widgets::tr("Connect to the MCU first."));
    return read_requested;
}

// Needs memory_words to be set, since it is dereferenced without a check; memory_card tests that
// before calling.
void memory_grid(const app::McuDebugState& state, float width, const shell::UiFonts& fonts) {
    // Row addresses start from the address stored with the words, not from the text in the Address
    // field, so typing a new address does not relabel the words already shown.
    const auto rows = app::view::mcu_memory_rows(state.memory_address, *state.memory_words);
    widgets::CardFrame grid_frame(kGridStyle, width);
    ImGui::PushFont(fonts.monospace);
    // Cell padding has to be in place before BeginTable. The push and both pops sit outside the
    // condition, so the stacks stay balanced when the table is not drawn.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9, 1));
    if (ImGui::BeginTable("mcu-memory", 3, ImGuiTableFlags_SizingFixedFit)) {
        for (const auto& row : rows) {
            // No explicit row call is needed: after the third column the next TableNextColumn
            // starts a new row.
            ImGui::TableNextColumn();
            widgets::coloured_text(hex_colour(widgets::kNoteGrey), row.address);
            ImGui::TableNextColumn();
            widgets::coloured_text(hex_colour(0xE3E3E3), row.words);
            ImGui::TableNextColumn();
            widgets::coloured_text(hex_colour(0x6B6B6B), row.characters);
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::PopFont();
    grid_frame.end("mcu.memory");
    widgets::name_value("mcu.memory-words", static_cast<double>(state.memory_words->size()));
    // Publishes at most the first eight words: a read of 100 gives indices 0 to 7, a read of 3
    // gives 0 to 2.
    for (std::size_t i = 0; i < state.memory_words->size() && i < 8; ++i)
        widgets::name_value("mcu.memory-word." + std::to_string(i), static_cast<double>((*state.memory_words)[i]));
}

// Draws the form and the last words read, then carries out a requested read once the card is
// closed, so new words appear in the next frame.
void memory_card(app::McuDebugController& mcu, float width, const shell::UiFonts& fonts) {
    app::McuDebugState& state = mcu.state();
    bool read_requested = false;
    {
        widgets::CardFrame card_frame(kCardStyle, width);
        widgets::semibold_label(fonts, 15, widgets::tr("Memory"));
        ImGui::Dummy(ImVec2(0, 4));
        read_requested = read_form(state);
        ImGui::Dummy(ImVec2(0, 8));
        if (state.memory_words) {
            memory_grid(state, card_frame.inner_width(), fonts);
        } else {
            widgets::coloured_text(hex_colour(widgets::kNoteGrey),
                                   widgets::tr("Words are read through the debug port while the program runs; values can change between reads."));
        }
        card_frame.end("mcu.memory-card");
    }
    // Enter in the Address field while not connected is dropped.
    if (!read_requested || !state.connected()) return;
    // The address text is parsed only when a read is asked for, so half-typed input raises no
    // error. If parsing fails, no read is started.
    auto address = mcu.parse_mcu_address(state.address_text);
    if (!address) {
        state.message = address.error();
        return;
    }
    if (auto done = mcu.read_mcu_memory(*address, state.word_count); !done) {
        state.message = done.error();
    } else {
        // Success clears the shared message, including an error left by the core state read.
        state.message.clear();
    }
}

void mcu_body(app::McuDebugController& mcu, const shell::UiFonts& fonts) {
    // The cards follow the window up to 880 pixels: 600 available gives 600, 1200 gives 880.
    const float width = std::min(ImGui::GetContentRegionAvail().x, 880.0f);
    target_card(mcu, width, fonts);
    ImGui::Dummy(ImVec2(0, 12));
    memory_card(mcu, width, fonts);
    ImGui::Dummy(ImVec2(0, 10));
    // The wrap limit is a position in the window, not a width, so the cursor's x is added to line
    // the note up with the cards' right edge.
    widgets::wrapped_coloured_text(hex_colour(widgets::kNoteGrey),
                                   widgets::tr("Reading the core state and memory does not stop the CPU. Halt, step, registers, writing and "
                                               "flashing are not in this version; they will ask before they run."),
                                   ImGui::GetCursorPosX() + width);
}

// Asks before connecting. The window is drawn in each frame while confirm_connect is set, and
// connect_mcu is called only from its Connect button.
void connect_dialog(app::McuDebugController& mcu) {
    app::McuDebugState& state = mcu.state();
    if (!state.confirm_connect) return;
    bool open = true;
    enum class Outcome { None, Connect, Cancel } outcome = Outcome::None;
    // Leaves room for 440 pixels of text plus the padding on both sides, so a padding of 8 gives
    // 456. The height is unlimited.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(440 + 2 * ImGui::GetStyle().WindowPadding.x, FLT_MAX));
    // ImGui takes the window's identity from the part after the three hashes, so a translated
    // title still refers to the same window.
    const std::string title = widgets::tr("Connect to the MCU?") + "###mcu-connect-dialog";
    if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 440);
        widgets::text_view(widgets::tr("Connecting halts the CPU for a moment to clear hardware breakpoints, then lets it run again. "
                                       "Disconnecting does the same."));
        ImGui::Dummy(ImVec2(0, 4));
        widgets::coloured_text(hex_colour(widgets::kLabelGrey),
                               widgets::tr("If the board drives motors, power stages or anything timing-critical, put it in a safe state first."));
        ImGui::PopTextWrapPos();
        ImGui::Dummy(ImVec2(0, 12));
        // These four colours apply to Connect alone; they are popped before Cancel, which keeps
        // the normal look.
        ImGui::PushStyleColor(ImGuiCol_Button, hex_colour(0xF5F5F5));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hex_colour(0xFFFFFF));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, hex_colour(0xD4D4D4));
        ImGui::PushStyleColor(ImGuiCol_Text, hex_colour(0x141414));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 4);
        if (ImGui::Button(widgets::tr("Connect").c_str())) outcome = Outcome::Connect;
        widgets::name_last_item("mcu.dialog.connect");
        ImGui::PopStyleVar();
        ImGui::PopStyleColor(4);
        ImGui::SameLine();
        if (ImGui::Button(widgets::tr("Cancel").c_str())) outcome = Outcome::Cancel;
        widgets::name_last_item("mcu.dialog.cancel");
    }
    // ImGui requires End after Begin even when Begin returned false, so it stands outside the
    // condition.
    ImGui::End();
    // Closing the window by its title bar sets open to false with no outcome chosen, which falls
    // through here and counts as a cancel.
    if (open && outcome == Outcome::None) return;
    // Cleared before connecting, so the question is already answered when connect_mcu runs.
    state.confirm_connect = false;
    if (outcome == Outcome::Connect) mcu.connect_mcu();
}

}  // namespace

// Draws the whole tab once per frame. Core types are loaded first because the toolbar's chip list
// reads them. The dialog comes last, outside both child areas, so a click on Connect in the
// toolbar opens it in the same frame.
void mcu_tab(app::McuDebugController& mcu, const shell::UiFonts& fonts) {
    mcu.load_core_types();
    // The height is one row of controls with its spacing plus 4 pixels; a 19 pixel row with 4
    // spacing gives 27. The body below takes whatever is left.
    ImGui::BeginChild("mcu-toolbar", ImVec2(0, ImGui::GetFrameHeightWithSpacing() + 4), false, ImGuiWindowFlags_NoScrollbar);
    mcu_toolbar(mcu, fonts);
    ImGui::EndChild();
    ImGui::BeginChild("mcu-body", ImVec2(0, 0), false);
    mcu_body(mcu, fonts);
    ImGui::EndChild();
    connect_dialog(mcu);
}

}  // namespace qv::ui::pages::mcu
