/*
 * Draws the package catalogue as a column of framed cards and turns clicks into calls on the
 * packages controller. For a card, the button row is measured first, the text is wrapped in the
 * width left over, the row is placed beside it and the frame comes last. Requests to open a tab
 * travel back up as flags and are combined with the window's open flag into the outcome. The
 * heights of the list and of the window are kept in ImGui's storage, so a frame can use what the
 * previous one measured.
 */
#include "ui/pages/extensions/extensions_window.h"

#include "app/packages/package_catalogue.h"
#include "app/view/extensions_window.h"
#include "i18n/translate.h"
#include "ui/widgets/button_width.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qv::ui::pages::extensions {
namespace {

namespace view = app::view;
using app::FeaturePackageId;
using app::PackageCard;

constexpr ImU32 LIGHT_GREEN = IM_COL32(144, 238, 144, 255);
constexpr ImU32 LIGHT_RED = IM_COL32(255, 128, 128, 255);
constexpr float CARD_MARGIN = 6;

// What every card of one frame reads and asks through.
struct Catalogue {
    // References, not copies: a Catalogue is built on the stack for one frame and must not outlive
    // the call that made it.
    app::PackagesController& packages;
    app::PackageRoads& roads;
    bool agent_running;
    bool chinese;
    const AgentNote& agent_note;
};

// "extensions.mcu-debug": the GUI tests' prefix for one card's widgets.
std::string card_name(const PackageCard& card) {
    std::string_view id = app::feature_package(card.id).id;
    // Cuts up to the first dot, so an id with more dots keeps the rest, and an id without a dot is
    // used whole.
    if (const auto dot = id.find('.'); dot != std::string_view::npos) id.remove_prefix(dot + 1);
    return "extensions." + std::string(id);
}

// One widget of the right-hand row, measured before it is placed.
struct RowItem {
    enum class Kind { Button, Label } kind;
    std::string text;
    std::string widget;
    // Read for labels; buttons pass 0 and take their colour from the style.
    ImU32 colour = 0;
    bool enabled = true;
    // A view of the untranslated text, translated when the tooltip is shown. The text it points to
    // must outlive the row.
    std::string_view tooltip;
    float width = 0;
};

// Items are pushed in the order they are placed, from the right edge inwards: Remove, then the
// open button if the card has one, then the state label. A package that is not installed has
// Install alone.
std::vector<RowItem> button_row(const Catalogue& c, const PackageCard& card) {
    const std::string name = card_name(card);
    std::vector<RowItem> row;  // right to left
    if (!c.packages.installed(card.id)) {
        row.push_back({RowItem::Kind::Button, widgets::tr("Install bundled package"), name + ".install", 0, true, card.install_tooltip});
    } else {
        row.push_back({RowItem::Kind::Button, widgets::tr("Remove"), name + ".remove", 0, c.packages.remove_enabled(card.id, c.roads), {}});
        if (!card.open_button.empty())
            row.push_back({RowItem::Kind::Button, widgets::tr(card.open_button), name + ".open", 0,
                           c.packages.open_enabled(card.id, c.roads), {}});
        const auto label = view::package_state_label(card.id, c.agent_running);
        row.push_back({RowItem::Kind::Label, widgets::tr(label.text), name + ".state", label.good ? LIGHT_GREEN : LIGHT_RED, true, {}});
    }
    for (auto& item : row)
        item.width = item.kind == RowItem::Kind::Button ? widgets::button_width(item.text) : ImGui::CalcTextSize(item.text.c_str()).x;
    return row;
}

// Counts a gap for every item, the last included, so the row also stays clear of the text. Widths
// of 60 and 40 with a spacing of 8 give 116.
float row_width(const std::vector<RowItem>& row) {
    float width = 0;
    for (const auto& item : row) width += item.width + ImGui::GetStyle().ItemSpacing.x;
    return width;
}

// The group turns the whole text into one item, whose rectangle package_card() reads to centre the
// buttons and find the card's bottom.
void card_text(bool chinese, const PackageCard& card, float width, const shell::UiFonts& fonts) {
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    widgets::semibold_label(fonts, 15, card.title);
    // A font that is not loaded leaves the current one in use. The push and the pop test the same
    // pointer, which keeps ImGui's font stack balanced.
    if (fonts.monospace) ImGui::PushFont(fonts.monospace);
    widgets::text_view(app::feature_package(card.id).id);
    if (fonts.monospace) ImGui::PopFont();
    // Passed through "%s" so that a percent sign in a translation is printed and not read as a
    // format.
    ImGui::TextWrapped("%s", widgets::tr(card.description).c_str());
    if (fonts.small) ImGui::PushFont(fonts.small);
    if (!card.note.empty()) ImGui::TextWrapped("%s", widgets::tr(card.note).c_str());
    ImGui::TextWrapped("%s", i18n::translate_fill(chinese, card.version_template,
                                                  {{card.version_placeholder, app::feature_package(card.id).expected_version}})
                                 .c_str());
    if (fonts.small) ImGui::PopFont();
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
}

// Places the row from `right` leftwards, centred on `centre_y`; returns the clicked widget's name.
std::string place_row(const std::vector<RowItem>& row, float right, float centre_y) {
    std::string clicked;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    for (const auto& item : row) {
        // With `right` at 500, widths of 60 and 40 and a spacing of 8, the first item starts at
        // 440 and the second at 392.
        right -= item.width;
        ImGui::SetCursorScreenPos(ImVec2(right, centre_y - ImGui::GetFrameHeight() * 0.5f));
        if (item.kind == RowItem::Kind::Button) {
            ImGui::BeginDisabled(!item.enabled);
            if (ImGui::Button((item.text + "##" + item.widget).c_str())) clicked = item.widget;
            ImGui::EndDisabled();
            if (!item.tooltip.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr(item.tooltip).c_str());
        } else {
            ImGui::AlignTextToFramePadding();
            widgets::coloured_text(item.colour, item.text);
        }
        widgets::name_last_item(item.widget);
        right -= spacing;
    }
    return clicked;
}

// One framed card. True when its open button asks for the package's tab.
bool package_card(const Catalogue& c, const PackageCard& card, bool& open_agent_tab, const shell::UiFonts& fonts) {
    const std::string name = card_name(card);
    const auto row = button_row(c, card);
    // The debug packages' rows grow after Install; their text column follows the row's width.
    const bool measured = card.id == FeaturePackageId::McuDebug || card.id == FeaturePackageId::CpuDebug;
    const float buttons = measured ? view::measured_button_row(row_width(row)) : view::PACKAGE_BUTTON_ROW_WIDTH;

    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    // At least 1 point, so the frame and the Dummy below keep a positive width in a very narrow
    // window.
    const float card_width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const float inner = card_width - 2 * CARD_MARGIN;
    ImGui::SetCursorScreenPos(ImVec2(top_left.x + CARD_MARGIN, top_left.y + CARD_MARGIN));
    card_text(c.chinese, card, view::package_text_width(inner, buttons), fonts);
    const ImVec2 text_min = ImGui::GetItemRectMin(), text_max = ImGui::GetItemRectMax();
    // Short text still leaves room for one button height, so the row does not hang out of the
    // card.
    const float row_bottom = std::max(text_max.y, text_min.y + ImGui::GetFrameHeight());
    const std::string clicked = place_row(row, top_left.x + card_width - CARD_MARGIN, (text_min.y + row_bottom) * 0.5f);

    ImGui::SetCursorScreenPos(ImVec2(top_left.x + CARD_MARGIN, row_bottom + ImGui::GetStyle().ItemSpacing.y));
    if (card.id == FeaturePackageId::AgentMcp) {
        ImGui::BeginGroup();
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + inner);
        c.agent_note(open_agent_tab);
        ImGui::PopTextWrapPos();
        ImGui::EndGroup();
    }
    // The cursor stands one item spacing below the last content, with or without the agent note.
    // With row_bottom at 100 and a spacing of 4 the cursor is at 104, and the card ends at 104 - 4
    // + 6 = 106.
    const float bottom = ImGui::GetCursorScreenPos().y - ImGui::GetStyle().ItemSpacing.y + CARD_MARGIN;
    const ImVec2 bottom_right(top_left.x + card_width, bottom);
    // The outline waits until here because its height is known only after the content; it has no
    // fill, so it covers nothing.
    ImGui::GetWindowDrawList()->AddRect(top_left, bottom_right, ImGui::GetColorU32(ImGuiCol_Border), ImGui::GetStyle().FrameRounding);
    // Going back to the corner and claiming the full card as one Dummy moves the layout past it,
    // and gives the name below the rectangle of the card.
    ImGui::SetCursorScreenPos(top_left);
    ImGui::Dummy(ImVec2(card_width, bottom - top_left.y));
    widgets::name_last_item(c.packages.installed(card.id) ? name + ".installed" : name);

