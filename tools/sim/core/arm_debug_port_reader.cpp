/*
 * Fills an ArmDebugPortSpec from one JSON object, reporting each bad value to the FieldReader
 * under a path such as "where.ram[2]". Scalars pass the spec's present value as their fallback, so
 * defaults set by the caller survive, while both lists are replaced outright. Each list entry is
 * read by a lambda that receives its own path.
 */
#include "arm_debug_port_reader.h"

#include <map>

namespace qv::sim {

namespace {

// Reads at 64 bits first so that an oversized number is seen before the narrowing cast could cut
// it down.
std::uint32_t u32(FieldReader& r, const json& obj, const char* key, std::uint32_t fallback, const std::string& where) {
    const std::uint64_t v = r.u64(obj, key, fallback, where);
    if (v > 0xFFFFFFFFull) r.fail(where + "." + key, "must fit in 32 bits");
    return static_cast<std::uint32_t>(v);
}

// A missing key gives an empty list without an error. Entries that are not objects are reported
// and left out, so later items move down in the result while paths keep the JSON index.
template <typename Item, typename ReadOne>
std::vector<Item> read_list(FieldReader& r, const json& obj, const char* key, const std::string& where, ReadOne read_one) {
    std::vector<Item> out;
    if (!obj.contains(key)) return out;
    const json& list = obj.at(key);
    if (!list.is_array()) {
        r.fail(where + "." + key, "expected an array");
        return out;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string iw = where + "." + key + "[" + std::to_string(i) + "]";
        if (!list[i].is_object()) r.fail(iw, "expected an object");
        else out.push_back(read_one(list[i], iw));
    }
    return out;
}

}  // namespace

void read_arm_debug_port(FieldReader& r, const json& obj, ArmDebugPortSpec& spec, const std::string& where) {
    if (!obj.is_object()) {
        r.fail(where, "expected an object");
        return;
    }
    static const std::map<std::string, CoreRunState> kStates = {{"running", CoreRunState::Running},
                                                                {"halted", CoreRunState::Halted},
                                                                {"sleeping", CoreRunState::Sleeping},
                                                                {"locked_up", CoreRunState::LockedUp}};
    const std::string state = r.text(obj, "core_state", "running", where);
    // An unknown name is reported and leaves core_state as it was; a missing one reads as
    // "running".
    if (auto it = kStates.find(state); it != kStates.end()) spec.core_state = it->second;
    else r.fail(where + ".core_state", "expected \"running\", \"halted\", \"sleeping\" or \"locked_up\"");
    spec.cpuid = u32(r, obj, "cpuid", spec.cpuid, where);
    spec.ap_idr = u32(r, obj, "ap_idr", spec.ap_idr, where);
    spec.wait_tck = u32(r, obj, "wait_tck", spec.wait_tck, where);
    spec.power_up_reads = u32(r, obj, "power_up_reads", spec.power_up_reads, where);
    spec.ram = read_list<MemoryRegionSpec>(r, obj, "ram", where, [&](const json& m, const std::string& mw) {
        MemoryRegionSpec region{u32(r, m, "base", 0, mw), u32(r, m, "size", 0, mw)};
        // The end is summed in 64 bits: base 0xFFFFF000 with size 0x1000 gives exactly 0x100000000
        // and passes, where a 32-bit sum would wrap to 0.
        if (region.size == 0 || region.base % 4 || region.size % 4 ||
            std::uint64_t{region.base} + region.size > 0x100000000ull)
            r.fail(mw, "needs a word-aligned base and a size above 0 inside the 4 GiB space");
        return region;
    });
    spec.words = read_list<MemoryWordSpec>(r, obj, "words", where, [&](const json& w, const std::string& ww) {
        MemoryWordSpec word;
        // A missing address is reported here; the fallback 0 is aligned, so the check below adds
        // no second error.
        if (!w.contains("address")) r.fail(ww + ".address", "is required");
        word.address = u32(r, w, "address", 0, ww);
        if (word.address % 4) r.fail(ww + ".address", "must be word-aligned");
        word.value = u32(r, w, "value", 0, ww);
        // Read directly as 64 bits, since this period is not bound by the 32-bit limit of u32.
        word.increment_every_us = r.u64(w, "increment_every_us", 0, ww);
        const std::string base = r.text(w, "time_base", "microsecond", ww);
        if (base == "microsecond") word.time_base = TimeBase::Microsecond;
        else if (base == "host_clock") word.time_base = TimeBase::HostClock;
        else r.fail(ww + ".time_base", "expected \"microsecond\" or \"host_clock\"");
        return word;
    });
}

}  // namespace qv::sim
