#include "formats/workspace/bus_record.h"

#include "base/json/json_record_reader.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace qv::formats::workspace {
namespace {

using base::json::Event;
using base::json::EventKind;
using base::json::FieldSpec;
using base::json::RecordReader;
using base::json::RecordShape;
using base::json::Step;
using base::json::ValueReader;

std::unique_ptr<ValueReader> read_i32(std::int32_t* out) {
    return std::make_unique<base::json::ScalarReader>([out](const Event& event, std::string& error) {
        constexpr auto lo = std::numeric_limits<std::int32_t>::min();
        constexpr auto hi = std::numeric_limits<std::int32_t>::max();
        if (event.kind == EventKind::Unsigned && event.unsigned_number <= static_cast<std::uint64_t>(hi)) {
            *out = static_cast<std::int32_t>(event.unsigned_number);
            return true;
        }
        // An Integer event of 0 is the literal -0, which reads as a float.
        if (event.kind == EventKind::Integer && event.integer != 0 && event.integer >= lo) {
            *out = static_cast<std::int32_t>(event.integer);
            return true;
        }
        if (event.kind == EventKind::Unsigned || (event.kind == EventKind::Integer && event.integer != 0)) {
            error = "invalid value: " + base::json::describe_found(event) + ", expected i32";
            return false;
        }
        error = base::json::invalid_type(event, "i32");
        return false;
    });
}

const std::array<FieldSpec<model::BusPinRef>, 3> kPinRefFields = {{
    {"pin_id", "", [](model::BusPinRef& r) { return base::json::read_text(&r.pin_id); }},
    {"pin_number", "", [](model::BusPinRef& r) { return base::json::read_text(&r.pin_number); }},
    {"pin_name", "", [](model::BusPinRef& r) { return base::json::read_text(&r.pin_name); }},
}};
const RecordShape<model::BusPinRef> kPinRefShape{"BusPinRef", kPinRefFields, 0};

std::unique_ptr<ValueReader> read_pin_refs(std::vector<model::BusPinRef>* out) {
    return std::make_unique<base::json::ListReader<model::BusPinRef>>(out, [](std::vector<model::BusPinRef>& list) {
        return std::unique_ptr<ValueReader>(std::make_unique<RecordReader<model::BusPinRef>>(
            kPinRefShape, false, [&list](std::optional<model::BusPinRef> ref) { list.push_back(std::move(*ref)); }));
    });
}

// The Bus under construction, and whether its required `name` came (it is not the first field,
// so the record reader's count of leading required fields cannot say).
struct BusDraft {
    model::BusGroup bus = [] {
        model::BusGroup b;
        b.collapse_member_rows = true;
        return b;
    }();
    bool name_given = false;
};

const std::array<FieldSpec<BusDraft>, 7> kBusFields = {{
    {"device_id", "", [](BusDraft& r) { return base::json::read_text(&r.bus.device_id); }},
    {"device_name", "", [](BusDraft& r) { return base::json::read_text(&r.bus.device_name); }},
    {"name", "",
     [](BusDraft& r) {
         r.name_given = true;
         return base::json::read_text(&r.bus.name);
     }},
    {"msb_index", "", [](BusDraft& r) { return read_i32(&r.bus.msb_index); }},
    {"lsb_index", "", [](BusDraft& r) { return read_i32(&r.bus.lsb_index); }},
    {"pins", "", [](BusDraft& r) { return read_pin_refs(&r.bus.pins); }},
    {"collapse_member_rows", "", [](BusDraft& r) { return base::json::read_bool(&r.bus.collapse_member_rows); }},
}};
const RecordShape<BusDraft> kBusShape{"BusGroup", kBusFields, 0};

class BusGroupReader final : public ValueReader {
public:
    explicit BusGroupReader(model::BusGroup* out)
        : out_(out), record_(kBusShape, false, [this](std::optional<BusDraft> draft) { draft_ = std::move(draft); }) {}

    Step feed(const Event& event, std::string& error) override {
        const Step step = record_.feed(event, error);
        if (step != Step::Done) return step;
        if (!draft_->name_given) {
            error = "missing field `name`";
            return Step::Failed;
        }
        *out_ = std::move(draft_->bus);
        return Step::Done;
    }

private:
    model::BusGroup* out_;
    RecordReader<BusDraft> record_;
    std::optional<BusDraft> draft_;
};

void text_member(base::json::JsonWriter& writer, std::string_view key, std::string_view text) {
    writer.key(key);
    writer.string_value(text);
}

}  // namespace

std::unique_ptr<ValueReader> make_bus_group_reader(model::BusGroup* out) { return std::make_unique<BusGroupReader>(out); }

std::unique_ptr<ValueReader> make_bus_groups_reader(std::vector<model::BusGroup>* out) {
    return std::make_unique<base::json::ListReader<model::BusGroup>>(out, [](std::vector<model::BusGroup>& list) {
        list.emplace_back();
        return make_bus_group_reader(&list.back());
    });
}

void write_bus_group(base::json::JsonWriter& writer, const model::BusGroup& bus) {
    writer.begin_object();
    text_member(writer, "device_id", bus.device_id);
    text_member(writer, "device_name", bus.device_name);
    text_member(writer, "name", bus.name);
    writer.key("msb_index");
    writer.i64_value(bus.msb_index);
    writer.key("lsb_index");
    writer.i64_value(bus.lsb_index);
    writer.key("pins");
    writer.begin_array();
    for (const auto& ref : bus.pins) {
        writer.begin_object();
        text_member(writer, "pin_id", ref.pin_id);
        text_member(writer, "pin_number", ref.pin_number);
        text_member(writer, "pin_name", ref.pin_name);
        writer.end_object();
    }
    writer.end_array();
    writer.key("collapse_member_rows");
    writer.bool_value(bus.collapse_member_rows);
    writer.end_object();
}

void write_bus_groups(base::json::JsonWriter& writer, std::span<const model::BusGroup> buses) {
    writer.begin_array();
    for (const auto& bus : buses) write_bus_group(writer, bus);
    writer.end_array();
}

Result<std::vector<model::BusGroup>, std::string> read_bus_groups_json(std::string_view json_text) {
    std::vector<model::BusGroup> buses;
    auto reader = make_bus_groups_reader(&buses);
    auto status = base::json::read_json_text(json_text, *reader);
    if (!status.ok()) return err(std::move(status.error()));
    return buses;
}

}  // namespace qv::formats::workspace
