#include "gui/bench_steps.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace qv::test::gui {

ProgramOptions bench_options(const std::filesystem::path& dir, const std::string& scenario, const std::string& open_files) {
    ProgramOptions options;
    options.dir = dir;
    options.board.scenario = scenario;
    options.open_files = open_files;
    options.save_files = (dir / "bench.qm").string();
    return options;
}

std::optional<std::string> named_text(const WidgetSnapshot& s, std::string_view prefix) {
    const std::string key = std::string(prefix) + "=";
    for (auto it = s.widgets.lower_bound(key); it != s.widgets.end() && it->first.starts_with(key); ++it)
        return it->first.substr(key.size());
    return std::nullopt;
}

std::function<bool(const WidgetSnapshot&)> shows(std::string_view prefix, std::string_view text) {
    return [prefix = std::string(prefix), text = std::string(text)](const WidgetSnapshot& s) { return named_text(s, prefix) == text; };
}

std::optional<double> readout_ms(const WidgetSnapshot& s) {
    const auto text = named_text(s, "toolbar.readout");
    double value = 0;
    char unit[4] = {};
    if (!text || std::sscanf(text->c_str(), "Resolution %lf %3s", &value, unit) != 2 || std::string(unit) != "ms") return std::nullopt;
    return value;
}

bool log_has(const WidgetSnapshot& s, std::string_view start) {
    for (const auto& line : s.log)
        if (line.starts_with(start)) return true;
    return false;
}

bool log_has_line(const WidgetSnapshot& s, std::string_view line) {
    return std::find(s.log.begin(), s.log.end(), line) != s.log.end();
}

std::function<bool(const WidgetSnapshot&)> chain_grid_shows(const std::vector<std::string>& roles) {
    return [roles](const WidgetSnapshot& s) {
        if (!s.widget("device.chain_grid") || s.widget("device.chain_role." + std::to_string(roles.size()))) return false;
        for (std::size_t i = 0; i < roles.size(); ++i)
            if (!s.widget("device.chain_role." + std::to_string(i) + "=" + roles[i])) return false;
        return true;
    };
}

bool file_menu(const GuiProgram& gui, std::string_view entry) {
    const std::string name = "menu.file." + std::string(entry);
    // A slow frame (the sanitizer build on a loaded machine) can miss the press on the menu's
    // title: open it again until its entries are drawn.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!gui.click("menu.file")) return false;
        if (gui.poll_for([&](const WidgetSnapshot& s) { return s.widget(name).has_value(); }, std::chrono::seconds(5)))
            return gui.click(name);
    }
    return false;
}

bool settings_workspace_button(const GuiProgram& gui, std::string_view button) {
    if (!gui.click("side.settings")) return false;
    const std::string name = "settings.workspace." + std::string(button);
    const auto window = gui.wait_for_widget("settings.window");
    if (!window) return false;
    // The workspace row is on the General page; the window opens on the page shown last.
    if (!gui.click("settings.tab.general")) return false;
    // The row may sit below the window's fold: scroll the window until the button is inside it.
    const auto inside = [&](const WidgetSnapshot& s) {
        const auto box = s.widget(name);
        return box && box->y0 >= window->y0 + 24 && box->y1 <= window->y1;
    };
    for (int turn = 0; turn < 12 && !gui.poll_for(inside, std::chrono::milliseconds(400)); ++turn)
        gui.wheel(window->centre_x(), window->centre_y(), -3);
    if (!gui.wait_for("the workspace button inside the Settings window", inside) || !gui.click(name)) return false;
    // The button acts when its release is read, a frame or two after the click: on a loaded
    // machine a close given at once can be read first.
    if (!gui.wait_for_frames(3)) return false;
    // The close cross sits at the right end of the window's title bar. A click that fell into a
    // slow sanitizer frame, while the button's own work ran, is given again.
    const auto closed = [](const WidgetSnapshot& s) { return !s.widget("settings.window"); };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0 && closed(gui.widgets())) return true;
        gui.click_at(window->x1 - 14, window->y0 + 10);
        if (gui.poll_for(closed, std::chrono::seconds(5))) return true;
    }
    return gui.wait_for("the Settings window closed", closed).has_value();
}

bool save_bus_editor(const GuiProgram& gui) {
    // Save is given again only while the editor is still open: a click that fell into a slow
    // sanitizer frame leaves it open and logs nothing, and a Save that took closes it.
    const auto closed = [](const WidgetSnapshot& s) { return !s.widget("bus_editor.save"); };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0 && closed(gui.widgets())) return true;
        if (!gui.click("bus_editor.save")) return false;
        if (gui.poll_for(closed, std::chrono::seconds(5))) return true;
    }
    return gui.wait_for("the Bus editor closed by Save", closed).has_value();
}

bool choose_adapter(const GuiProgram& gui, std::string_view kind) {
    if (!gui.click("toolbar.cable") || !gui.click("cable.adapter_selector")) return false;
    std::string wanted;
    const auto listed = gui.wait_for("the adapter entry", [&](const WidgetSnapshot& s) {
        for (const auto& [name, box] : s.widgets)
            if (name.starts_with("cable.adapter.") && name.find('=') != std::string::npos && name.find(kind) != std::string::npos) {
                wanted = name;
                return true;
            }
        return false;
    });
    if (!listed) return false;
    // A new popup settles its place over its first frames (the report is rewritten only when
    // something changed): give it a few before clicking.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!gui.click(wanted)) return false;
    if (!gui.wait_for("the list closed", [](const WidgetSnapshot& s) { return !s.widget("cable.adapter.0"); })) return false;
    // A click outside closes the popup: on the product mark, which does nothing itself.
    gui.click_at(14, 22);
    return gui.wait_for("the popup closed", [](const WidgetSnapshot& s) { return !s.widget("cable.adapter_selector"); }).has_value();
}

bool connect_cable(const GuiProgram& gui) {
    return gui.wait_for("Connect", shows("toolbar.primary", "Connect")) && gui.click("toolbar.primary") &&
           gui.wait_for("Start Scan once connected", shows("toolbar.primary", "Start Scan"));
}

bool import_bsdl(const GuiProgram& gui) {
    return file_menu(gui, "import_bsdl") &&
           gui.wait_for("the imported BSDL", [](const WidgetSnapshot& s) { return log_has(s, "Loaded BSDL "); });
}

bool connect_import_and_start(const GuiProgram& gui) {
    if (!connect_cable(gui)) return false;
    if (!import_bsdl(gui)) return false;
    return gui.click("toolbar.primary") && gui.wait_for("Stop Scan while capturing", shows("toolbar.primary", "Stop Scan")).has_value();
}

}  // namespace qv::test::gui
