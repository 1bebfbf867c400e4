#pragma once
// The element tree of a TopJTAG Probe project: names, attributes and child elements only, built in
// one forward pass of libxml2's pull reader with no entity substitution, no DTD loading and no
// network. Hostile documents are stopped as they are read: a document type declaration, more than
// 2,000,000 elements, nesting beyond 16 levels or a second root end the pass at once.

#include "base/result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::formats::topprobe {

inline constexpr std::size_t kMaxElements = 2'000'000;
inline constexpr std::size_t kMaxDepth = 16;  // the root is the first level

struct TopJtagElement {
    std::string name;  // qualified name as written
    std::vector<std::pair<std::string, std::string>> attributes;  // document order, references resolved
    std::vector<TopJtagElement> children;

    // The first attribute of that name, or nothing.
    const std::string* attribute(std::string_view attribute_name) const;
    // The first child of that name, or nothing.
    const TopJtagElement* child(std::string_view child_name) const;
};

// The root element, or one of the reader's fixed failure sentences (some end with the XML
// reader's own description).
Result<TopJtagElement, std::string> read_element_tree(std::string_view text);

}  // namespace qv::formats::topprobe
