#pragma once
// The legacy pin configuration file (schema "quellmar.pin_config.v1", read only): one device's
// custom names, directions, visibility and display order per pin. Every member is required
// except a setting's custom_name; snake_case keys only, unknown keys skipped, a key given twice
// refused; either record may be an array of its values in order.

#include "base/result.h"
#include "model/jtag_device.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::formats::workspace {

inline constexpr std::string_view kPinConfigSchema = "quellmar.pin_config.v1";

struct PinViewSetting {
    std::string pin_id;
    std::string pin_name;
    std::string pin_number;
    bool visible = true;
    model::PinDirection direction = model::PinDirection::Bidir;
    std::optional<std::string> custom_name;
    std::uint32_t display_order = 0;

    friend bool operator==(const PinViewSetting&, const PinViewSetting&) = default;
};

struct PinViewConfig {
    std::string schema;
    std::uint32_t version = 0;
    std::string device_id;
    std::string device_name;
    std::vector<PinViewSetting> pins;
};

// The record, or the reader's sentence with its position (never shown to users).
Result<PinViewConfig, std::string> read_pin_config(std::string_view json_text);

}  // namespace qv::formats::workspace
