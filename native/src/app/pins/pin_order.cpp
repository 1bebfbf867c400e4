/*
 * Defines how pins are ordered, moved and named. Two orders exist side by side: the table's column
 * order, built on the natural text comparison, and the waveform order, built on display_order;
 * both put signal pins before fixed ones. Both sorts work on vectors of pin indices and leave the
 * pins where they are. A move is the one operation that writes display_order, and it starts from
 * the canonical waveform order, so gaps or duplicates in the stored numbers do no harm.
 */
#include "app/pins/pin_order.h"

#include "base/ascii_text.h"
#include "base/unicode_text.h"

#include <algorithm>

namespace qv::app {
namespace {

// Fixed names of the directions, so that comparing them allocates nothing.
std::string_view type_key(model::PinDirection direction) { return model::pin_direction_name(direction); }

std::strong_ordering column_key_cmp(const model::Pin& a, const model::Pin& b, PinSortColumn column) {
    switch (column) {
        case PinSortColumn::Name:
            return natural_order_cmp(a.display_name(), b.display_name());
        case PinSortColumn::Number:
            return natural_order_cmp(a.number, b.number);
        case PinSortColumn::Port:
            return natural_order_cmp(a.port, b.port);
        case PinSortColumn::Type:
            // The string comparison yields an int, and comparing that with zero turns it into the
            // ordering type.
            return type_key(a.direction).compare(type_key(b.direction)) <=> 0;
        case PinSortColumn::WaveformOrder:
            break;
    }
    return a.display_order <=> b.display_order;
}

bool waveform_order_less(std::span<const model::Pin> pins, std::size_t i, std::size_t j) {
    const bool fi = is_fixed_pin(pins[i]), fj = is_fixed_pin(pins[j]);
    // Here the two flags differ, so fj being true means i is the signal pin and goes first.
    if (fi != fj) return fj;
    if (pins[i].display_order != pins[j].display_order) return pins[i].display_order < pins[j].display_order;
    return i < j;
}

}  // namespace

bool is_fixed_pin(const model::Pin& pin) { return !model::direction_is_signal(pin.direction); }

std::strong_ordering natural_order_cmp(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (true) {
        if (i == a.size()) return j == b.size() ? std::strong_ordering::equal : std::strong_ordering::less;
        if (j == b.size()) return std::strong_ordering::greater;
        if (base::is_ascii_digit(a[i]) && base::is_ascii_digit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && base::is_ascii_digit(a[ei])) ++ei;
            while (ej < b.size() && base::is_ascii_digit(b[ej])) ++ej;
            // Leading zeros are skipped so that length can stand for size: of two stripped runs
            // the longer is the larger number. No integer is built, so a run of any length cannot
            // overflow. For 007 against 12 the stripped runs are 7 and 12, lengths 1 and 2, so 007
            // is less. A run of zeros strips to an empty view and ranks below every nonzero
            // number.
            std::size_t si = i, sj = j;
            while (si < ei && a[si] == '0') ++si;
            while (sj < ej && b[sj] == '0') ++sj;
            const std::string_view na = a.substr(si, ei - si), nb = b.substr(sj, ej - sj);
            if (na.size() != nb.size()) return na.size() <=> nb.size();
            if (const int c = na.compare(nb); c != 0) return c <=> 0;
            // Same value: the run with more leading zeros is the greater.
            if (ei - i != ej - j) return (ei - i) <=> (ej - j);
            i = ei;
            j = ej;
            continue;
        }
        // Going through unsigned char puts bytes above 127 after ASCII even where plain char is
        // signed.
        const auto ca = static_cast<unsigned char>(base::ascii_lower_char(a[i]));
        const auto cb = static_cast<unsigned char>(base::ascii_lower_char(b[j]));
        if (ca != cb) return ca <=> cb;
        ++i;
        ++j;
    }
}

