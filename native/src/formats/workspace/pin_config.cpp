/*
 * Reads a pin view configuration from JSON text through two field tables, one for the document and
 * one for each entry of its `pins` list. The tables carry readers only, so nothing is written from
 * here.
 */
#include "formats/workspace/pin_config.h"

#include "base/json/json_member_reader.h"
#include "model/device_json_reader.h"

namespace qv::formats::workspace {
namespace {

namespace json = base::json;

using S = PinViewSetting;
// The shape below refers to these fields by position: 5 requires the first five, up to
// `direction`, and bit 6 requires `display_order`. Only `custom_name`, at position 5, may be
// absent, so moving a field means changing both numbers.
const json::FieldSpec<S> kSettingFields[] = {
    {"pin_id", "", json::read_member<&S::pin_id>},
    {"pin_name", "", json::read_member<&S::pin_name>},
    {"pin_number", "", json::read_member<&S::pin_number>},
    {"visible", "", json::read_member<&S::visible>},
    {"direction", "", [](S& r) { return model::make_direction_reader(&r.direction); }},
    {"custom_name", "", json::read_member<&S::custom_name>},
    {"display_order", "", json::read_member<&S::display_order>},
};
// The display order is required too, after the optional custom name.
const json::RecordShape<S> kSettingShape{"PinViewSetting", kSettingFields, 5, 0, 1U << 6};

using C = PinViewConfig;
const json::FieldSpec<C> kConfigFields[] = {
    {"schema", "", json::read_member<&C::schema>},
    {"version", "", json::read_member<&C::version>},
    {"device_id", "", json::read_member<&C::device_id>},
    {"device_name", "", json::read_member<&C::device_name>},
    {"pins", "", [](C& r) { return json::read_record_list<S, kSettingShape>(&r.pins); }},
};
// All five members are required.
const json::RecordShape<C> kConfigShape{"PinViewConfig", kConfigFields, 5};

}  // namespace

// The schema and version are returned as read, without being compared to expected values here.
Result<PinViewConfig, std::string> read_pin_config(std::string_view json_text) {
    return json::read_record_text(json_text, kConfigShape);
}

}  // namespace qv::formats::workspace
