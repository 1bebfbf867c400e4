/*
 * Reads and writes a workspace's list of Buses as a JSON array. Reading nests three levels: a list
 * reader makes one BusReader per element, which runs a record reader over the Bus fields, and the
 * pins field in turn opens its own list of pin references. Each Bus is gathered in a SavedBus,
 * which also remembers whether a name was given, and joins the output list only once it is
 * complete and named. Writing spells out the same keys in the same order by hand, so a new field
 * has to be added on both sides.
 */
#include "formats/workspace/workspace_bus_list.h"

#include "base/json/json_record_reader.h"
#include "formats/workspace/record_fields.h"

namespace qv::formats::workspace {
namespace {

using base::json::FieldSpec;
using base::json::ListReader;
using base::json::RecordReader;
using base::json::RecordShape;
using base::json::Step;
using base::json::ValueReader;

using Ref = model::BusPinRef;
const FieldSpec<Ref> kRefFields[] = {
    {"pin_id", "", [](Ref& r) { return base::json::read_text(&r.pin_id); }},
    {"pin_number", "", [](Ref& r) { return base::json::read_text(&r.pin_number); }},
    {"pin_name", "", [](Ref& r) { return base::json::read_text(&r.pin_name); }},
};
const RecordShape<Ref> kRefShape{"BusPinRef", kRefFields, 0};

// A Bus as read, with whether its required name was given.
struct SavedBus {
    // Collapsing is switched on before any key is read, so a Bus without collapse_member_rows gets
    // true and an explicit false still overwrites it.
    model::BusGroup bus = [] {
        model::BusGroup fresh;
        fresh.collapse_member_rows = true;
        return fresh;
    }();
    bool named = false;
};

const FieldSpec<SavedBus> kBusFields[] = {
    {"device_id", "", [](SavedBus& r) { return base::json::read_text(&r.bus.device_id); }},
    {"device_name", "", [](SavedBus& r) { return base::json::read_text(&r.bus.device_name); }},
    {"name", "",
     [](SavedBus& r) {
         // Set when the field is reached, not from the text it holds: an empty name counts as
         // given, and only a Bus with no name field is refused.
         r.named = true;
         return base::json::read_text(&r.bus.name);
     }},
    {"msb_index", "", [](SavedBus& r) { return read_i32(&r.bus.msb_index); }},
    {"lsb_index", "", [](SavedBus& r) { return read_i32(&r.bus.lsb_index); }},
    {"pins", "",
     [](SavedBus& r) -> std::unique_ptr<ValueReader> {
         // Pins are appended straight to the Bus under construction, one finished reference at a
         // time, so they keep the order of the file.
         return std::make_unique<ListReader<Ref>>(&r.bus.pins, [](std::vector<Ref>& list) -> std::unique_ptr<ValueReader> {
             return std::make_unique<RecordReader<Ref>>(kRefShape, false,
                                                        [&list](std::optional<Ref> ref) { list.push_back(std::move(*ref)); });
         });
     }},
    {"collapse_member_rows", "", [](SavedBus& r) { return base::json::read_bool(&r.bus.collapse_member_rows); }},
};
const RecordShape<SavedBus> kBusShape{"BusGroup", kBusFields, 0};

// Reads one Bus and refuses it, at its end, when it had no name.
class BusReader final : public ValueReader {
public:
    // The callback captures this, so a BusReader must stay at the address where it was built;
    // make_unique sees to that. read_ is initialized after inner_, which is fine because the
    // callback fills it during feed, not during construction.
    explicit BusReader(std::vector<model::BusGroup>& list)
        : list_(list), inner_(kBusShape, false, [this](std::optional<SavedBus> bus) { read_ = std::move(bus); }) {}

    Step feed(const base::json::Event& event, std::string& error) override {
        const Step step = inner_.feed(event, error);
        // More and Failed go straight back to the caller. The name can be checked only at Done,
        // since an object's keys may come in any order.
        if (step != Step::Done) return step;
        if (!read_ || !read_->named) {
            error = "missing field `name`";
            return Step::Failed;
        }
        list_.push_back(std::move(read_->bus));
        return Step::Done;
    }

private:
    std::vector<model::BusGroup>& list_;
    RecordReader<SavedBus> inner_;
    std::optional<SavedBus> read_;
};

}  // namespace

std::unique_ptr<ValueReader> make_workspace_bus_list_reader(std::vector<model::BusGroup>* out) {
    return std::make_unique<ListReader<model::BusGroup>>(
        out, [](std::vector<model::BusGroup>& list) -> std::unique_ptr<ValueReader> { return std::make_unique<BusReader>(list); });
}

// Writes the value only; a caller placing it in an object writes the key first. An empty span
// gives an empty array.
void write_workspace_bus_list(base::json::JsonWriter& writer, std::span<const model::BusGroup> buses) {
    writer.begin_array();
    for (const model::BusGroup& bus : buses) {
        writer.begin_object();
        writer.key("device_id");
        writer.string_value(bus.device_id);
        writer.key("device_name");
        writer.string_value(bus.device_name);
        writer.key("name");
        // Written even when empty, because the reader refuses a Bus that lacks this key.
        writer.string_value(bus.name);
        writer.key("msb_index");
        writer.i64_value(bus.msb_index);
        writer.key("lsb_index");
        writer.i64_value(bus.lsb_index);
        writer.key("pins");
        writer.begin_array();
        for (const model::BusPinRef& ref : bus.pins) {
            writer.begin_object();
            writer.key("pin_id");
            writer.string_value(ref.pin_id);
            writer.key("pin_number");
            writer.string_value(ref.pin_number);
            writer.key("pin_name");
            writer.string_value(ref.pin_name);
            writer.end_object();
        }
        writer.end_array();
        writer.key("collapse_member_rows");
        // Written for false as well as true: leaving out a false would bring it back as true on
        // the next read.
        writer.bool_value(bus.collapse_member_rows);
        writer.end_object();
    }
    writer.end_array();
}

}  // namespace qv::formats::workspace
