/*
 * Parses an XML text into a tree of elements with their names, attributes and children, or returns
 * one sentence saying why it could not. read_element_tree checks the size and scans the prolog,
 * then pulls nodes from libxml2 and assembles the tree on a stack of open elements. Meanwhile a
 * callback keeps the first error libxml2 reports, which failure_text turns into the returned
 * sentence. Character data is dropped, so only what stands in names and attributes survives.
 */
#include "formats/topprobe/element_tree.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>

namespace qv::formats::topprobe {
namespace {

constexpr std::string_view kAfterRoot = "The project has content after its root element";
constexpr std::string_view kTooLarge = "The project is too large or too deeply nested";
constexpr std::string_view kNotWellFormed = "The project XML is not well formed";
constexpr std::string_view kDoctype = "The project declares a DOCTYPE, which is not supported";
constexpr std::string_view kNotValid = "The project is not valid XML: ";
constexpr std::string_view kBadAttribute = "Invalid XML attribute: ";
constexpr std::string_view kBadAttributeValue = "Invalid XML attribute value: ";
constexpr std::string_view kUnclosed = "The project XML ends before its elements are closed";
constexpr std::string_view kEmpty = "The project is empty";

// Lets the unique_ptr free the reader on each early return of read_element_tree.
struct ReaderDeleter {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

// The first error libxml2 reports, kept for the failure sentence.
struct XmlFailure {
    // The libxml2 code, by which failure_text picks the sentence; the message only supplies its
    // detail.
    int code = 0;
    std::string message;
};

// Our own words for what the XML reader refused, with where: the library's texts are written for
// its developers (and change between its versions), so none of them reaches a user.
std::string reader_description(const xmlError& error) {
    // Stays as it is for codes the switch does not list.
    std::string_view what = "a syntax error";
    switch (error.code) {
        case XML_ERR_TAG_NAME_MISMATCH: what = "an end tag does not match its start tag"; break;
        case XML_ERR_ATTRIBUTE_REDEFINED: what = "an attribute is given twice"; break;
        case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
        case XML_ERR_ATTRIBUTE_NOT_STARTED:
        case XML_ERR_ATTRIBUTE_NOT_FINISHED: what = "an attribute has no quoted value"; break;
        case XML_ERR_LT_IN_ATTRIBUTE: what = "an attribute value holds a \"<\""; break;
        case XML_ERR_UNDECLARED_ENTITY:
        case XML_ERR_ENTITYREF_SEMICOL_MISSING: what = "a character reference or entity is not defined or not ended"; break;
        case XML_ERR_INVALID_CHAR: what = "a character that XML does not allow"; break;
        case XML_ERR_INVALID_ENCODING: what = "text that is not in the declared encoding"; break;
        case XML_ERR_NAME_REQUIRED:
        case XML_ERR_GT_REQUIRED:
        case XML_ERR_LTSLASH_REQUIRED: what = "a tag that is not closed properly"; break;
        default: break;
    }
    std::string text(what);
    if (error.line > 0) text += " (line " + std::to_string(error.line) + ")";
    return text;
}

// The context must be the address of an optional XmlFailure, as registered in read_element_tree.
// Warnings are ignored, and later errors too, since they are often just consequences of the first.
// The description is built here, so no pointer to libxml2's error is kept.
void keep_first_error(void* context, xmlError* error) {
    auto* failure = static_cast<std::optional<XmlFailure>*>(context);
    if (failure->has_value() || error == nullptr || error->level < XML_ERR_ERROR) return;
    *failure = XmlFailure{error->code, reader_description(*error)};
}

std::string with_detail(std::string_view sentence, const std::string& detail) { return std::string(sentence) + detail; }

// Nothing means the text ran out before any markup other than comments and processing
// instructions. Element covers whatever else comes next, even if it is no element; libxml2 then
// judges it.
enum class PrologEnd : std::uint8_t { Element, Doctype, Nothing };

// What follows the prolog's byte-order mark, XML declaration, white space, comments and
// processing instructions. The pull reader parses ahead of the nodes it hands out, so a document
// type declaration is refused here, before libxml2 reads its internal subset at all.
PrologEnd scan_prolog(std::string_view text) {
    std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        at = text.find_first_not_of(" \t\r\n", at);
        if (at == std::string_view::npos) return PrologEnd::Nothing;
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!DOCTYPE")) return PrologEnd::Doctype;
        std::string_view close;
        if (rest.starts_with("<!--")) {
            close = "-->";
        } else if (rest.starts_with("<?")) {
            close = "?>";
        } else {
            return PrologEnd::Element;
        }
        const std::size_t end = text.find(close, at + 2);
        if (end == std::string_view::npos) return PrologEnd::Element;  // libxml2 names the fault
        // Resume behind the closing mark: in "<?a?><b/>" it is found at 3, so the scan goes on at
        // 5 and stops at "<b/>".
        at = end + close.size();
    }
}

// The fixed sentence for what libxml2 refused. libxml2 reports extra content after the root, and
// input that ends inside an element, alike as the end of the document; open elements tell them
// apart (an empty document never gets this far).
std::string failure_text(const XmlFailure& failure, bool elements_open) {
    switch (failure.code) {
        case XML_ERR_DOCUMENT_END: return std::string(elements_open ? kUnclosed : kAfterRoot);
        case XML_ERR_DOCUMENT_EMPTY: return std::string(kEmpty);
        case XML_ERR_TAG_NOT_FINISHED: return std::string(elements_open ? kUnclosed : kNotWellFormed);
        case XML_ERR_ATTRIBUTE_REDEFINED:
        case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
        case XML_ERR_ATTRIBUTE_NOT_STARTED:
        case XML_ERR_ATTRIBUTE_NOT_FINISHED: return with_detail(kBadAttribute, failure.message);
        case XML_ERR_LT_IN_ATTRIBUTE: return with_detail(kBadAttributeValue, failure.message);
        default: return with_detail(kNotValid, failure.message);
    }
}

// Copies, because the reader keeps ownership of the strings it hands out; null becomes an empty
// string.
std::string text_of(const xmlChar* text) { return text ? std::string(reinterpret_cast<const char*>(text)) : std::string(); }

}  // namespace

// Null means the attribute is absent, while a present but empty one gives a pointer to an empty
// string. The pointer refers into this element and lasts only as long as its attributes stay
// unchanged.
const std::string* TopJtagElement::attribute(std::string_view attribute_name) const {
    for (const auto& [key, value] : attributes) {
        if (key == attribute_name) return &value;
    }
    return nullptr;
}

// Looks at direct children only and returns the first of that name; to see repeated elements, walk
// children instead.
const TopJtagElement* TopJtagElement::child(std::string_view child_name) const {
    for (const TopJtagElement& element : children) {
        if (element.name == child_name) return &element;
    }
    return nullptr;
}

Result<TopJtagElement, std::string> read_element_tree(std::string_view text) {
    // libxml2 takes the length as an int, so a longer text would not survive the cast below.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return err(std::string(kTooLarge));
    switch (scan_prolog(text)) {
        case PrologEnd::Doctype: return err(std::string(kDoctype));
        case PrologEnd::Nothing: return err(std::string(kEmpty));
        case PrologEnd::Element: break;
    }
    // No NOENT (entities stay references), no DTDLOAD or DTDATTR, no network; libxml2's own
    // size safeguards stay on (no HUGE).
    const int options = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;
    // The two nulls are the base URL and the encoding, so libxml2 determines the encoding from the
    // document itself.
    std::unique_ptr<xmlTextReader, ReaderDeleter> reader(
        xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, options));
    if (!reader) return err(with_detail(kNotValid, "the reader could not be created"));
    std::optional<XmlFailure> xml_failure;
    // Set before the first read so that no error is missed. The handler writes through this
    // address, so xml_failure must stay in place while the reader is reading.
    xmlTextReaderSetStructuredErrorHandler(reader.get(), keep_first_error, &xml_failure);

