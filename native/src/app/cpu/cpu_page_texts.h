#pragma once
// The CPU package page's texts; they are overwritten with zeros when the program exits.

#include <string>

namespace qv::app {

struct CpuPageTexts {
    std::string cpu_status;
    std::string cpu_waveform_status;
    std::string cpu_waveform_filter;
};

}  // namespace qv::app