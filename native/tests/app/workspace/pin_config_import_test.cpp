/*
 * Checks how a saved pin view is laid over a device and how a config file is accepted or refused.
 * Tests that call apply_pin_config directly use a made-up ten-pin device and read both the changed
 * device and the returned outcome. The last test goes through the workspace with files on disk,
 * where the whole file has to pass before the model is touched. A refused file leaves the devices
 * and a running scan as they were; an accepted one changes the pins, ends the scan and logs a
 * single line with the counts.
 */
#include "app/main_app.h"
#include "support/controller_state.h"
#include "app/workspace/pin_config_apply.h"
#include "app/workspace/workspace_controller.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::app;
using formats::workspace::PinViewConfig;
using formats::workspace::PinViewSetting;

namespace {

// The index ties everything together: pin 3 has id p3, name IO3, number A3 and display order 3. A
// test can therefore name a pin in any of the three ways and still know where it sits in the list.
model::JtagDevice ten_pin_device() {
    model::JtagDevice device;
    device.id = "dev";
    device.name = "DEV";
    for (std::uint32_t i = 0; i < 10; ++i) {
        model::Pin pin;
        pin.id = "p" + std::to_string(i);
        pin.name = "IO" + std::to_string(i);
        pin.number = "A" + std::to_string(i);
        pin.display_order = i;
        device.pins.push_back(pin);
    }
    return device;
}

// Carries an output direction, a hidden pin and a name built from the order, so a pin that took a
// setting can be told from an untouched one, and NET_2 tells which setting it took.
PinViewSetting setting(std::string id, std::string number, std::string name, std::uint32_t order) {
    PinViewSetting s;
    s.pin_id = std::move(id);
    s.pin_number = std::move(number);
    s.pin_name = std::move(name);
    s.display_order = order;
    s.direction = model::PinDirection::Output;
    s.visible = false;
    s.custom_name = "NET_" + std::to_string(order);
    return s;
}

// Pin ids in display order.
std::vector<std::string> shown_order(const model::JtagDevice& device) {
    std::vector<std::string> ids(device.pins.size());
    // Relies on display orders being exactly 0 to size minus 1. An order beyond the end makes at()
    // throw, and two equal orders leave another place empty, so either breaks the comparison that
    // follows.
    for (const auto& pin : device.pins) ids.at(pin.display_order) = pin.id;
    return ids;
}

}  // namespace