    // The path from the root down to the current element; each one is owned here until its end tag
    // moves it into its parent.
    std::vector<TopJtagElement> open;
    std::optional<TopJtagElement> root;
    std::size_t seen = 0;

    // Takes a closed element. For "<a><b/></a>", a is pushed, b goes straight into a's children,
    // and the end tag pops a, which becomes the root because nothing is open any more.
    auto finish = [&](TopJtagElement element) {
        if (open.empty()) {
            root = std::move(element);
        } else {
            open.back().children.push_back(std::move(element));
        }
    };

    for (;;) {
        const int step = xmlTextReaderRead(reader.get());
        if (step == 0) break;
        if (step < 0) {
            // A read can fail without the handler having stored anything, so the optional must be
            // tested before it is used.
            if (!xml_failure) return err(with_detail(kNotValid, "unreadable document"));
            return err(failure_text(*xml_failure, !open.empty()));
        }
        switch (xmlTextReaderNodeType(reader.get())) {
            case XML_READER_TYPE_DOCUMENT_TYPE: return err(std::string(kDoctype));
            case XML_READER_TYPE_ELEMENT: {
                // Keeps a second top-level element from replacing the finished root.
                if (root) return err(std::string(kAfterRoot));
                // The count includes this element, and the stack holds its ancestors, so exactly
                // kMaxElements elements and kMaxDepth levels still pass. The depth limit also
                // bounds the recursion when the nested tree is destroyed.
                if (++seen > kMaxElements || open.size() >= kMaxDepth) return err(std::string(kTooLarge));
                TopJtagElement element;
                element.name = text_of(xmlTextReaderConstName(reader.get()));
                // Asked before the attribute walk, because once the reader stands on an attribute
                // it no longer answers for the element. An empty element gets no end-element node,
                // so it has to be finished right here.
                const bool empty = xmlTextReaderIsEmptyElement(reader.get()) == 1;
                while (xmlTextReaderMoveToNextAttribute(reader.get()) == 1) {
                    element.attributes.emplace_back(text_of(xmlTextReaderConstName(reader.get())),
                                                    text_of(xmlTextReaderConstValue(reader.get())));
                }
                // Brings the reader back from the last attribute to the element that owns it.
                xmlTextReaderMoveToElement(reader.get());
                if (empty) {
                    finish(std::move(element));
                } else {
                    open.push_back(std::move(element));
                }
                break;
            }
            case XML_READER_TYPE_END_ELEMENT: {
                if (open.empty()) return err(std::string(kNotWellFormed));
                // Moved out before the pop destroys it, and popped before finish runs, so that
                // open.back() is then the parent.
                TopJtagElement element = std::move(open.back());
                open.pop_back();
                finish(std::move(element));
                break;
            }
            default:
                break;  // text, comments, processing instructions, references: not kept
        }
    }
    // An error may have been recorded even though reading ended normally; the tree is then
    // refused. This comes before the general checks below so that the more exact sentence wins.
    if (xml_failure) return err(failure_text(*xml_failure, !open.empty()));
    if (!open.empty()) return err(std::string(kUnclosed));
    if (!root) return err(std::string(kEmpty));
    return std::move(*root);
}

}  // namespace qv::formats::topprobe
