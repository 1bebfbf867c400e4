/*
 * Decodes the raw words of a debug-port snapshot into display rows by shifting and masking single
 * fields. It keeps no state and reads no hardware, so the rows are as old as the snapshot.
 */
#include "app/view/cpu_debug_page.h"

#include "debug/mcu_address.h"

namespace qv::app::view {

DebugPortRows debug_port_rows(const board::hps::HpsDebugPortSnapshot& snapshot) {
    DebugPortRows rows;
    rows.idcode = debug::mcu_hex32(snapshot.idcode);
    rows.debug_powered = ((snapshot.ctrl_stat >> 29) & 1) != 0;
    rows.system_powered = ((snapshot.ctrl_stat >> 31) & 1) != 0;
    if ((snapshot.ctrl_stat >> 5) & 1) rows.sticky_errors.push_back("transfer error");
    if ((snapshot.ctrl_stat >> 1) & 1) rows.sticky_errors.push_back("overrun");
    // A SELECT of 0x010000F0 gives access port 1 and bank "F".
    rows.access_port = (snapshot.select >> 24) & 0xFF;
    rows.access_port_bank = std::string(1, "0123456789ABCDEF"[(snapshot.select >> 4) & 0xF]);
    return rows;
}

}  // namespace qv::app::view