TEST(PinConfigApply, MatchedPinsTakeTheirPlacesAndTheOthersFollow) {
    struct Case {
        std::vector<std::uint32_t> orders;
        std::vector<std::string> expected;
    };
    // The orders belong to p7, p3 and p5, in that sequence. With 0, 1, 2 they lead and the other
    // seven follow in their old order; with 10, 20, 30, all beyond the last place, they close the
    // list. With 4 twice, the list comes out as the device had it, p0 to p9.
    const Case cases[] = {
        {{0, 1, 2}, {"p7", "p3", "p5", "p0", "p1", "p2", "p4", "p6", "p8", "p9"}},
        {{10, 20, 30}, {"p0", "p1", "p2", "p4", "p6", "p8", "p9", "p7", "p3", "p5"}},
        {{4, 4, 9}, {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"}},  // equal orders: list order
    };
    for (const Case& c : cases) {
        model::JtagDevice device = ten_pin_device();
        PinViewConfig config;
        // One setting for each way of finding a pin: p7 by id, p3 by the number a3, and p5 by the
        // name io5 after the id "none" has matched nothing. Number and name ignore case.
        config.pins = {setting("p7", "", "", c.orders[0]), setting("", "a3", "", c.orders[1]),
                       setting("none", "", "io5", c.orders[2])};
        const PinConfigOutcome outcome = apply_pin_config(device, config);
        EXPECT_EQ(outcome.matched, 3u);
        EXPECT_EQ(outcome.missing, 0u);
        EXPECT_EQ(shown_order(device), c.expected);
        EXPECT_EQ(device.pins[3].direction, model::PinDirection::Output) << "found by number in another case";
        EXPECT_FALSE(device.pins[5].visible) << "found by name in another case";
        // A pin without a setting may move but keeps its other values.
        EXPECT_TRUE(device.pins[0].visible);
    }
}

TEST(PinConfigApply, RepeatedAndUnknownSettingsAndCustomNames) {
    model::JtagDevice device = ten_pin_device();
    // Given a name first, since clearing a pin that has none would prove nothing.
    device.pins[1].custom_name = "OLD";
    PinViewConfig config;
    PinViewSetting clear = setting("p1", "", "", 0);
    clear.custom_name.reset();
    config.pins = {setting("p2", "", "", 1), setting("p2", "", "", 2), clear, setting("x", "y", "z", 3)};
    const PinConfigOutcome outcome = apply_pin_config(device, config);
    // Counts pins, not settings: the four settings reach only p2 and p1. The two left over, the
    // repeated p2 and the unknown x, make up the missing count.
    EXPECT_EQ(outcome.matched, 2u);
    EXPECT_EQ(outcome.missing, 2u);
    EXPECT_FALSE(device.pins[1].custom_name) << "a null custom name clears the old one";
    EXPECT_EQ(device.pins[2].custom_name, "NET_2") << "the later setting wins";
    // Only the display order changes; the pins keep their places in the vector, so code that holds
    // an index still finds the same pin.
    EXPECT_EQ(device.pins[0].id, "p0");
}

TEST(PinConfigApply, AnotherDeviceOnlyWhenBothIdAndNameDiffer) {
    const struct {
        const char* id;
        const char* name;
        bool other;
    } cases[] = {{"", "", false}, {"x", "", false}, {"", "x", false}, {"dev", "x", false}, {"x", "DEV", false}, {"x", "y", true}};
    // One agreeing field is enough: dev/x passes on the id and x/DEV on the name. Only x/y, which
    // disagrees with dev/DEV on both, is taken for another device.
    for (const auto& c : cases) {
        model::JtagDevice device = ten_pin_device();
        PinViewConfig config;
        config.device_id = c.id;
        config.device_name = c.name;
        config.pins = {setting("p0", "", "", 0)};
        EXPECT_EQ(apply_pin_config(device, config).other_device, c.other) << c.id << "/" << c.name;
    }
}

TEST(PinConfigImport, RefusedFilesChangeNothingAndAGoodOneIsLogged) {
    test::TempFolder dir;
    StartupInputs inputs;
    inputs.per_user_folder = dir.path();
    MainApp app = MainApp::create(inputs);
    // Replaces whatever devices the app started with, so the config can only be applied to the ten
    // known pins.
    app.model().devices() = {ten_pin_device()};
    // Set by hand, with no scan behind it. It shows whether an import got as far as changing the
    // model: refusals must leave it true, the good file must clear it.
    qv::test::capture_state(app).scan_running = true;

    // A valid entry for p4 in the form with named fields. It is spliced into many of the refused
    // files, so there the fault lies around the pin and not in it.
    const std::string good_pin = R"({"pin_id": "p4", "pin_name": "", "pin_number": "", "visible": false,
        "direction": "input", "custom_name": "LED", "display_order": 0})";
    // Each file has one fault: no schema, an unsupported schema, no pins, a field spelled pinId,
    // INPUT in capitals, a pin array with six items where seven are needed, a version one above
    // the largest 32-bit unsigned number, a repeated key, and text after the end. Unsupported
    // schemas and empty pin lists get their own message; the other faults share one.
    const struct {
        std::string text;
        std::string message;
    } refusals[] = {
        {R"({"version": 1, "device_id": "", "device_name": "", "pins": [)" + good_pin + "]}", "Invalid Quellmar pin config JSON"},
        {R"({"schema": "", "version": 1, "device_id": "", "device_name": "", "pins": [)" + good_pin + "]}",
         "Unsupported pin config schema: "},
        {R"({"schema": "quellmar.pin_config.v2", "version": 1, "device_id": "", "device_name": "", "pins": [)" + good_pin + "]}",
         "Unsupported pin config schema: quellmar.pin_config.v2"},
        {R"({"schema": "quellmar.pin_config.v1", "version": 1, "device_id": "", "device_name": "", "pins": []})",
         "Pin config contains no pins"},
        {R"({"schema": "quellmar.pin_config.v1", "version": 1, "device_id": "", "device_name": "", "pins": [{"pinId": "p4",
            "pin_name": "", "pin_number": "", "visible": false, "direction": "input", "display_order": 0}]})",
         "Invalid Quellmar pin config JSON"},
        {R"({"schema": "quellmar.pin_config.v1", "version": 1, "device_id": "", "device_name": "", "pins": [{"pin_id": "p4",
            "pin_name": "", "pin_number": "", "visible": false, "direction": "INPUT", "display_order": 0}]})",
         "Invalid Quellmar pin config JSON"},
        {R"({"schema": "quellmar.pin_config.v1", "version": 1, "device_id": "", "device_name": "", "pins": [["p4", "", "", false,
            "input", null]]})",
         "Invalid Quellmar pin config JSON"},
        {R"({"schema": "quellmar.pin_config.v1", "version": 4294967296, "device_id": "", "device_name": "", "pins": [)" +
             good_pin + "]}",
         "Invalid Quellmar pin config JSON"},
        {R"({"schema": "quellmar.pin_config.v1", "schema": "quellmar.pin_config.v1", "version": 1, "device_id": "", "device_name": "", "pins": [)" +
             good_pin + "]}",
         "Invalid Quellmar pin config JSON"},
        {R"({"schema": "quellmar.pin_config.v1", "version": 1, "device_id": "", "device_name": "", "pins": [)" + good_pin + "]} x",
         "Invalid Quellmar pin config JSON"},
    };
    const auto before = app.model().devices();
    for (const auto& r : refusals) {
        test::write_file(dir.path() / "c.qmconfig", r.text);
        const auto result = app.workspace().import_pin_config_from(dir.path() / "c.qmconfig");
        ASSERT_FALSE(result.ok()) << r.text;
        EXPECT_EQ(app.services().activity().activity_log.entries.back().message, r.message) << r.text;
        EXPECT_EQ(app.services().activity().activity_log.entries.back().level, LogLevel::Error);
        // Checked after each file and not just at the end, so a failure points to the file that
        // got through.
        EXPECT_EQ(app.model().devices(), before);
        EXPECT_TRUE(qv::test::capture_state(app).scan_running);
    }
    // 16777217 bytes, one more than the 16 MiB allowed. The log only says that the file could not
    // be read; the status line gives the size as the reason.
    test::write_file(dir.path() / "big.qmconfig", std::string(16 * 1024 * 1024 + 1, ' '));
    ASSERT_FALSE(app.workspace().import_pin_config_from(dir.path() / "big.qmconfig").ok());
    EXPECT_EQ(app.services().activity().activity_log.entries.back().message, "Unable to read " + (dir.path() / "big.qmconfig").string());
    EXPECT_EQ(app.services().status_text(), "Pin config not imported: " + (dir.path() / "big.qmconfig").string() + " is larger than 16 MiB");

    // The same content may be written as arrays, with values given by position, and both forms may
    // be mixed: p4 has named fields, the second pin is a bare array. A direction may also be an
    // object with a null value. Spaces around the whole are accepted, unlike the trailing x above.
    test::write_file(dir.path() / "c.qmconfig",
                     R"(  ["quellmar.pin_config.v1", 1, "other", "OTHER", [)" + good_pin +
                         R"(, ["nothing", "", "", true, {"output": null}, null, 1]]]  )");
    ASSERT_TRUE(app.workspace().import_pin_config_from(dir.path() / "c.qmconfig").ok());
    EXPECT_FALSE(qv::test::capture_state(app).scan_running);
    const auto& line = app.services().activity().activity_log.entries.back();
    // The first entry reaches p4 and the second, "nothing", reaches no pin, hence 1 imported and 1
    // not found. The line names DEV, the device that was changed, and not OTHER from the file.
    EXPECT_EQ(line.message,
              "Imported 1 legacy pin settings into DEV; 1 entries were not found. Save the workspace to retain them in the project.");
    EXPECT_EQ(line.level, LogLevel::Warning) << "the file names another device";
    EXPECT_EQ(app.services().status_text(), line.message) << "the earlier refusal no longer stands on the status line";
    EXPECT_EQ(app.model().devices()[0].pins[4].custom_name, "LED");
    // p4 asked for place 0 and got it, so p0 moves from 0 to 1. Both are still found under their
    // old index.
    EXPECT_EQ(app.model().devices()[0].pins[4].display_order, 0u);
    EXPECT_EQ(app.model().devices()[0].pins[0].display_order, 1u);
}
