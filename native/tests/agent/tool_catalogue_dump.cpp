// Prints the MCP tool catalogue for the checks that run outside GoogleTest and for the golden
// tools/list files:
//   tool_catalogue_dump catalogue     every descriptor, as one JSON array
//   tool_catalogue_dump list <byte>   the tools/list result for that availability byte (0-255)
#include "agent/http/reply_json.h"
#include "agent/mcp/tool_table.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    using namespace qv::agent::mcp;
    const std::string_view what = argc > 1 ? argv[1] : "";
    if (argc == 2 && what == "catalogue") {
        std::cout << build_tool_catalogue().dump(2) << '\n';
        return 0;
    }
    if (argc == 3 && what == "list") {
        char* end = nullptr;
        const unsigned long flags = std::strtoul(argv[2], &end, 0);
        if (end != argv[2] && *end == '\0' && flags <= 0xFF) {
            const auto text = qv::agent::http::pretty_json_text(tools_list_result(static_cast<std::uint8_t>(flags)));
            if (!text) return 1;
            std::cout << *text << '\n';
            return 0;
        }
    }
    std::fputs("usage: tool_catalogue_dump catalogue | list <byte>\n", stderr);
    return 2;
}
