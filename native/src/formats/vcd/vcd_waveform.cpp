// Builds the loaded waveform of a VCD import: one synthesised pin per variable.
#include <unordered_map>

#include "base/ascii_text.h"
#include "formats/vcd/vcd_import.h"

namespace qv::formats::vcd {

// Needs at least one sample, because front() and back() are taken unchecked, and in each sample a
// level for every declaration. Declaration i, pin i and levels[i] share one index, and signal_pins
// records that same index.
model::LoadedWaveform build_vcd_waveform(VcdDump dump, const std::string& file_name) {
    const auto& decls = dump.declarations;
    const std::size_t n = decls.size();
    std::vector<bool> seen_low(n, false), seen_high(n, false);
    for (const auto& s : dump.samples) {
        for (std::size_t i = 0; i < n; ++i) {
            // Only levels 0 and 1 count here, so a signal that goes from 0 to some other level and
            // back is not taken as toggling.
            if (s.levels[i] == 0) seen_low[i] = true;
            else if (s.levels[i] == 1) seen_high[i] = true;
        }
    }
    // Counted before any pin is built, so the first of two equal names is marked as well: two
    // "clk" with identifiers "!" and "#" become "clk [!]" and "clk [#]".
    std::unordered_map<std::string, std::size_t> name_counts;
    for (const auto& d : decls) ++name_counts[d.reference];
    bool any_toggles = false;
    for (std::size_t i = 0; i < n; ++i) any_toggles = any_toggles || (seen_low[i] && seen_high[i]);

    model::LoadedWaveform out;
    model::JtagDevice& device = out.device;
    device.id = "vcd-import-" + file_name;
    device.name = "Loaded VCD: " + file_name;
    device.manufacturer = "VCD";
    device.part_number = "VCD-SCALAR";
    device.bsr_length = static_cast<std::uint32_t>(n);
    device.ir_length = 0;
    const model::HistorySample& last = dump.samples.back();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& d = decls[i];
        const std::string display =
            name_counts[d.reference] > 1 ? d.reference + " [" + d.identifier + "]" : d.reference;
        const bool control = base::equals_ascii_nocase(d.reference, "ctl");
        model::Pin pin;
        pin.id = "vcd-" + d.identifier;
        pin.name = display;
        pin.number = "";
        pin.port = display;
        pin.direction = model::PinDirection::Bidir;
        pin.value = static_cast<model::LogicState>(last.levels[i] & 3);
        pin.drive.reset();
        pin.bsr_cell = d.bsr_cell;
        pin.bsr_function = control ? "control" : "vcd_scalar";
        pin.display_order = static_cast<std::uint32_t>(i);
        // With at least one signal seen both at 0 and at 1, only such signals are shown; if none
        // toggles, everything but "ctl" is shown, so a flat dump does not open empty.
        pin.visible = any_toggles ? (seen_low[i] && seen_high[i]) : !control;
        device.pins.push_back(std::move(pin));
        out.signal_pins.push_back(i);
    }
    // Must come before the move below, which takes the samples that front() reads.
    out.segments.push_back(model::CaptureSegment{dump.samples.front().time_us, last.time_us, std::nullopt});
    out.samples = std::move(dump.samples);
    out.source = "VCD import: " + file_name;
    return out;
}

}  // namespace qv::formats::vcd
