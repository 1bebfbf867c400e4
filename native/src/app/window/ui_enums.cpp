/*
 * Gives each Details section its fixed English name; a value outside the enumeration falls past
 * the switch and reads as "Capture".
 */
#include "app/window/ui_enums.h"

namespace qv::app {

std::string_view details_section_name(DetailsSection section) {
    switch (section) {
        case DetailsSection::Capture: return "Capture";
        case DetailsSection::Connection: return "Connection";
        case DetailsSection::Pin: return "Pin";
        case DetailsSection::Agent: return "Agent";
    }
    return "Capture";
}

}  // namespace qv::app