bool pin_row_order(std::span<const model::Pin> pins, PinSortColumn column, bool ascending, std::size_t i, std::size_t j) {
    const bool fi = is_fixed_pin(pins[i]), fj = is_fixed_pin(pins[j]);
    if (fi != fj) return fj;
    const auto key = column_key_cmp(pins[i], pins[j], column);
    // The direction flips just the key; the fixed-pin test above and the index tie-break below
    // stay as they are. Swapping i and j for a descending sort would put the fixed pins first.
    if (key != 0) return ascending ? key < 0 : key > 0;
    return i < j;
}

void sort_pins_by_key(std::vector<std::size_t>& rows, std::span<const model::Pin> pins, PinSortColumn column, bool ascending) {
    if (column == PinSortColumn::WaveformOrder) {
        std::stable_sort(rows.begin(), rows.end(), [&](std::size_t i, std::size_t j) { return waveform_order_less(pins, i, j); });
        return;
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [&](std::size_t i, std::size_t j) { return pin_row_order(pins, column, ascending, i, j); });
}

std::vector<std::size_t> canonical_waveform_order(std::span<const model::Pin> pins) {
    std::vector<std::size_t> order(pins.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    sort_pins_by_key(order, pins, PinSortColumn::WaveformOrder, true);
    return order;
}

void move_pins_in_order(std::vector<model::Pin>& pins, std::span<const std::size_t> moving, std::size_t target, bool after) {
    if (target >= pins.size() || moving.empty()) return;
    // A target that is itself being moved would be absent from the remaining list, leaving no
    // place to insert at.
    if (std::find(moving.begin(), moving.end(), target) != moving.end()) return;
    std::vector<bool> moved(pins.size(), false);
    bool any = false;
    for (std::size_t pin : moving) {
        if (pin < pins.size() && !is_fixed_pin(pins[pin])) moved[pin] = any = true;
    }
    if (!any) return;

    std::vector<std::size_t> carried, remaining;
    // Walking the canonical order makes the carried pins keep their waveform order, whatever order
    // the caller listed them in.
    for (std::size_t pin : canonical_waveform_order(pins)) (moved[pin] ? carried : remaining).push_back(pin);
    // Fixed pins sit at the end of the canonical order, so this counts the signal pins that stay
    // and gives the last allowed insert position.
    std::size_t usable = 0;
    while (usable < remaining.size() && !is_fixed_pin(pins[remaining[usable]])) ++usable;
    const auto at = static_cast<std::size_t>(std::find(remaining.begin(), remaining.end(), target) - remaining.begin());
    // With signals A B C D and fixed G, moving A after C leaves B C D G: C is at 1, the insert
    // position is 2, and the result is B C A D G. With G as the target the position is capped at
    // 3, giving B C D A G.
    const std::size_t insert = std::min(at + (after ? 1 : 0), usable);
    remaining.insert(remaining.begin() + static_cast<std::ptrdiff_t>(insert), carried.begin(), carried.end());
    for (std::size_t k = 0; k < remaining.size(); ++k) pins[remaining[k]].display_order = static_cast<std::uint32_t>(k);
}

std::vector<std::size_t> selection_scope(const std::set<std::size_t>& selection, std::span<const model::Pin> pins,
                                         std::size_t pin_count, std::size_t clicked) {
    if (!selection.contains(clicked)) return {clicked};
    std::vector<std::size_t> scope;
    for (std::size_t pin : selection) {
        if (pin < pin_count && pin < pins.size()) scope.push_back(pin);
    }
    // Unlike the waveform order, this does not put fixed pins last; they stand wherever their
    // display_order places them.
    std::stable_sort(scope.begin(), scope.end(), [&](std::size_t i, std::size_t j) {
        return pins[i].display_order != pins[j].display_order ? pins[i].display_order < pins[j].display_order : i < j;
    });
    return scope;
}

bool set_pin_display_name(model::Pin& pin, std::string_view text) {
    const std::string_view trimmed = base::trim_unicode_space(text);
    std::optional<std::string> name;
    if (!trimmed.empty() && trimmed != pin.name) name = std::string(trimmed);
    // Both sides are optionals, so clearing a name that was not set also counts as no change.
    if (name == pin.custom_name) return false;
    pin.custom_name = std::move(name);
    return true;
}

}  // namespace qv::app
