/*
 * Checks, by tables of inputs with expected results, how a USB device's vendor id, product id and
 * name become an adapter kind, and that the table of per-kind records agrees with that
 * classification. Other cases pin which FTDI channels pass for MPSSE, how an id text becomes a
 * 16-bit bus number, and the names and JSON produced for an adapter. The tests share no state and
 * can run in any order. Many expectations are exact strings, so a reworded message or a renamed
 * JSON key fails here.
 */
#include "backends/adapter_kinds.h"
#include "backends/adapter_rules.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qv::hardware {
namespace {

TEST(ClassifyAdapter, FirstMatchingRuleDecides) {
    struct Case {
        std::uint16_t vid, pid;
        const char* name;
        backends::AdapterKind kind;
    };
    // Several rows satisfy more than one rule, so the table pins the order of the rules as well as
    // their content. The id 0403:6010 alone leads to four kinds depending on the name, and a name
    // without a known keyword, such as Dual RS232-HS, falls through to FtdiMpsse.
    const Case cases[] = {
        {0x09FB, 0x6010, "anything", backends::AdapterKind::UsbBlaster},
        {0x1443, 0x0001, "Terasic USB-Blaster clone", backends::AdapterKind::UsbBlaster},  // keyword before vendor
        {0x0403, 0x6001, "usb blaster II", backends::AdapterKind::UsbBlaster},
        {0x0403, 0x6010, "Digilent USB-Blaster", backends::AdapterKind::UsbBlaster},  // blaster beats digilent
        {0x03FD, 0x0008, "", backends::AdapterKind::XilinxVivado},
        {0x1443, 0x0001, "", backends::AdapterKind::XilinxVivado},
        {0x0403, 0x6014, "Digilent Adept USB Device", backends::AdapterKind::XilinxVivado},
        {0x0403, 0x6010, "JTAG-HS2", backends::AdapterKind::XilinxVivado},
        {0x0403, 0x6010, "AMD JTAG cable", backends::AdapterKind::XilinxVivado},
        {0x0403, 0x6010, "Lattice FTUSB Interface Cable", backends::AdapterKind::Lattice},
        {0x0403, 0x6010, "HW-USBN-2B", backends::AdapterKind::Lattice},
        {0x0403, 0x6014, "Lattice FTUSB Interface Cable", backends::AdapterKind::FtdiMpsse},  // Lattice only on 6010
        {0x0403, 0x6010, "Dual RS232-HS", backends::AdapterKind::FtdiMpsse},
        {0x0403, 0x6014, "USB 0403:6014", backends::AdapterKind::FtdiMpsse},
    };
    for (const Case& c : cases) {
        // The ids are streamed as decimal numbers, so a failure for 0403:6010 reads 1027:24592.
        EXPECT_EQ(backends::classify_adapter(c.vid, c.pid, c.name), c.kind) << c.name << " " << c.vid << ":" << c.pid;
    }
}

// The kinds' table: one row per kind, names that tell the kinds apart, and claims that
// classify a device as the row's kind; the last row takes what nothing else claims.
TEST(AdapterKinds, EachKindHasOneRowAndItsClaimsClassifyToIt) {
    const auto records = backends::adapter_kind_records();
    std::set<backends::AdapterKind> kinds;
    std::set<std::string_view> labels, json_names;
    for (const backends::AdapterKindRecord& record : records) {
        SCOPED_TRACE(record.label);
        // insert().second is false for a value already in the set, so these three lines fail on
        // the row that repeats a kind, label or JSON name.
        EXPECT_TRUE(kinds.insert(record.kind).second);
        EXPECT_TRUE(labels.insert(record.label).second);
        EXPECT_TRUE(json_names.insert(record.json_name).second);
        // Compares addresses, not contents: the lookup by kind must return a reference into the
        // same table that adapter_kind_records exposes, not a copy of the row.
        EXPECT_EQ(&backends::adapter_kind_record(record.kind), &record);
        EXPECT_EQ(backends::adapter_kind_text(record.kind), record.json_name);
        EXPECT_FALSE(record.clock_text.empty());
        EXPECT_NE(record.connect, nullptr);
        EXPECT_EQ(backends::is_ftdi_family(record.kind), !record.tool_managed);
        // Product id 1 and an empty name leave the vendor id as the only thing that can decide, so
        // each claimed vendor is tested by itself.
        for (const std::uint16_t vendor : record.claim.vendor_ids)
            EXPECT_EQ(backends::classify_adapter(vendor, 0x0001, ""), record.kind) << vendor;
        // A record can bind its keywords to a single USB id, and then they are tried on that id.
        // Otherwise 1234:5678 is used, which the last check of this test expects no vendor claim
        // to catch, so the keyword has to do the work.
        const backends::UsbId on = record.claim.keywords_only_on.value_or(backends::UsbId{0x1234, 0x5678});
        // The keyword is placed between other words, so it must be found inside a longer name and
        // not only as the whole name.
        for (const std::string_view keyword : record.claim.name_keywords)
            EXPECT_EQ(backends::classify_adapter(on.vid, on.pid, "Cable " + std::string(keyword) + " 2"), record.kind) << keyword;
    }
    // Every AdapterKind value, 0 up, has its row.
    EXPECT_EQ(kinds.size(), records.size());
    // The set is ordered, so rbegin is the largest kind. Distinct values whose largest is one less
    // than their count leave no gap: kinds 0, 1, 2 and 4 would give 5 here against 4 rows.
    EXPECT_EQ(static_cast<std::size_t>(*kinds.rbegin()) + 1, records.size());
    // The catch-all row must claim nothing itself, and a device with an unclaimed id and name must
    // end up there.
    EXPECT_TRUE(records.back().claim.vendor_ids.empty() && records.back().claim.name_keywords.empty());
    EXPECT_EQ(backends::classify_adapter(0x1234, 0x5678, "Some cable"), records.back().kind);
}

TEST(Ft4232Channel, AcceptsOnlyMpsseModelsAndMatchingChannels) {
    struct Case {
        std::uint32_t type;
        const char* serial;
        const char* description;
        bool accepted;
    };
    // Types 7 and 24 pass only if serial and description, with outer blanks ignored, both end in
    // the same capital A or B. Types 6 and 8 pass with both texts empty, while type 5 fails even
    // with a matching A, so the model is decided before the channel.
    const Case cases[] = {
        {6, "", "", true},  // FT2232H
        {8, "", "", true},  // FT232H
        {7, " FT123A ", "Quad RS232-HS A", true},
        {24, "FT123B", "Quad RS232-HS B ", true},
        {7, "FT123C", "Quad RS232-HS C", false},
        {7, "FT123A", "Quad RS232-HS B", false},
        {7, "FT123a", "Quad RS232-HS a", false},
        {7, "", "", false},
        {5, "A", "A", false},  // FT232R
        {9, "", "", false},    // FT-X
    };
    for (const Case& c : cases) {
        // Every row gets the ids 0403:6011, even those for other models, so the verdicts differ
        // only through the type and the two texts.
        const auto result = backends::check_ft4232_channel(backends::ftdi_mpsse::D2xxDeviceEntry{c.type, 0x0403, 0x6011, c.serial, c.description});
        EXPECT_EQ(result.ok(), c.accepted) << c.type << " " << c.serial << " / " << c.description;
    }
    // A refusal for the channel and one for the model have different messages; the second names
    // the model it found.
    EXPECT_EQ(backends::check_ft4232_channel({7, 0x0403, 0x6011, "X", "Y"}).error(),
              "FT4232 MPSSE needs a uniquely identified A/B channel; no configuration issued");
    EXPECT_EQ(backends::check_ft4232_channel({5, 0x0403, 0x6001, "", ""}).error(),
              "FTDI model FT232R has no supported high-speed MPSSE profile; serial-only/unknown devices are not JTAG "
              "or I2C adapters");
    EXPECT_EQ(backends::ftdi_device_type_name(24), "FT4232HA");
    EXPECT_EQ(backends::ftdi_device_type_name(99), "Unknown");
}

// A single leading plus and leading zeros are accepted as decimal, and 65535 is the largest value
// taken as it stands.
TEST(BusNumber, DecimalIdOrFoldedHash) {
    EXPECT_EQ(backends::bus_number_from_id("0003"), 3);
    EXPECT_EQ(backends::bus_number_from_id("+7"), 7);
    EXPECT_EQ(backends::bus_number_from_id("0"), 0);
    EXPECT_EQ(backends::bus_number_from_id("65535"), 65535);
    EXPECT_EQ(backends::bus_number_from_id(""), 7385);
    // Not a plain 16-bit decimal: hashed, and a hash is never 0.
    for (const char* id : {"-1", "65536", " 3", "3 ", "+", "++3", "usb1", "1-1.2"}) {
        // Cutting 65536 to 16 bits would give 0, the number of the real id "0", which the first
        // check rules out. The second call shows that the same id gets the same number again.
        const std::uint16_t bus = backends::bus_number_from_id(id);
        EXPECT_NE(bus, 0) << id;
        EXPECT_EQ(bus, backends::bus_number_from_id(id)) << id;
    }
    EXPECT_NE(backends::bus_number_from_id("65536"), backends::bus_number_from_id("-1"));
}

TEST(Names, FallbackAndVendorTable) {
    EXPECT_EQ(backends::fallback_adapter_name(0x0403, 0x6014), "USB 0403:6014");
    EXPECT_EQ(backends::usb_vendor_adapter_name(0x03FD, 1), "AMD/Xilinx Platform Cable");
    EXPECT_EQ(backends::usb_vendor_adapter_name(0x09FB, 1), "Altera/Intel USB-Blaster");
    EXPECT_EQ(backends::usb_vendor_adapter_name(0x1443, 1), "Digilent JTAG Adapter");
    // An unlisted vendor falls back to the generic name, with both ids in capital hex padded to
    // four digits: 0x12 becomes 0012.
    EXPECT_EQ(backends::usb_vendor_adapter_name(0xabcd, 0x12), "USB ABCD:0012");
}

TEST(AdapterDescriptor, SerializesWithSortedKeysAndOptionalSerial) {
    backends::AdapterDescriptor adapter{"Digilent JTAG Adapter", std::nullopt, 0x1443, 0x0001, 3, 7, backends::AdapterKind::XilinxVivado};
    // The missing serial number leaves its key out instead of writing null, and the ids are plain
    // JSON numbers, so 0x1443 appears as 5187.
    EXPECT_EQ(adapter.serialize().dump(),
              R"({"bus":3,"kind":"xilinx_vivado","name":"Digilent JTAG Adapter","pid":1,"port":7,"vid":5187})");
    adapter.serial_number = "210251A08870";
    EXPECT_EQ(adapter.serialize()["serial_number"], "210251A08870");
    EXPECT_EQ(backends::adapter_label(adapter), "Digilent JTAG Adapter [210251A08870]");
}

}  // namespace
}  // namespace qv::hardware
