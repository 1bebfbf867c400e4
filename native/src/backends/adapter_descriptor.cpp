/*
 * Gives a descriptor its two text forms, a JSON object and a one-line label.
 */
#include "backends/adapter_descriptor.h"

#include "backends/adapter_kinds.h"

#include <nlohmann/json.hpp>

namespace qv::backends {

std::string_view adapter_kind_text(AdapterKind kind) { return adapter_kind_record(kind).json_name; }

nlohmann::json AdapterDescriptor::serialize() const {
    // nlohmann::json keeps object keys in a sorted map, which gives the documented key order.
    nlohmann::json out = nlohmann::json::object();
    out["bus"] = bus;
    if (interface_config) out["interface_config"] = *interface_config;
    // Written as the kind's name and not its number, so renumbering the enum leaves the JSON
    // unchanged.
    out["kind"] = std::string(adapter_kind_text(kind));
    out["name"] = name;
    out["pid"] = pid;
    out["port"] = port;
    if (remote_bitbang) out["remote_bitbang"] = *remote_bitbang;
    if (serial_number) out["serial_number"] = *serial_number;
    out["vid"] = vid;
    return out;
}

// A cable named "Cable A" with serial number "123" becomes "Cable A [123]"; without a serial
// number it stays "Cable A".
std::string adapter_label(const AdapterDescriptor& adapter) {
    if (!adapter.serial_number) return adapter.name;
    return adapter.name + " [" + *adapter.serial_number + "]";
}

}  // namespace qv::backends
