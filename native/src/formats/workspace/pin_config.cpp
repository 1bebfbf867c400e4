#include "formats/workspace/pin_config.h"

#include "base/json/json_record_reader.h"
#include "model/device_json_reader.h"

namespace qv::formats::workspace {
namespace {

using base::json::FieldSpec;
using base::json::ListReader;
using base::json::RecordReader;
using base::json::RecordShape;
using base::json::Step;
using base::json::ValueReader;

// A setting as read, with whether its required display order (after the optional custom name,
// so beyond the shape's required prefix) was given.
struct SettingRead {
    PinViewSetting setting;
    bool has_display_order = false;
};

using S = SettingRead;
const FieldSpec<S> kSettingFields[] = {
    {"pin_id", "", [](S& r) { return base::json::read_text(&r.setting.pin_id); }},
    {"pin_name", "", [](S& r) { return base::json::read_text(&r.setting.pin_name); }},
    {"pin_number", "", [](S& r) { return base::json::read_text(&r.setting.pin_number); }},
    {"visible", "", [](S& r) { return base::json::read_bool(&r.setting.visible); }},
    {"direction", "", [](S& r) { return model::make_direction_reader(&r.setting.direction); }},
    {"custom_name", "", [](S& r) { return base::json::read_optional_text(&r.setting.custom_name); }},
    {"display_order", "",
     [](S& r) {
         r.has_display_order = true;
         return base::json::read_u32(&r.setting.display_order);
     }},
};
const RecordShape<S> kSettingShape{"PinViewSetting", kSettingFields, 5};

class SettingReader final : public ValueReader {
public:
    explicit SettingReader(std::vector<PinViewSetting>& list)
        : list_(list), inner_(kSettingShape, false, [this](std::optional<S> read) { read_ = std::move(read); }) {}

    Step feed(const base::json::Event& event, std::string& error) override {
        const Step step = inner_.feed(event, error);
        if (step != Step::Done) return step;
        if (!read_ || !read_->has_display_order) {
            error = "missing field `display_order`";
            return Step::Failed;
        }
        list_.push_back(std::move(read_->setting));
        return Step::Done;
    }

private:
    std::vector<PinViewSetting>& list_;
    RecordReader<S> inner_;
    std::optional<S> read_;
};

using C = PinViewConfig;
const FieldSpec<C> kConfigFields[] = {
    {"schema", "", [](C& r) { return base::json::read_text(&r.schema); }},
    {"version", "", [](C& r) { return base::json::read_u32(&r.version); }},
    {"device_id", "", [](C& r) { return base::json::read_text(&r.device_id); }},
    {"device_name", "", [](C& r) { return base::json::read_text(&r.device_name); }},
    {"pins", "",
     [](C& r) -> std::unique_ptr<ValueReader> {
         return std::make_unique<ListReader<PinViewSetting>>(
             &r.pins, [](std::vector<PinViewSetting>& list) -> std::unique_ptr<ValueReader> {
                 return std::make_unique<SettingReader>(list);
             });
     }},
};
const RecordShape<C> kConfigShape{"PinViewConfig", kConfigFields, 5};

}  // namespace

Result<PinViewConfig, std::string> read_pin_config(std::string_view json_text) {
    std::optional<PinViewConfig> config;
    RecordReader<C> reader(kConfigShape, false, [&config](std::optional<C> read) { config = std::move(read); });
    auto status = base::json::read_json_text(json_text, reader);
    if (!status) return err(std::move(status.error()));
    if (!config) return err(std::string("no pin configuration"));
    return std::move(*config);
}

}  // namespace qv::formats::workspace
