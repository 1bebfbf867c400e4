/*
 * Matches FTDI boards with the OpenOCD interface files chosen for them and keeps those matches in
 * a JSON file. Stored text is filtered while it is parsed, so apply_interface_choices copies what
 * the map holds without checking it again. A board and its remembered file meet only through the
 * string board_key builds, which makes that format part of the stored data. Reading problems end
 * in an empty map, while storing reports its error to the caller.
 */
#include "backends/openocd_jtag/interface_choice.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "backends/openocd_jtag/jtag_tcl.h"
#include "base/json/strict_json.h"
#include "platform/folder_listing.h"
#include "platform/temp_dir.h"
#include "platform/text_files.h"
#include "platform/user_dirs.h"

namespace qv::backends::openocd_jtag {
namespace {

constexpr std::uint16_t kFtdiVendor = 0x0403;
constexpr std::string_view kFtdiFolder = "interface/ftdi/";

// The size test demands a name between folder and extension: the folder takes 15 characters and
// ".cfg" 4, so 20 is the shortest length accepted and "interface/ftdi/.cfg" is refused.
bool is_ftdi_interface_file(std::string_view file) {
    return file.starts_with(kFtdiFolder) && file.ends_with(".cfg") && file.size() > kFtdiFolder.size() + 4 &&
           safe_setting(file).ok();
}

}  // namespace

bool interface_file_chosen_by_user(const AdapterDescriptor& adapter) {
    return adapter.kind == AdapterKind::OpenOcd && adapter.vid == kFtdiVendor && !adapter.remote_bitbang;
}

std::string board_key(const AdapterDescriptor& adapter) {
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04X:%04X", adapter.vid, adapter.pid);
    // Without a serial number the key ends in a colon, so boards with the same ids and no serial
    // share one remembered file.
    return std::string(ids) + ":" + adapter.serial_number.value_or("");
}

std::vector<std::string> ftdi_interface_files(const std::filesystem::path& scripts) {
    std::vector<std::string> files;
    auto names = platform::list_file_names(scripts / kFtdiFolder, ".cfg");
    if (!names) return files;
    for (const std::string& name : *names) {
        std::string file = std::string(kFtdiFolder) + name;
        // The same test guards parsing, so a file offered here is not dropped when the stored
        // choice is read back.
        if (is_ftdi_interface_file(file)) files.push_back(std::move(file));
    }
    return files;
}

void apply_interface_choices(std::vector<AdapterDescriptor>& adapters, const InterfaceChoices& choices) {
    for (AdapterDescriptor& adapter : adapters) {
        if (!interface_file_chosen_by_user(adapter)) continue;
        const auto found = choices.find(board_key(adapter));
        // A board without an entry keeps the interface_config it came with.
        if (found != choices.end()) adapter.interface_config = found->second;
    }
}

InterfaceChoices parse_interface_choices(std::string_view text) {
    InterfaceChoices choices;
    auto document = base::json::parse_strict(text);
    if (!document || !document->is_object()) return choices;
    const auto boards = document->find("boards");
    if (boards == document->end() || !boards->is_object()) return choices;
    for (const auto& [key, file] : boards->items()) {
        // is_string has to come first because get_ref throws on another JSON type. A bad entry is
        // skipped alone and the rest are kept.
        if (file.is_string() && is_ftdi_interface_file(file.get_ref<const std::string&>())) choices[key] = file;
    }
    return choices;
}

std::string interface_choices_text(const InterfaceChoices& choices) {
    // Starting from an explicit object makes an empty map come out as {} instead of null, which
    // the parser's is_object test expects.
    nlohmann::json boards = nlohmann::json::object();
    for (const auto& [key, file] : choices) boards[key] = file;
    return nlohmann::json{{"boards", boards}}.dump(2) + "\n";
}

Result<std::filesystem::path, std::string> interface_choices_path() {
    auto folder = platform::local_app_data_dir(platform::kStateFolderName);
    if (!folder) return err(folder.error().text());
    return *folder / "openocd-interfaces.json";
}

InterfaceChoices load_interface_choices(const std::filesystem::path& path) {
    auto text = platform::read_text_file_limited(path);
    return text ? parse_interface_choices(*text) : InterfaceChoices{};
}

Status<std::string> store_interface_choices(const std::filesystem::path& path, const InterfaceChoices& choices) {
    if (auto made = platform::create_private_dirs(path.parent_path()); !made) return err(made.error().text());
    // The temporary file is made in the destination's own folder, so publishing it need not cross
    // file systems; a bare file name has an empty parent and uses ".".
    auto file = platform::create_private_file(path.parent_path().empty() ? "." : path.parent_path(),
                                              ".openocd-interfaces-", ".tmp");
    if (!file) return err(file.error());
    if (auto published = platform::publish_private_file(*file, interface_choices_text(choices), path); !published)
        return err(published.error().text());
    return ok_unit();
}

}  // namespace qv::backends::openocd_jtag
