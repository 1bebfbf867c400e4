#include "formats/workspace/pin_config.h"

#include "base/json/json_record_reader.h"
#include "model/device_json_reader.h"

namespace qv::formats::workspace {
namespace {

namespace json = base::json;

using S = PinViewSetting;
const json::FieldSpec<S> kSettingFields[] = {
    {"pin_id", "", [](S& r) { return json::read_text(&r.pin_id); }},
    {"pin_name", "", [](S& r) { return json::read_text(&r.pin_name); }},
    {"pin_number", "", [](S& r) { return json::read_text(&r.pin_number); }},
    {"visible", "", [](S& r) { return json::read_bool(&r.visible); }},
    {"direction", "", [](S& r) { return model::make_direction_reader(&r.direction); }},
    {"custom_name", "", [](S& r) { return json::read_optional_text(&r.custom_name); }},
    {"display_order", "", [](S& r) { return json::read_u32(&r.display_order); }},
};
// The display order is required too, after the optional custom name.
const json::RecordShape<S> kSettingShape{"PinViewSetting", kSettingFields, 5, 0, 1U << 6};

using C = PinViewConfig;
const json::FieldSpec<C> kConfigFields[] = {
    {"schema", "", [](C& r) { return json::read_text(&r.schema); }},
    {"version", "", [](C& r) { return json::read_u32(&r.version); }},
    {"device_id", "", [](C& r) { return json::read_text(&r.device_id); }},
    {"device_name", "", [](C& r) { return json::read_text(&r.device_name); }},
    {"pins", "", [](C& r) { return json::read_record_list<S, kSettingShape>(&r.pins); }},
};
const json::RecordShape<C> kConfigShape{"PinViewConfig", kConfigFields, 5};

}  // namespace

Result<PinViewConfig, std::string> read_pin_config(std::string_view json_text) {
    std::optional<PinViewConfig> config;
    json::RecordReader<C> reader(kConfigShape, false, [&config](std::optional<C> read) { config = std::move(read); });
    auto status = json::read_json_text(json_text, reader);
    if (!status) return err(std::move(status.error()));
    if (!config) return err(std::string("no pin configuration"));
    return std::move(*config);
}

}  // namespace qv::formats::workspace
