/*
 * Defines the binary contract between the simulated D2XX library and its callers, with no
 * executable code. Integer widths, constant values, field order and function signatures must all
 * stay as they are, because a caller compiled against the interface relies on them. Every function
 * type returns an FT_STATUS and hands other results back through pointers, and apart from the two
 * list functions and the open call each takes a handle first.
 */
#pragma once
// The D2XX calling interface as the product binds it: the 15 functions, their status codes,
// device types and the device-list record, written from FTDI's public programmer's guide
// (sizes as on 64-bit Linux: DWORD and ULONG are 32 bits, handles are pointers).

#include <cstdint>

namespace qv::sim::d2xx {

using FT_HANDLE = void*;
using FT_STATUS = std::uint32_t;
using FT_DEVICE = std::uint32_t;
using DWORD = std::uint32_t;
using ULONG = std::uint32_t;
using UCHAR = unsigned char;

// The fixed underlying type lets these constants be returned as FT_STATUS without a cast. Success
// is 0, so any other value means failure.
enum : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_DEVICE_NOT_OPENED_FOR_ERASE = 8,
    FT_DEVICE_NOT_OPENED_FOR_WRITE = 9,
    FT_FAILED_TO_WRITE_DEVICE = 10,
    FT_EEPROM_READ_FAILED = 11,
    FT_EEPROM_WRITE_FAILED = 12,
    FT_EEPROM_ERASE_FAILED = 13,
    FT_EEPROM_NOT_PRESENT = 14,
    FT_EEPROM_NOT_PROGRAMMED = 15,
    FT_INVALID_ARGS = 16,
    FT_NOT_SUPPORTED = 17,
    FT_OTHER_ERROR = 18,
    FT_DEVICE_LIST_NOT_READY = 19,
};

// The values have a gap before 24, so they cannot serve as indexes into a dense table.
enum : FT_DEVICE {
    FT_DEVICE_BM = 0,
    FT_DEVICE_AM = 1,
    FT_DEVICE_100AX = 2,
    FT_DEVICE_UNKNOWN = 3,
    FT_DEVICE_2232C = 4,
    FT_DEVICE_232R = 5,
    FT_DEVICE_2232H = 6,
    FT_DEVICE_4232H = 7,
    FT_DEVICE_232H = 8,
    FT_DEVICE_X_SERIES = 9,
    FT_DEVICE_4232HA = 24,
};

// These are separate bits and can be combined: 1 | 2 purges both directions.
enum : ULONG { FT_PURGE_RX = 1, FT_PURGE_TX = 2 };
enum : UCHAR { FT_BITMODE_RESET = 0x00, FT_BITMODE_MPSSE = 0x02 };
enum : ULONG { FT_FLAGS_OPENED = 1, FT_FLAGS_HISPEED = 2 };

// On a 64-bit platform the four integers take 16 bytes and the texts 80, so the handle starts at
// offset 96 and the record is 104 bytes long.
struct FT_DEVICE_LIST_INFO_NODE {
    ULONG Flags;
    ULONG Type;
    ULONG ID;  // vendor id << 16 | product id
    DWORD LocId;
    // With a terminating null the text can have at most 15 characters, and the description 63.
    char SerialNumber[16];
    char Description[64];
    FT_HANDLE ftHandle;
};

using PFN_FT_CreateDeviceInfoList = FT_STATUS (*)(DWORD* count);
using PFN_FT_GetDeviceInfoList = FT_STATUS (*)(FT_DEVICE_LIST_INFO_NODE* list, DWORD* count);
using PFN_FT_Open = FT_STATUS (*)(int index, FT_HANDLE* handle);
using PFN_FT_Close = FT_STATUS (*)(FT_HANDLE handle);
using PFN_FT_GetDeviceInfo = FT_STATUS (*)(FT_HANDLE handle, FT_DEVICE* type, DWORD* id, char* serial,
                                           char* description, void* reserved);
using PFN_FT_ResetDevice = FT_STATUS (*)(FT_HANDLE handle);
using PFN_FT_SetUSBParameters = FT_STATUS (*)(FT_HANDLE handle, ULONG in_size, ULONG out_size);
using PFN_FT_SetChars = FT_STATUS (*)(FT_HANDLE handle, UCHAR event_char, UCHAR event_enable, UCHAR error_char,
                                      UCHAR error_enable);
using PFN_FT_SetTimeouts = FT_STATUS (*)(FT_HANDLE handle, ULONG read_ms, ULONG write_ms);
using PFN_FT_SetLatencyTimer = FT_STATUS (*)(FT_HANDLE handle, UCHAR ms);
using PFN_FT_SetBitMode = FT_STATUS (*)(FT_HANDLE handle, UCHAR mask, UCHAR mode);
using PFN_FT_Purge = FT_STATUS (*)(FT_HANDLE handle, ULONG mask);
using PFN_FT_GetQueueStatus = FT_STATUS (*)(FT_HANDLE handle, DWORD* rx_bytes);
using PFN_FT_Read = FT_STATUS (*)(FT_HANDLE handle, void* buffer, DWORD size, DWORD* read);
using PFN_FT_Write = FT_STATUS (*)(FT_HANDLE handle, void* buffer, DWORD size, DWORD* written);

}  // namespace qv::sim::d2xx
