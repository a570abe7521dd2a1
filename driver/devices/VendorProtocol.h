#pragma once
// The tablets' vendor string protocol: reading string descriptor N (language 0x0409)
// of a reserved index is a request, the descriptor is the answer. Over HID the answer
// is the descriptor's payload; over WinUSB the whole descriptor arrives and its bus
// cuts the payload out of it (AnswerFromDescriptor), so that everything here sees
// payloads only.
#include "driver/devices/DeviceBus.h"
#include "driver/devices/DeviceDiag.h"
#include "driver/devices/DeviceInfo.h"

#include <windows.h>

#include <winusb.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Reserved string indexes.
namespace VendorString {
constexpr uint8_t kOlderParameters = 100;  // parameter block, older layout
constexpr uint8_t kParameters = 200;       // parameter block
constexpr uint8_t kIdentification = 201;   // customer code, RD code, firmware date
constexpr uint8_t kManufacturer = 202;     // manufacturer text
constexpr uint8_t kClose = 205;            // sent before a device handle is closed
constexpr uint8_t kDialKeysOn = 211;
constexpr uint8_t kDialKeysOff = 212;
constexpr uint8_t kMultimediaMode = 213;    // answer: state after the request
constexpr uint8_t kTouchMonitorMode = 214;  // answer: state after the request
}  // namespace VendorString

// Over WinUSB a request is GET_DESCRIPTOR of string `index`: 0x80, 0x06, 0x0300 +
// index, language 0x0409, and wLength 0x5678 in every request (not the buffer size).
WINUSB_SETUP_PACKET VendorStringSetupPacket(uint8_t index);
// The buffer length given to that transfer: 64 for strings 100, 200 and 201, else 128.
ULONG VendorStringBufferBytes(uint8_t index);

// The manufacturer text that identifies the product line (compared without case).
extern const wchar_t kTabletManufacturer[];

// ---- answers ---------------------------------------------------------------------------------
// The answer in a whole string descriptor as it arrived (byte 0 bLength, byte 1 the
// type, the payload from byte 2): every received payload byte is kept, and `size` is
// bLength - 2 but never more than was received, nor than the answer holds.
void AnswerFromDescriptor(const uint8_t* descriptor, size_t received, StringAnswer& answer);
// Parameter block of string 200 (16 bytes read; bytes past `payloadBytes` count as 0).
void ParseParameterBlock(const uint8_t* payload, size_t payloadBytes, DeviceInfo& info);
// Older parameter block of string 100: maxX, maxY, PenButtons, maxPressure and LPI.
void ParseOlderParameterBlock(const uint8_t* payload, size_t payloadBytes, DeviceInfo& info);
// Identification text of string 201: customer code (characters 0-4), RD code
// (6-9), firmware date (11-16); each field ends early at a NUL character.
void ParseIdentificationText(const uint8_t* payload, size_t payloadBytes, DeviceInfo& info);
// The manufacturer text of an answer to string 202: whole characters of its size.
std::wstring ManufacturerText(const StringAnswer& answer);
bool IsTabletManufacturer(const std::wstring& text);
// The device's state in the answer to a mode request (213, 214): the low byte of the
// first character.
int ModeState(const StringAnswer& answer);

// Trims white space from both ends.
std::wstring TrimDeviceText(const std::wstring& text);
// Keeps only ASCII letters, digits, '_' and '-' (the codes become parts of
// file names and configuration keys).
std::wstring SanitizeDeviceCode(const std::wstring& code);

// ---- identification ----------------------------------------------------------------------------
// Both open the path on a short-lived channel of their own, fill `info` and return true
// when the device is identified: every request needed answered and the RD code
// (trimmed) is not empty. The codes are restricted to letters, digits, '_' and '-';
// upper-casing is left to the scan. The parameters of every device that was read go to
// the diagnostic feed, as does a failure to open (HID) or to initialise WinUSB.
bool GetRDCode_HID(IDeviceBus& hid, IDeviceDiagSink& diag, const std::wstring& path, DeviceInfo& info);
bool GetRDCode_WINUSB(IDeviceBus& winUsb, IDeviceDiagSink& diag, const std::wstring& path, DeviceInfo& info);
