/*
 * Looks texts up in a table that is built on demand and published through an atomic pointer, so
 * lookups after the build take no lock. Changing the source clears that pointer under the mutex
 * that also guards the build, and the next lookup then parses the new source.
 */
#include "i18n/translate.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "base/text_replace.h"
#include "i18n/builtin_translations.h"
#include "i18n/translation_table.h"

namespace qv::i18n {
namespace {

// Built on the first Traditional Chinese lookup and never freed: lookups hand out views into it.
std::atomic<const TranslationTable*> table{nullptr};
std::mutex build_mutex;                       // guards the build and `source_for_tests`
std::optional<std::string> source_for_tests;  // absent: the built-in table

const TranslationTable& built_table() {
    if (const auto* ready = table.load(std::memory_order_acquire)) return *ready;
    std::lock_guard lock(build_mutex);
    // Another thread may have finished the build while this one waited. The mutex already orders
    // the two, so a relaxed load is enough.
    if (const auto* ready = table.load(std::memory_order_relaxed)) return *ready;
    const std::string_view source = source_for_tests ? std::string_view(*source_for_tests) : builtin_translation_source();
    const auto* made = new TranslationTable(TranslationTable::parse(source));
    // Pairs with the acquire load above: a thread that sees the pointer also sees the finished
    // table.
    table.store(made, std::memory_order_release);
    return *made;
}

}  // namespace

void set_translation_table_source(std::optional<std::string> tsv) {
    std::lock_guard build_lock(build_mutex);
    source_for_tests = std::move(tsv);
    // A table built before stays allocated (and reachable): views handed out earlier remain valid.
    static auto* retired = new std::vector<const TranslationTable*>();
    if (const auto* old = table.exchange(nullptr, std::memory_order_acq_rel)) retired->push_back(old);
}

bool translation_table_built() { return table.load(std::memory_order_acquire) != nullptr; }

std::size_t translation_table_size() { return built_table().size(); }

std::string_view translate(bool chinese, std::string_view text) {
    if (!chinese) return text;
    const std::string_view* found = built_table().find(text);
    return found != nullptr ? *found : text;
}

std::string_view translate_current(std::string_view text) { return translate(chinese_selected(), text); }

std::string fill_placeholders(std::string_view text, std::initializer_list<FillArg> args) {
    std::string out(text);
    std::string pattern;
    // Arguments are applied one after another to the same string, so a value can itself be filled
    // by a later argument: "{a}" with a = "{b}" and then b = "1" ends as "1".
    for (const auto& arg : args) {
        pattern.assign("{").append(arg.name).append("}");
        base::replace_all(out, pattern, arg.value);
    }
    return out;
}

std::string translate_fill(bool chinese, std::string_view text, std::initializer_list<FillArg> args) {
    return fill_placeholders(translate(chinese, text), args);
}

}  // namespace qv::i18n
