#pragma once
// The IDCODE jobs: each reads the chain through the connected adapter's backend on its own
// thread and sends exactly one ChainScanMessage.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/result.h"
#include "backends/adapter_connection.h"
#include "backends/adapter_descriptor.h"
#include "backends/chain_report.h"
#include "platform/channel.h"

namespace qv::backends {

struct FtdiChainScan {
    Result<ChainScanReport, std::string> result;
    FtdiConnection connection;  // always handed back, carrying the TCK now set on the device
    std::optional<std::string> recovery_note;
};

struct QuartusChainScan {
    Result<ChainScanReport, std::string> result;
};

struct VivadoChainScan {
    Result<ChainScanReport, std::string> result;
};

using ChainScanMessage = std::variant<FtdiChainScan, QuartusChainScan, VivadoChainScan>;

// Thread bodies. A message nobody receives is dropped, which closes an FTDI handle with it.
void ftdi_idcode_job(FtdiConnection connection, platform::Sender<ChainScanMessage> sender);
void quartus_chain_job(AdapterDescriptor adapter, platform::Sender<ChainScanMessage> sender);
void vivado_chain_job(std::optional<std::string> serial_number, platform::Sender<ChainScanMessage> sender);

}  // namespace qv::backends