    // Clicks act after the card is drawn, so the whole row of this frame shows one state.
    if (clicked == name + ".install") c.packages.install(card.id, c.roads);
    if (clicked == name + ".remove") c.packages.remove(card.id, c.roads);
    // open() runs only on a click, and its own result decides whether the tab is requested.
    return clicked == name + ".open" && c.packages.open(card.id, c.roads);
}

view::ExtensionsRequests package_card_list(const Catalogue& c, const shell::UiFonts& fonts) {
    view::ExtensionsRequests requests;
    for (std::size_t i = 0; i < app::PACKAGE_CARDS.size(); ++i) {
        const PackageCard& card = app::PACKAGE_CARDS[i];
        // The agent note sets its flag through the reference. The returned value is kept for the
        // two debug packages and dropped for other cards.
        const bool open_tab = package_card(c, card, requests.open_agent_tab, fonts);
        if (card.id == FeaturePackageId::McuDebug) requests.open_mcu_tab = open_tab;
        if (card.id == FeaturePackageId::CpuDebug) requests.open_cpu_debug_tab = open_tab;
        const std::string& status = c.packages[card.id].status;
        if (!status.empty()) {
            ImGui::TextWrapped("%s", status.c_str());
            widgets::name_last_item(card_name(card) + ".status");
        }
        // The gap goes between cards and not after the last, so the measured content height has no
        // empty tail.
        if (i + 1 < app::PACKAGE_CARDS.size()) ImGui::Dummy(ImVec2(0, view::PACKAGE_CARD_GAP));
    }
    return requests;
}

