/*
 * Describes the two records of a Bus as field tables, from which both reading and writing are
 * driven, so the two directions share one set of keys. The readers are built as objects that take
 * JSON events and store into memory the caller owns, which must outlive them. A Bus reader nests a
 * list reader for its pins, and the list of Buses nests one Bus reader per element. Writing walks
 * the same tables in their order.
 */
#include "formats/workspace/bus_record.h"

#include "base/json/json_record_writer.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace qv::formats::workspace {
namespace {

namespace json = base::json;

// Accepts -2147483648 to 2147483647 and leaves the target untouched on failure. A whole number
// outside that range, such as 2147483648, is reported as an invalid value; anything else, a string
// for instance, as an invalid type.
std::unique_ptr<json::ValueReader> read_i32(std::int32_t* out) {
    return std::make_unique<json::ScalarReader>([out](const json::Event& event, std::string& error) {
        constexpr auto lo = std::numeric_limits<std::int32_t>::min();
        constexpr auto hi = std::numeric_limits<std::int32_t>::max();
        if (event.kind == json::EventKind::Unsigned && event.unsigned_number <= static_cast<std::uint64_t>(hi)) {
            *out = static_cast<std::int32_t>(event.unsigned_number);
            return true;
        }
        // An Integer event of 0 is the literal -0, which reads as a float.
        if (event.kind == json::EventKind::Integer && event.integer != 0 && event.integer >= lo) {
            *out = static_cast<std::int32_t>(event.integer);
            return true;
        }
        // Zero is left out here too, so that -0 falls through to the type error below.
        if (event.kind == json::EventKind::Unsigned || (event.kind == json::EventKind::Integer && event.integer != 0)) {
            error = "invalid value: " + json::describe_found(event) + ", expected i32";
            return false;
        }
        error = json::invalid_type(event, "i32");
        return false;
    });
}

using R = model::BusPinRef;
const std::array<json::FieldSpec<R>, 3> kPinRefFields = {{
    {"pin_id", "", [](R& r) { return json::read_text(&r.pin_id); }, json::write_member<&R::pin_id>},
    {"pin_number", "", [](R& r) { return json::read_text(&r.pin_number); }, json::write_member<&R::pin_number>},
    {"pin_name", "", [](R& r) { return json::read_text(&r.pin_name); }, json::write_member<&R::pin_name>},
}};
// The 0 means that no leading field is required, so a pin reference may lack any of its three
// members.
const json::RecordShape<R> kPinRefShape{"BusPinRef", kPinRefFields, 0};

using B = model::BusGroup;
// The order matters three times: it is the order written, the positions of the array form, and the
// bit numbers of the required mask below, where bit 2 is `name`.
const std::array<json::FieldSpec<B>, 7> kBusFields = {{
    {"device_id", "", [](B& r) { return json::read_text(&r.device_id); }, json::write_member<&B::device_id>},
    {"device_name", "", [](B& r) { return json::read_text(&r.device_name); }, json::write_member<&B::device_name>},
    {"name", "", [](B& r) { return json::read_text(&r.name); }, json::write_member<&B::name>},
    {"msb_index", "", [](B& r) { return read_i32(&r.msb_index); }, json::write_member<&B::msb_index>},
    {"lsb_index", "", [](B& r) { return read_i32(&r.lsb_index); }, json::write_member<&B::lsb_index>},
    {"pins", "", [](B& r) { return json::read_record_list<R, kPinRefShape>(&r.pins); },
     json::write_nested_member<&B::pins, kPinRefShape>},
    {"collapse_member_rows", "", [](B& r) { return json::read_bool(&r.collapse_member_rows); },
     json::write_member<&B::collapse_member_rows>},
}};
// `name` is required though it is not the first field.
const json::RecordShape<B> kBusShape{"BusGroup", kBusFields, 0, 0, 1U << 2};

// A Bus that does not say otherwise shows its members collapsed.
model::BusGroup collapsed_bus() {
    model::BusGroup bus;
    bus.collapse_member_rows = true;
    return bus;
}

}  // namespace

std::unique_ptr<json::ValueReader> make_bus_group_reader(model::BusGroup* out) {
    // The record starts out as collapsed_bus(), so a Bus without collapse_member_rows keeps true
    // instead of the model's own default.
    return std::make_unique<json::RecordReader<B>>(kBusShape, false, json::store_into(out), collapsed_bus());
}

std::unique_ptr<json::ValueReader> make_bus_groups_reader(std::vector<model::BusGroup>* out) {
    return std::make_unique<json::ListReader<model::BusGroup>>(out, [](std::vector<model::BusGroup>& list) {
        // The pointer to the new element holds only until the list grows again, so each Bus must
        // be read to its end before the next is begun.
        list.emplace_back();
        return make_bus_group_reader(&list.back());
    });
}

void write_bus_group(json::JsonWriter& writer, const model::BusGroup& bus) {
    json::write_record(writer, bus, kBusShape);
}

void write_bus_groups(json::JsonWriter& writer, std::span<const model::BusGroup> buses) {
    writer.begin_array();
    for (const auto& bus : buses) write_bus_group(writer, bus);
    writer.end_array();
}

Result<std::vector<model::BusGroup>, std::string> read_bus_groups_json(std::string_view json_text) {
    std::vector<model::BusGroup> buses;
    // The reader writes straight into `buses`; after a failure the Buses read so far are dropped
    // and only the error is returned.
    auto reader = make_bus_groups_reader(&buses);
    auto status = json::read_json_text(json_text, *reader);
    if (!status.ok()) return err(std::move(status.error()));
    return buses;
}

}  // namespace qv::formats::workspace
