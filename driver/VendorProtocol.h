#pragma once
// The tablets' vendor string protocol: reading string descriptor N (language
// 0x0409) of a reserved index is a request, the descriptor is the answer.
// Over HID the buffer receives the descriptor's payload only; over WinUSB the
// whole descriptor (bLength, bDescriptorType 3, payload from byte 2).
#include "driver/DeviceInfo.h"
#include "driver/DeviceTransport.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct VendorString {
    // Reserved string indexes.
    static constexpr UCHAR kOlderParameters = 100;   // parameter block, older layout
    static constexpr UCHAR kParameters = 200;        // parameter block
    static constexpr UCHAR kIdentification = 201;    // customer code, RD code, firmware date
    static constexpr UCHAR kManufacturer = 202;      // manufacturer text
    static constexpr UCHAR kClose = 205;             // sent before a device handle is closed
    static constexpr UCHAR kDialKeysOn = 211;
    static constexpr UCHAR kDialKeysOff = 212;
    static constexpr UCHAR kMultimediaMode = 213;    // answer: state after the request
    static constexpr UCHAR kTouchMonitorMode = 214;  // answer: state after the request

    static constexpr USHORT kLanguage = 0x0409;
    // wLength of every WinUSB request (not the buffer size).
    static constexpr USHORT kSetupLength = 0x5678;
    // Largest buffer of any request; HID requests always use it.
    static constexpr ULONG kBufferBytes = 128;

    // GET_DESCRIPTOR of string `index`: 0x80, 0x06, 0x0300 + index, 0x0409, 0x5678.
    static WINUSB_SETUP_PACKET SetupPacket(UCHAR index);
    // Buffer length given to the WinUSB transfer: 64 for 100, 200 and 201, else 128.
    static ULONG WinUsbBufferBytes(UCHAR index);

    // One request over HID into `buffer` (kBufferBytes long), zeroed first.
    static bool RequestHid(IDeviceTransport& transport, HANDLE hid, UCHAR index, uint8_t* buffer);
    // One request over WinUSB into `buffer` (kBufferBytes long), zeroed
    // first; `transferred` is the number of bytes received.
    static bool RequestWinUsb(IDeviceTransport& transport, WINUSB_INTERFACE_HANDLE usb, UCHAR index, uint8_t* buffer,
                              ULONG& transferred);
};

// The manufacturer text that identifies the product line (compared without case).
extern const wchar_t kTabletManufacturer[];

// ---- answer parsing (payload = the descriptor's contents after bLength and type) ----
// Parameter block of string 200 (16 bytes read; bytes past `payloadBytes` count as 0).
void ParseParameterBlock(const uint8_t* payload, size_t payloadBytes, DeviceInfo& info);
// Older parameter block of string 100: maxX, maxY, PenButtons, maxPressure and LPI.
void ParseOlderParameterBlock(const uint8_t* payload, size_t payloadBytes, DeviceInfo& info);
// Identification text of string 201: customer code (characters 0-4), RD code
// (6-9), firmware date (11-16); each field ends early at a NUL character.
void ParseIdentificationText(const uint8_t* payload, size_t payloadBytes, DeviceInfo& info);
// Manufacturer text of a WinUSB answer to string 202: bLength - 2 bytes of
// payload, but never more than was received and only whole characters.
std::wstring ManufacturerText(const uint8_t* descriptor, ULONG transferred);
bool IsTabletManufacturer(const std::wstring& text);

// Trims white space from both ends.
std::wstring TrimDeviceText(const std::wstring& text);
// Keeps only ASCII letters, digits, '_' and '-' (the codes become parts of
// file names and configuration keys).
std::wstring SanitizeDeviceCode(const std::wstring& code);

// ---- identification ----------------------------------------------------------
// Both open the path on a short-lived handle of their own, fill `info` and
// return true when the device is identified: every request needed answered
// and the RD code (trimmed) is not empty. The codes are restricted to
// letters, digits, '_' and '-'; upper-casing is left to the scan.
bool GetRDCode_HID(const std::wstring& path, DeviceInfo& info);
bool GetRDCode_WINUSB(const std::wstring& path, DeviceInfo& info);
