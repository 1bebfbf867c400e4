#pragma once
// The BSDL fixtures the strict CPU reader's tests start from.

#include <fstream>
#include <sstream>
#include <string>

namespace qv::cpu_models {

inline std::string read_bsdl_fixture(const std::string& name) {
    std::ifstream in(std::string(QV_TEST_FIXTURES) + "/bsdl/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace qv::cpu_models
