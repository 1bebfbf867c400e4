#pragma once
// The fifteen D2XX functions the program calls, bound at run time from libftd2xx.so.
//
// Types follow the D2XX library's Linux ABI: its DWORD and ULONG are 32-bit unsigned, a handle is
// an opaque pointer, and a status of 0 means success.

#include <cstdint>
#include <string>

namespace qv::backends::ftdi_mpsse {

using FtHandle = void*;
using FtStatus = std::uint32_t;
inline constexpr FtStatus kFtOk = 0;

// One node of FT_GetDeviceInfoList, laid out as the library writes it.
struct FtDeviceListInfoNode {
    std::uint32_t flags;
    std::uint32_t type;
    std::uint32_t id;  // vendor id << 16 | product id
    std::uint32_t loc_id;
    char serial_number[16];
    char description[64];
    FtHandle handle;
};

struct D2xxApi {
    FtStatus (*open)(int index, FtHandle* handle);
    FtStatus (*close)(FtHandle handle);
    FtStatus (*read)(FtHandle handle, void* buffer, std::uint32_t to_read, std::uint32_t* read);
    FtStatus (*write)(FtHandle handle, void* buffer, std::uint32_t to_write, std::uint32_t* written);
    FtStatus (*reset_device)(FtHandle handle);
    FtStatus (*set_chars)(FtHandle handle, unsigned char event_char, unsigned char event_enable,
                          unsigned char error_char, unsigned char error_enable);
    FtStatus (*purge)(FtHandle handle, std::uint32_t mask);
    FtStatus (*set_timeouts)(FtHandle handle, std::uint32_t read_ms, std::uint32_t write_ms);
    FtStatus (*get_queue_status)(FtHandle handle, std::uint32_t* rx_bytes);
    FtStatus (*set_latency_timer)(FtHandle handle, unsigned char ms);
    FtStatus (*set_bit_mode)(FtHandle handle, unsigned char mask, unsigned char mode);
    FtStatus (*set_usb_parameters)(FtHandle handle, std::uint32_t in_size, std::uint32_t out_size);
    FtStatus (*get_device_info)(FtHandle handle, std::uint32_t* type, std::uint32_t* id, char* serial,
                                char* description, void* reserved);
    FtStatus (*create_device_info_list)(std::uint32_t* count);
    FtStatus (*get_device_info_list)(FtDeviceListInfoNode* nodes, std::uint32_t* count);
};

// "FtStatus::IO_ERROR" and so on: the status type, then the status name without FT_.
std::string d2xx_status_text(FtStatus status);

// "IO Timeout 12/40 Bytes".
std::string d2xx_io_timeout_text(std::uint32_t moved, std::uint32_t expected);

}  // namespace qv::backends::ftdi_mpsse