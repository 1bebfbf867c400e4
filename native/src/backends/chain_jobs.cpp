/*
 * Runs one blocking chain read per job and sends its outcome, success or failure, as a single
 * message; only the FTDI job owns an open device, which travels back inside that message.
 */
#include "backends/chain_jobs.h"

#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"
#include "backends/tool_session/tool_runs.h"

namespace qv::backends {

void ftdi_idcode_job(FtdiConnection connection, platform::Sender<ChainScanMessage> sender) {
    ftdi_mpsse::FtdiIdcodeCheck check = ftdi_mpsse::ftdi_idcode_check(connection.api(), connection.handle(), connection.tck_hz());
    // Record the clock the check ended with before the connection is moved into the message, or
    // the receiver would get the old value.
    connection.set_tck_hz(check.tck_hz);
    sender.try_send(FtdiChainScan{std::move(check.result), std::move(connection), std::move(check.recovery_note)});
}

void quartus_chain_job(AdapterDescriptor adapter, platform::Sender<ChainScanMessage> sender) {
    sender.try_send(QuartusChainScan{tool_session::quartus_chain_read(adapter, tool_session::ToolSearchEnv::from_process())});
}

void vivado_chain_job(std::optional<std::string> serial_number, platform::Sender<ChainScanMessage> sender) {
    sender.try_send(VivadoChainScan{tool_session::run_vivado_chain_scan(serial_number, tool_session::ToolSearchEnv::from_process())});
}

}  // namespace qv::backends
