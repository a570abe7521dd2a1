#pragma once
// The narrow layer under all tablet access: SetupAPI enumeration, opening a
// device path, the HID and WinUSB requests the driver needs, and one report
// read with overlapped semantics. Everything above it (discovery, the vendor
// string protocol, identification, DeviceIo) talks to the devices only through
// this interface, so the same code runs on real hardware and on a simulated
// tablet.
//
// Conventions, as the Win32 calls they stand for:
// - Open returns INVALID_HANDLE_VALUE on failure; every failing call leaves
//   its reason in GetLastError.
// - StartHidRead / StartWinUsbRead return true when the read completed at
//   once, false with ERROR_IO_PENDING when it is pending (the OVERLAPPED's
//   event is set when it completes), false with another error when it failed.
//   The OVERLAPPED and the buffer stay in use until a result was taken.
// - HidReadResult / WinUsbReadResult give the outcome of a read: with wait
//   false a pending read gives false and ERROR_IO_INCOMPLETE; with wait true
//   they block until the read is finished (completed, failed or cancelled).
// - CancelHidReads cancels every read of the handle, whichever thread
//   started it (CancelIoEx); AbortWinUsbPipe does the same for a pipe.
#include <windows.h>

#include <winusb.h>

#include <string>
#include <vector>

// Attributes of a HID device (HidD_GetAttributes).
struct HidAttributes {
    USHORT vendorId = 0;
    USHORT productId = 0;
    USHORT versionNumber = 0;
};

class IDeviceTransport {
public:
    virtual ~IDeviceTransport() = default;

    // ---- enumeration --------------------------------------------------------
    // Class GUID of HID device interfaces (HidD_GetHidGuid).
    virtual GUID HidInterfaceClass() = 0;
    // Paths of the present interfaces of one device-interface class
    // (SetupDiGetClassDevsW with DIGCF_DEVICEINTERFACE | DIGCF_PRESENT).
    // False when the device-information set cannot be built.
    virtual bool ListInterfacePaths(const GUID& interfaceClass, std::vector<std::wstring>& paths) = 0;

    // ---- files --------------------------------------------------------------
    // CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
    // OPEN_EXISTING, flagsAndAttributes, nullptr).
    virtual HANDLE Open(const std::wstring& path, DWORD access, DWORD flagsAndAttributes) = 0;
    virtual void Close(HANDLE file) = 0;

    // ---- HID ----------------------------------------------------------------
    virtual bool HidGetAttributes(HANDLE file, HidAttributes& attributes) = 0;
    // HidD_GetIndexedString: the string descriptor's payload only.
    virtual bool HidGetIndexedString(HANDLE file, ULONG index, void* buffer, ULONG bufferBytes) = 0;
    virtual bool StartHidRead(HANDLE file, void* buffer, DWORD bytes, OVERLAPPED* overlapped) = 0;
    virtual bool HidReadResult(HANDLE file, OVERLAPPED* overlapped, DWORD& bytesRead, bool wait) = 0;
    virtual bool CancelHidReads(HANDLE file) = 0;

    // ---- WinUSB -------------------------------------------------------------
    virtual bool WinUsbInitialize(HANDLE file, WINUSB_INTERFACE_HANDLE& usb) = 0;
    virtual void WinUsbFree(WINUSB_INTERFACE_HANDLE usb) = 0;
    virtual bool WinUsbQueryPipe(WINUSB_INTERFACE_HANDLE usb, UCHAR alternateSetting, UCHAR pipeIndex,
                                 WINUSB_PIPE_INFORMATION& pipe) = 0;
    virtual bool WinUsbGetDescriptor(WINUSB_INTERFACE_HANDLE usb, UCHAR type, UCHAR index, USHORT language,
                                     void* buffer, ULONG bufferBytes, ULONG& transferred) = 0;
    // Synchronous control transfer; the buffer receives the whole answer.
    virtual bool WinUsbControlTransfer(WINUSB_INTERFACE_HANDLE usb, const WINUSB_SETUP_PACKET& setup,
                                       void* buffer, ULONG bufferBytes, ULONG& transferred) = 0;
    virtual bool StartWinUsbRead(WINUSB_INTERFACE_HANDLE usb, UCHAR pipeId, void* buffer, ULONG bytes,
                                 OVERLAPPED* overlapped) = 0;
    virtual bool WinUsbReadResult(WINUSB_INTERFACE_HANDLE usb, OVERLAPPED* overlapped, DWORD& bytesRead,
                                  bool wait) = 0;
    virtual bool AbortWinUsbPipe(WINUSB_INTERFACE_HANDLE usb, UCHAR pipeId) = 0;

    // ---- waiting ------------------------------------------------------------
    // Waits up to `milliseconds` for the read's event (WaitForSingleObject).
    // Only a hint: the read's outcome is always taken from its result.
    virtual void WaitForRead(OVERLAPPED* overlapped, DWORD milliseconds) = 0;
};

// The transport every device access of the process uses. Until one is
// installed it is a transport without devices (empty lists, every open fails).
IDeviceTransport& CurrentDeviceTransport();
// Installs a transport (nullptr: back to the one without devices) and returns
// the previous one. Meant for start-up and for tests, before any device access.
IDeviceTransport* SetDeviceTransport(IDeviceTransport* transport);

// The production transport over SetupAPI, HID and WinUSB (library
// pencore_win32io). The driver installs it at start-up:
//   SetDeviceTransport(&Win32DeviceTransport());
IDeviceTransport& Win32DeviceTransport();
