#include "ui/pages/devices/device_page.h"

#include "backends/device_identity.h"
#include "ui/pages/devices/device_details.h"
#include "ui/pages/devices/device_manager.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::devices {
namespace {

app::view::DeviceCheck device_check(const app::MainApp& app) {
    if (!app.adapters.chain_report) return app::view::NotChecked{};
    auto compared = backends::check_capture_target_in_chain(app.selected_device(), *app.adapters.chain_report);
    if (!compared.ok()) return compared.error();
    return compared.value();
}

}  // namespace

void device_page(app::MainApp& app, const shell::UiFonts& fonts) {
    ImGui::BeginChild("device-page", ImVec2(0, 0), false);
    jtag_device_manager(app, fonts);
    ImGui::Spacing();

    // A copy: the grid is drawn from the model as it stood when the frame began.
    const model::JtagDevice device = app.selected_device();
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9, 4));
    if (ImGui::BeginTable("native-device-manager-grid", 2, ImGuiTableFlags_SizingFixedFit)) {
        device_details_panel(app.chinese(), device, device_check(app), fonts);
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();

    if (app.adapters.chain_report) {
        ImGui::Spacing();
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9, 3));
        const ImVec2 top = ImGui::GetCursorScreenPos();
        if (ImGui::BeginTable("native-jtag-chain-grid", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
            idcode_device_table(*app.adapters.chain_report, fonts);
            ImGui::EndTable();
        }
        ImGui::PopStyleVar();
        widgets::name_rect("device.chain_grid", top, ImGui::GetItemRectMax());
    }
    ImGui::EndChild();
}

}  // namespace qv::ui::pages::devices
