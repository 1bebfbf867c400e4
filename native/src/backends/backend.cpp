/*
 * Picks the backend for an adapter by its kind; only the FTDI path uses the clock and can return
 * its own connect error.
 */
#include "backends/backend.h"

#include "backends/ftdi_mpsse/backend.h"
#include "backends/quartus/backend.h"
#include "backends/vivado/backend.h"

namespace qv::backends {

// The one place that tells the adapter kinds apart.
Result<LinkPtr, ConnectError> connect_backend(const AdapterDescriptor& adapter, std::uint32_t tck_hz) {
    // Without a default label, a kind value that matches no case falls through to the error below.
    switch (adapter.kind) {
        case AdapterKind::FtdiMpsse:
        case AdapterKind::Lattice: return ftdi_mpsse::connect_ftdi(adapter, tck_hz);
        case AdapterKind::UsbBlaster: return LinkPtr(std::make_unique<quartus::QuartusBackend>(adapter));
        case AdapterKind::XilinxVivado: return LinkPtr(std::make_unique<vivado::VivadoBackend>(adapter));
    }
    return err(ConnectError(ConnectErrorKind::NoAdapterSelected));
}

}  // namespace qv::backends
