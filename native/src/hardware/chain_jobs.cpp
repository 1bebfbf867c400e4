/*
 * Runs a chain scan by one of three routes and posts the outcome to the given sender as that
 * route's own message type.
 */
#include "hardware/chain_jobs.h"

#include "hardware/ftdi_idcode_scan.h"
#include "hardware/tool_runs.h"

namespace qv::hardware {

void ftdi_idcode_job(FtdiConnection connection, Sender<ChainScanMessage> sender) {
    FtdiIdcodeCheck check = ftdi_idcode_check(connection.api(), connection.handle(), connection.tck_hz());
    // Must come before the connection moves into the message, so whoever receives it gets the
    // handle back together with the matching clock rate.
    connection.set_tck_hz(check.tck_hz);
    sender.try_send(FtdiChainScan{std::move(check.result), std::move(connection), std::move(check.recovery_note)});
}

void quartus_chain_job(AdapterDescriptor adapter, Sender<ChainScanMessage> sender) {
    sender.try_send(QuartusChainScan{quartus_chain_read(adapter, ToolSearchEnv::from_process())});
}

void vivado_chain_job(std::optional<std::string> serial_number, Sender<ChainScanMessage> sender) {
    sender.try_send(VivadoChainScan{run_vivado_chain_scan(serial_number, ToolSearchEnv::from_process())});
}

}  // namespace qv::hardware