view::ExtensionsRequests feature_packages_list(const Catalogue& c, const shell::UiFonts& fonts) {
    widgets::semibold_label(fonts, 15, widgets::tr("Package Catalog"));
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    widgets::text_view(i18n::translate_fill(c.chinese, "{package_count} packages", {{"package_count", app::PACKAGE_CARDS.size()}}));
    ImGui::TextWrapped("%s", widgets::tr("Install, open or remove Quellmar feature packages. Program updates are in Settings.").c_str());
    ImGui::Separator();

    // The list takes its content's height within its bounds; the content of the last frame decides.
    const auto bounds = view::extensions_list_height(ImGui::GetIO().DisplaySize.y);
    // Fetched before BeginChild, so the height is stored with the outer window. The same reference
    // and key are used inside the child, where a new lookup would give the child's own storage.
    ImGuiStorage& storage = *ImGui::GetStateStorage();
    const ImGuiID content_key = ImGui::GetID("extensions-list-content");
    const float content = storage.GetFloat(content_key, bounds.min_while_scrolling);
    // Taller content scrolls inside the maximum, which is never below the scrolling minimum.
    ImGui::BeginChild("extensions-list", ImVec2(0, std::min(content, bounds.max)));
    const view::ExtensionsRequests requests = package_card_list(c, fonts);
    // The cursor position counts from the top of the content, scrolled or not, so this is the full
    // height. Content of 700 under a maximum of 500 gives a list of 500 that scrolls.
    storage.SetFloat(content_key, ImGui::GetCursorPosY() + ImGui::GetStyle().WindowPadding.y);
    ImGui::EndChild();
    return requests;
}

}  // namespace

app::view::ExtensionsOutcome extensions_window(app::PackagesController& packages, app::PackageRoads& roads, bool agent_running,
                                              bool chinese, const AgentNote& agent_note, const shell::UiFonts& fonts) {
    const Catalogue c{packages, roads, agent_running, chinese, agent_note};
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowSize(ImVec2(view::EXTENSIONS_WINDOW_WIDTH, 0), ImGuiCond_Appearing);
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    bool open = true;
    view::ExtensionsRequests requests;
    const std::string title = widgets::tr("Extensions") + "###extensions-window";
    if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse)) {
        // The height follows the content of the last frame (cards grow and shrink as packages
        // come and go); the width stays the user's.
        ImGuiStorage& storage = *ImGui::GetStateStorage();
        const ImGuiID height_key = ImGui::GetID("extensions-window-height");
        // 0 means nothing was measured yet, and the first frame keeps ImGui's automatic height.
        const float wanted = storage.GetFloat(height_key, 0);
        if (wanted > 0 && std::fabs(ImGui::GetWindowHeight() - wanted) > 0.5f) {
            // Differences up to half a point are ignored, so rounding does not resize the window
            // in every frame. If it must move up, its top stops at 0: at y 500 with a height of
            // 700 on a display of 1080 it moves to 380.
            ImGui::SetWindowSize(ImVec2(ImGui::GetWindowWidth(), wanted));
            // A window that grew past the screen's bottom moves up.
            if (ImGui::GetWindowPos().y + wanted > display.y)
                ImGui::SetWindowPos(ImVec2(ImGui::GetWindowPos().x, std::max(0.0f, display.y - wanted)));
        }
        const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        widgets::name_rect("extensions.window", pos, ImVec2(pos.x + size.x, pos.y + size.y));
        requests = feature_packages_list(c, fonts);
        // Takes off the spacing after the last item and adds the bottom padding: a cursor at 420,
        // a spacing of 4 and a padding of 8 give 424.
        storage.SetFloat(height_key, ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y + ImGui::GetStyle().WindowPadding.y);
    }
    ImGui::End();
    return view::extensions_outcome(requests, open);
}

}  // namespace qv::ui::pages::extensions
