#pragma once
// What a capture step reads from, and tells, the subsystems beside and above the capture: the
// device model, the waveform files, the CPU package, the window. The caller hands it in for the
// one step; the capture keeps no reference to it.

#include "backends/chain_report.h"
#include "model/jtag_device.h"

#include <vector>

namespace qv::app {

class CaptureRoads {
public:
    virtual ~CaptureRoads() = default;

    // The selected device model, the one a capture reads (made when the list is empty).
    virtual model::JtagDevice& selected_device() const = 0;
    // Every loaded device model, the selected one among them.
    virtual const std::vector<model::JtagDevice>& loaded_devices() const = 0;
    // A recording save or load runs: it holds the files a capture or chain read would touch.
    virtual bool waveform_file_running() const = 0;
    // Connect was refused while the demo waveform shows: the support panel says why.
    virtual void open_support_panel() const = 0;
    // A capture started: the waveform comes to the front.
    virtual void show_waveform_tab() const = 0;
    // The adapter connection went: the CPU package forgets its profile and attempts.
    virtual void adapter_connection_closed() const = 0;
    // A chain was identified: the CPU package pairs its profile with it.
    virtual void chain_identified(const backends::ChainScanReport& report) const = 0;
};

}  // namespace qv::app
