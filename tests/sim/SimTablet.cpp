#include "sim/SimTablet.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cwchar>

namespace sim {

namespace {

const GUID kHidClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
const GUID kWinUsbClass = {0xD01F7641, 0x28E6, 0x41D1, {0x9B, 0x5F, 0x19, 0x90, 0x3A, 0x14, 0x89, 0x1C}};

constexpr ULONG_PTR kStatusPending = 0x103;
constexpr ULONG_PTR kStatusCancelled = 0xC0000120;

void PutLe(std::vector<uint8_t>& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<uint8_t>& bytes, const std::wstring& text)
{
    for (wchar_t c : text)
        PutLe(bytes, static_cast<uint16_t>(c), 2);
}

std::wstring Field(const std::wstring& text, size_t width)
{
    std::wstring field = text.substr(0, width);
    field.resize(width, L' ');
    return field;
}

bool HasHid(SimBus bus)
{
    return bus == SimBus::Hid || bus == SimBus::Both;
}

bool HasWinUsb(SimBus bus)
{
    return bus == SimBus::WinUsb || bus == SimBus::Both;
}

} // namespace

// ---- SimTablet ---------------------------------------------------------------------------

SimTablet::SimTablet(SimTransport& bus, const SimTabletConfig& config, int number)
    : bus_(bus), config_(config), number_(number)
{
    if (config_.instance.empty()) {
        wchar_t instance[32];
        swprintf(instance, 32, L"2f4c%04x", number);
        config_.instance = instance;
    }
}

std::wstring SimTablet::HidPath() const
{
    wchar_t path[200];
    swprintf(path, 200, L"\\\\?\\hid#vid_%04x&pid_%04x&mi_%02x#7&%ls&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}",
             config_.vendorId, config_.productId, config_.hidInterface, config_.instance.c_str());
    return path;
}

std::wstring SimTablet::WinUsbPath() const
{
    wchar_t path[200];
    swprintf(path, 200, L"\\\\?\\usb#vid_%04x&pid_%04x&mi_00#8&%ls&0&0000#{d01f7641-28e6-41d1-9b5f-19903a14891c}",
             config_.vendorId, config_.productId, config_.instance.c_str());
    return path;
}

std::wstring SimTablet::Path() const
{
    return HasHid(config_.bus) ? HidPath() : WinUsbPath();
}

void SimTablet::QueueReport(const std::vector<uint8_t>& report)
{
    std::lock_guard<std::mutex> guard(bus_.lock_);
    bus_.Deliver(*this, report);
}

void SimTablet::QueueReportAfterTimedOutWait(const std::vector<uint8_t>& report)
{
    std::lock_guard<std::mutex> guard(bus_.lock_);
    afterTimeout_.push_back(report);
}

size_t SimTablet::QueuedReports() const
{
    std::lock_guard<std::mutex> guard(bus_.lock_);
    return reports_.size() + afterTimeout_.size();
}

void SimTablet::Plug()
{
    std::lock_guard<std::mutex> guard(bus_.lock_);
    plugged_ = true;
}

void SimTablet::Unplug()
{
    std::lock_guard<std::mutex> guard(bus_.lock_);
    plugged_ = false;
    ++generation_;
    reports_.clear();
    afterTimeout_.clear();
    bus_.FinishTabletReads(*this, ERROR_DEVICE_NOT_CONNECTED);
}

bool SimTablet::IsPlugged() const
{
    std::lock_guard<std::mutex> guard(bus_.lock_);
    return plugged_;
}

int SimTablet::MultimediaState() const
{
    std::lock_guard<std::mutex> guard(bus_.lock_);
    return config_.multimediaState;
}

int SimTablet::TouchMonitorState() const
{
    std::lock_guard<std::mutex> guard(bus_.lock_);
    return config_.touchMonitorState;
}

int SimTablet::DialKeys() const
{
    std::lock_guard<std::mutex> guard(bus_.lock_);
    return dialKeys_;
}

void SimTablet::Configure(const SimTabletConfig& config)
{
    std::lock_guard<std::mutex> guard(bus_.lock_);
    std::wstring instance = config_.instance;
    config_ = config;
    if (config_.instance.empty())
        config_.instance = instance;
}

SimTabletConfig SimTablet::Config() const
{
    std::lock_guard<std::mutex> guard(bus_.lock_);
    return config_;
}

// ---- SimTransport ------------------------------------------------------------------------

SimTransport::SimTransport() = default;
SimTransport::~SimTransport() = default;

SimTablet& SimTransport::AddTablet(const SimTabletConfig& config)
{
    std::lock_guard<std::mutex> guard(lock_);
    tablets_.emplace_back(new SimTablet(*this, config, static_cast<int>(tablets_.size()) + 1));
    return *tablets_.back();
}

void SimTransport::AddForeignHid(const std::wstring& path, USHORT vendorId, USHORT productId)
{
    std::lock_guard<std::mutex> guard(lock_);
    foreign_.push_back(Foreign{path, vendorId, productId});
}

void SimTransport::FailListing(bool winUsb, bool fail)
{
    std::lock_guard<std::mutex> guard(lock_);
    (winUsb ? failWinUsbListing_ : failHidListing_) = fail;
}

std::vector<SimRequest> SimTransport::Requests() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

void SimTransport::ClearRequests()
{
    std::lock_guard<std::mutex> guard(lock_);
    requests_.clear();
}

std::vector<int> SimTransport::StringRequests(const std::wstring& path) const
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<int> indexes;
    for (const SimRequest& request : requests_) {
        if (request.kind != SimRequest::HidString && request.kind != SimRequest::ControlTransfer)
            continue;
        if (!path.empty() && request.path != path)
            continue;
        indexes.push_back(request.index);
    }
    return indexes;
}

int SimTransport::ReadRecordReuses() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return readRecordReuses_;
}

int SimTransport::ClosesWithPendingRead() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return closesWithPendingRead_;
}

int SimTransport::OpenHandles() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(files_.size());
}

int SimTransport::PendingReads() const
{
    std::lock_guard<std::mutex> guard(lock_);
    int pending = 0;
    for (const auto& read : reads_)
        pending += read.second.pending ? 1 : 0;
    return pending;
}

void SimTransport::Record(SimRequest request)
{
    request.threadId = GetCurrentThreadId();
    requests_.push_back(request);
}

SimTransport::OpenFile* SimTransport::FindFile(HANDLE file)
{
    auto it = files_.find(file);
    return it == files_.end() ? nullptr : &it->second;
}

bool SimTransport::Alive(const OpenFile& file)
{
    return file.tablet && file.tablet->plugged_ && file.generation == file.tablet->generation_;
}

HANDLE SimTransport::FileOfUsb(WINUSB_INTERFACE_HANDLE usb)
{
    auto it = usbHandles_.find(usb);
    return it == usbHandles_.end() ? nullptr : it->second;
}

bool SimTransport::Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

GUID SimTransport::HidInterfaceClass()
{
    return kHidClass;
}

bool SimTransport::ListInterfacePaths(const GUID& interfaceClass, std::vector<std::wstring>& paths)
{
    std::lock_guard<std::mutex> guard(lock_);
    paths.clear();
    bool winUsb = IsEqualGUID(interfaceClass, kWinUsbClass) != FALSE;
    bool hid = IsEqualGUID(interfaceClass, kHidClass) != FALSE;
    SimRequest request;
    request.kind = SimRequest::List;
    request.winUsb = winUsb;
    if ((hid && failHidListing_) || (winUsb && failWinUsbListing_)) {
        Record(request);
        return Fail(ERROR_INVALID_DATA);
    }
    if (hid) {
        for (const Foreign& device : foreign_)
            paths.push_back(device.path);
    }
    for (const auto& tablet : tablets_) {
        if (!tablet->plugged_)
            continue;
        if (hid && HasHid(tablet->config_.bus))
            paths.push_back(tablet->HidPath());
        if (winUsb && HasWinUsb(tablet->config_.bus))
            paths.push_back(tablet->WinUsbPath());
    }
    request.ok = true;
    Record(request);
    return true;
}

HANDLE SimTransport::Open(const std::wstring& path, DWORD access, DWORD flagsAndAttributes)
{
    std::lock_guard<std::mutex> guard(lock_);
    SimRequest request;
    request.kind = SimRequest::Open;
    request.path = path;
    request.access = access;
    request.flags = flagsAndAttributes;
    OpenFile file;
    file.path = path;
    file.access = access;
    file.flags = flagsAndAttributes;
    bool found = false;
    for (const auto& tablet : tablets_) {
        if (!tablet->plugged_ || path.empty())
            continue;
        if (HasHid(tablet->config_.bus) && path == tablet->HidPath()) {
            file.tablet = tablet.get();
            found = true;
        } else if (HasWinUsb(tablet->config_.bus) && path == tablet->WinUsbPath()) {
            file.tablet = tablet.get();
            file.winUsbPath = true;
            found = true;
        }
        if (found) {
            if (tablet->config_.failOpen) {
                Record(request);
                Fail(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
            break;
        }
    }
    for (size_t i = 0; !found && i < foreign_.size(); ++i) {
        if (!path.empty() && foreign_[i].path == path) {
            file.foreign = static_cast<int>(i);
            found = true;
        }
    }
    if (!found) {
        Record(request);
        Fail(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (file.tablet)
        file.generation = file.tablet->generation_;
    HANDLE handle = reinterpret_cast<HANDLE>(nextHandle_);
    nextHandle_ += 4;
    files_[handle] = file;
    request.ok = true;
    Record(request);
    return handle;
}

void SimTransport::Close(HANDLE file)
{
    std::lock_guard<std::mutex> guard(lock_);
    OpenFile* open = FindFile(file);
    SimRequest request;
    request.kind = SimRequest::Close;
    if (open) {
        request.path = open->path;
        request.winUsb = open->winUsbPath;
        request.ok = true;
    }
    Record(request);
    if (!open)
        return;
    for (auto it = reads_.begin(); it != reads_.end();) {
        if (it->second.file != file) {
            ++it;
            continue;
        }
        if (it->second.pending) {
            ++closesWithPendingRead_;
            Complete(it->first, it->second, nullptr, ERROR_OPERATION_ABORTED);
        }
        it = reads_.erase(it);
    }
    files_.erase(file);
}

bool SimTransport::HidGetAttributes(HANDLE file, HidAttributes& attributes)
{
    std::lock_guard<std::mutex> guard(lock_);
    OpenFile* open = FindFile(file);
    SimRequest request;
    request.kind = SimRequest::HidAttributes;
    if (open)
        request.path = open->path;
    Record(request);
    if (!open || open->winUsbPath)
        return Fail(ERROR_INVALID_HANDLE);
    if (open->foreign >= 0) {
        attributes.vendorId = foreign_[open->foreign].vendorId;
        attributes.productId = foreign_[open->foreign].productId;
        attributes.versionNumber = 0x0100;
        requests_.back().ok = true;
        return true;
    }
    if (!Alive(*open))
        return Fail(ERROR_DEVICE_NOT_CONNECTED);
    if (open->tablet->config_.failAttributes)
        return Fail(ERROR_GEN_FAILURE);
    attributes.vendorId = open->tablet->config_.vendorId;
    attributes.productId = open->tablet->config_.productId;
    attributes.versionNumber = 0x0100;
    requests_.back().ok = true;
    return true;
}

bool SimTransport::Answer(SimTablet& tablet, int index, std::vector<uint8_t>& payload)
{
    SimTabletConfig& config = tablet.config_;
    payload.clear();
    if (config.failingStrings.count(index))
        return false;
    switch (index) {
    case 100:
        PutLe(payload, config.olderMaxX, 2);
        PutLe(payload, config.olderMaxY, 2);
        PutLe(payload, config.olderPenButtons, 1);
        PutLe(payload, 0, 1);
        PutLe(payload, config.olderMaxPressure, 2);
        PutLe(payload, config.olderLpi, 2);
        return true;
    case 200:
        PutLe(payload, config.maxX, 3);
        PutLe(payload, config.maxY, 3);
        PutLe(payload, config.maxPressure, 2);
        PutLe(payload, config.lpi, 2);
        PutLe(payload, config.penButtons, 1);
        PutLe(payload, config.expressKeys, 1);
        PutLe(payload, config.softKeys, 1);
        PutLe(payload, config.tabletFunction, 1);
        PutLe(payload, config.productType, 1);
        PutLe(payload, config.penAngle, 1);
        return true;
    case 201:
        if (!config.identificationText.empty())
            PutText(payload, config.identificationText);
        else
            PutText(payload, Field(config.customerCode, 5) + L"_" + Field(config.rdCode, 4) + L"_" +
                                 Field(config.firmwareDate, 6));
        return true;
    case 202:
        PutText(payload, config.manufacturer);
        return true;
    case 205:
        PutText(payload, L"1");
        return true;
    case 211:
    case 212:
        tablet.dialKeys_ = index == 211 ? 1 : 0;
        PutLe(payload, static_cast<uint32_t>(tablet.dialKeys_), 2);
        return true;
    case 213:
        config.multimediaState = config.multimediaState ? 0 : 1;
        PutLe(payload, static_cast<uint32_t>(config.multimediaState), 2);
        return true;
    case 214:
        config.touchMonitorState = config.touchMonitorState ? 0 : 1;
        PutLe(payload, static_cast<uint32_t>(config.touchMonitorState), 2);
        return true;
    default:
        return false;
    }
}

bool SimTransport::HidGetIndexedString(HANDLE file, ULONG index, void* buffer, ULONG bufferBytes)
{
    std::lock_guard<std::mutex> guard(lock_);
    OpenFile* open = FindFile(file);
    SimRequest request;
    request.kind = SimRequest::HidString;
    request.index = static_cast<int>(index);
    request.bufferBytes = bufferBytes;
    if (open)
        request.path = open->path;
    Record(request);
    if (!open || open->winUsbPath)
        return Fail(ERROR_INVALID_HANDLE);
    if (!open->tablet)
        return Fail(ERROR_GEN_FAILURE);
    if (!Alive(*open))
        return Fail(ERROR_DEVICE_NOT_CONNECTED);
    std::vector<uint8_t> payload;
    if (!Answer(*open->tablet, static_cast<int>(index), payload))
        return Fail(ERROR_GEN_FAILURE);
    std::memcpy(buffer, payload.data(), std::min<size_t>(payload.size(), bufferBytes));
    requests_.back().ok = true;
    return true;
}

bool SimTransport::WinUsbInitialize(HANDLE file, WINUSB_INTERFACE_HANDLE& usb)
{
    std::lock_guard<std::mutex> guard(lock_);
    usb = nullptr;
    OpenFile* open = FindFile(file);
    SimRequest request;
    request.kind = SimRequest::WinUsbInitialize;
    if (open) {
        request.path = open->path;
        request.flags = open->flags;
    }
    request.winUsb = true;
    Record(request);
    if (!open || !open->winUsbPath || !open->tablet)
        return Fail(ERROR_INVALID_HANDLE);
    if (!(open->flags & FILE_FLAG_OVERLAPPED))
        return Fail(ERROR_INVALID_PARAMETER);
    if (!Alive(*open))
        return Fail(ERROR_DEVICE_NOT_CONNECTED);
    if (open->tablet->config_.failWinUsbInitialize)
        return Fail(ERROR_GEN_FAILURE);
    usb = reinterpret_cast<WINUSB_INTERFACE_HANDLE>(nextHandle_ + 0x100000);
    nextHandle_ += 4;
    usbHandles_[usb] = file;
    requests_.back().ok = true;
    return true;
}

void SimTransport::WinUsbFree(WINUSB_INTERFACE_HANDLE usb)
{
    std::lock_guard<std::mutex> guard(lock_);
    SimRequest request;
    request.kind = SimRequest::WinUsbFree;
    request.winUsb = true;
    HANDLE file = FileOfUsb(usb);
    if (OpenFile* open = FindFile(file))
        request.path = open->path;
    request.ok = file != nullptr;
    Record(request);
    usbHandles_.erase(usb);
}

bool SimTransport::WinUsbQueryPipe(WINUSB_INTERFACE_HANDLE usb, UCHAR alternateSetting, UCHAR pipeIndex,
                                   WINUSB_PIPE_INFORMATION& pipe)
{
    std::lock_guard<std::mutex> guard(lock_);
    OpenFile* open = FindFile(FileOfUsb(usb));
    SimRequest request;
    request.kind = SimRequest::QueryPipe;
    request.winUsb = true;
    request.index = alternateSetting * 256 + pipeIndex;
    if (open)
        request.path = open->path;
    Record(request);
    if (!open)
        return Fail(ERROR_INVALID_HANDLE);
    if (!Alive(*open))
        return Fail(ERROR_DEVICE_NOT_CONNECTED);
    if (open->tablet->config_.failQueryPipe)
        return Fail(ERROR_GEN_FAILURE);
    if (alternateSetting != 0 || pipeIndex != 0)
        return Fail(ERROR_NO_MORE_ITEMS);
    pipe.PipeType = UsbdPipeTypeInterrupt;
    pipe.PipeId = kPipeId;
    pipe.MaximumPacketSize = 64;
    pipe.Interval = 1;
    requests_.back().ok = true;
    return true;
}

bool SimTransport::WinUsbGetDescriptor(WINUSB_INTERFACE_HANDLE usb, UCHAR type, UCHAR index, USHORT language,
                                       void* buffer, ULONG bufferBytes, ULONG& transferred)
{
    std::lock_guard<std::mutex> guard(lock_);
    transferred = 0;
    OpenFile* open = FindFile(FileOfUsb(usb));
    SimRequest request;
    request.kind = SimRequest::GetDescriptor;
    request.winUsb = true;
    request.index = type;
    request.bufferBytes = bufferBytes;
    if (open)
        request.path = open->path;
    Record(request);
    if (!open)
        return Fail(ERROR_INVALID_HANDLE);
    SimTabletConfig& config = open->tablet->config_;
    if (!Alive(*open))
        return Fail(ERROR_DEVICE_NOT_CONNECTED);
    if (config.failDescriptor || type != 1 || index != 0)
        return Fail(ERROR_GEN_FAILURE);
    std::vector<uint8_t> descriptor;
    PutLe(descriptor, 18, 1);
    PutLe(descriptor, 1, 1);
    PutLe(descriptor, 0x0200, 2);
    PutLe(descriptor, 0, 3);
    PutLe(descriptor, 64, 1);
    PutLe(descriptor, config.vendorId, 2);
    PutLe(descriptor, config.productId, 2);
    PutLe(descriptor, 0x0100, 2);
    PutLe(descriptor, 1, 1);
    PutLe(descriptor, 2, 1);
    PutLe(descriptor, 3, 1);
    PutLe(descriptor, 1, 1);
    transferred = static_cast<ULONG>(std::min<size_t>(descriptor.size(), bufferBytes));
    std::memcpy(buffer, descriptor.data(), transferred);
    requests_.back().ok = true;
    return true;
}

bool SimTransport::WinUsbControlTransfer(WINUSB_INTERFACE_HANDLE usb, const WINUSB_SETUP_PACKET& setup, void* buffer,
                                         ULONG bufferBytes, ULONG& transferred)
{
    std::lock_guard<std::mutex> guard(lock_);
    transferred = 0;
    OpenFile* open = FindFile(FileOfUsb(usb));
    SimRequest request;
    request.kind = SimRequest::ControlTransfer;
    request.winUsb = true;
    request.setup = setup;
    request.index = setup.Value & 0xFF;
    request.bufferBytes = bufferBytes;
    if (open)
        request.path = open->path;
    Record(request);
    if (!open)
        return Fail(ERROR_INVALID_HANDLE);
    SimTablet& tablet = *open->tablet;
    if (!Alive(*open))
        return Fail(ERROR_DEVICE_NOT_CONNECTED);
    // Anything but GET_DESCRIPTOR of a string in language 0x0409 stalls.
    if (setup.RequestType != 0x80 || setup.Request != 0x06 || (setup.Value >> 8) != 3 || setup.Index != 0x0409)
        return Fail(ERROR_GEN_FAILURE);
    int index = setup.Value & 0xFF;
    std::vector<uint8_t> payload;
    if (!Answer(tablet, index, payload))
        return Fail(ERROR_GEN_FAILURE);
    std::vector<uint8_t> descriptor;
    size_t length = std::min<size_t>(255, payload.size() + 2);
    int bLength = static_cast<int>(length);
    if (index == 202 && tablet.config_.manufacturerBLength >= 0)
        bLength = tablet.config_.manufacturerBLength;
    descriptor.push_back(static_cast<uint8_t>(bLength));
    descriptor.push_back(3);
    descriptor.insert(descriptor.end(), payload.begin(), payload.begin() + (length - 2));
    size_t sent = descriptor.size();
    if (index == 202 && tablet.config_.manufacturerSentBytes >= 0)
        sent = std::min<size_t>(sent, static_cast<size_t>(tablet.config_.manufacturerSentBytes));
    sent = std::min<size_t>({sent, bufferBytes, setup.Length});
    std::memcpy(buffer, descriptor.data(), sent);
    transferred = static_cast<ULONG>(sent);
    requests_.back().ok = true;
    return true;
}

void SimTransport::Complete(OVERLAPPED* overlapped, ReadRecord& record, const std::vector<uint8_t>* report,
                            DWORD error)
{
    DWORD bytes = 0;
    if (report) {
        bytes = static_cast<DWORD>(std::min<size_t>(report->size(), record.bytes));
        std::memcpy(record.buffer, report->data(), bytes);
    }
    record.pending = false;
    record.error = error;
    record.transferred = bytes;
    overlapped->Internal = error ? kStatusCancelled : 0;
    overlapped->InternalHigh = bytes;
    if (overlapped->hEvent)
        SetEvent(overlapped->hEvent);
    readDone_.notify_all();
}

void SimTransport::FinishReads(HANDLE file, DWORD error)
{
    for (auto& read : reads_) {
        if (read.second.file == file && read.second.pending)
            Complete(read.first, read.second, nullptr, error);
    }
}

void SimTransport::FinishTabletReads(SimTablet& tablet, DWORD error)
{
    for (auto& read : reads_) {
        OpenFile* open = FindFile(read.second.file);
        if (open && open->tablet == &tablet && read.second.pending)
            Complete(read.first, read.second, nullptr, error);
    }
}

void SimTransport::Deliver(SimTablet& tablet, const std::vector<uint8_t>& report)
{
    if (!tablet.plugged_)
        return;
    for (auto& read : reads_) {
        OpenFile* open = FindFile(read.second.file);
        if (open && open->tablet == &tablet && read.second.pending) {
            Complete(read.first, read.second, &report, 0);
            return;
        }
    }
    tablet.reports_.push_back(report);
}

bool SimTransport::StartRead(HANDLE file, void* buffer, DWORD bytes, OVERLAPPED* overlapped, SimRequest& request)
{
    OpenFile* open = FindFile(file);
    if (open)
        request.path = open->path;
    Record(request);
    if (!open || !open->tablet || !overlapped || !overlapped->hEvent)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!(open->flags & FILE_FLAG_OVERLAPPED) || !(open->access & GENERIC_READ))
        return Fail(ERROR_INVALID_PARAMETER);
    auto existing = reads_.find(overlapped);
    if (existing != reads_.end() && existing->second.pending) {
        ++readRecordReuses_;
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (!Alive(*open))
        return Fail(ERROR_DEVICE_NOT_CONNECTED);
    ReadRecord& record = reads_[overlapped];
    record = ReadRecord{};
    record.file = file;
    record.buffer = static_cast<uint8_t*>(buffer);
    record.bytes = bytes;
    record.pending = true;
    overlapped->Internal = kStatusPending;
    overlapped->InternalHigh = 0;
    requests_.back().ok = true;
    SimTablet& tablet = *open->tablet;
    if (!tablet.reports_.empty()) {
        std::vector<uint8_t> report = tablet.reports_.front();
        tablet.reports_.pop_front();
        Complete(overlapped, record, &report, 0);
        return true;
    }
    return Fail(ERROR_IO_PENDING);
}

bool SimTransport::ReadResult(HANDLE file, OVERLAPPED* overlapped, DWORD& bytesRead, bool wait,
                              SimRequest& request, std::unique_lock<std::mutex>& guard)
{
    bytesRead = 0;
    if (wait)
        Record(request);
    auto it = reads_.find(overlapped);
    if (it == reads_.end() || it->second.file != file)
        return Fail(ERROR_INVALID_PARAMETER);
    if (it->second.pending) {
        if (!wait)
            return Fail(ERROR_IO_INCOMPLETE);
        // A real wait would block for good; the simulation gives up after a while.
        bool done = readDone_.wait_for(guard, std::chrono::seconds(5), [&] {
            auto again = reads_.find(overlapped);
            return again == reads_.end() || !again->second.pending;
        });
        it = reads_.find(overlapped);
        if (!done || it == reads_.end())
            return Fail(done ? ERROR_INVALID_PARAMETER : ERROR_TIMEOUT);
    }
    bytesRead = it->second.transferred;
    if (it->second.error)
        return Fail(it->second.error);
    return true;
}

bool SimTransport::StartHidRead(HANDLE file, void* buffer, DWORD bytes, OVERLAPPED* overlapped)
{
    std::lock_guard<std::mutex> guard(lock_);
    SimRequest request;
    request.kind = SimRequest::StartRead;
    request.bufferBytes = bytes;
    OpenFile* open = FindFile(file);
    if (open && open->winUsbPath)
        return Record(request), Fail(ERROR_INVALID_HANDLE);
    return StartRead(file, buffer, bytes, overlapped, request);
}

bool SimTransport::HidReadResult(HANDLE file, OVERLAPPED* overlapped, DWORD& bytesRead, bool wait)
{
    std::unique_lock<std::mutex> guard(lock_);
    SimRequest request;
    request.kind = SimRequest::ReadResult;
    request.wait = wait;
    if (OpenFile* open = FindFile(file))
        request.path = open->path;
    return ReadResult(file, overlapped, bytesRead, wait, request, guard);
}

bool SimTransport::CancelHidReads(HANDLE file)
{
    std::lock_guard<std::mutex> guard(lock_);
    SimRequest request;
    request.kind = SimRequest::CancelReads;
    OpenFile* open = FindFile(file);
    if (open)
        request.path = open->path;
    request.ok = open != nullptr;
    Record(request);
    if (!open)
        return Fail(ERROR_INVALID_HANDLE);
    FinishReads(file, ERROR_OPERATION_ABORTED);
    return true;
}

bool SimTransport::StartWinUsbRead(WINUSB_INTERFACE_HANDLE usb, UCHAR pipeId, void* buffer, ULONG bytes,
                                   OVERLAPPED* overlapped)
{
    std::lock_guard<std::mutex> guard(lock_);
    SimRequest request;
    request.kind = SimRequest::StartRead;
    request.winUsb = true;
    request.pipeId = pipeId;
    request.bufferBytes = bytes;
    HANDLE file = FileOfUsb(usb);
    if (!file || pipeId != kPipeId)
        return Record(request), Fail(ERROR_INVALID_PARAMETER);
    return StartRead(file, buffer, bytes, overlapped, request);
}

bool SimTransport::WinUsbReadResult(WINUSB_INTERFACE_HANDLE usb, OVERLAPPED* overlapped, DWORD& bytesRead, bool wait)
{
    std::unique_lock<std::mutex> guard(lock_);
    SimRequest request;
    request.kind = SimRequest::ReadResult;
    request.winUsb = true;
    request.wait = wait;
    HANDLE file = FileOfUsb(usb);
    if (OpenFile* open = FindFile(file))
        request.path = open->path;
    return ReadResult(file, overlapped, bytesRead, wait, request, guard);
}

bool SimTransport::AbortWinUsbPipe(WINUSB_INTERFACE_HANDLE usb, UCHAR pipeId)
{
    std::lock_guard<std::mutex> guard(lock_);
    SimRequest request;
    request.kind = SimRequest::AbortPipe;
    request.winUsb = true;
    request.pipeId = pipeId;
    HANDLE file = FileOfUsb(usb);
    if (OpenFile* open = FindFile(file))
        request.path = open->path;
    request.ok = file != nullptr && pipeId == kPipeId;
    Record(request);
    if (!request.ok)
        return Fail(ERROR_INVALID_PARAMETER);
    FinishReads(file, ERROR_OPERATION_ABORTED);
    return true;
}

void SimTransport::WaitForRead(OVERLAPPED* overlapped, DWORD milliseconds)
{
    if (WaitForSingleObject(overlapped->hEvent, milliseconds) != WAIT_TIMEOUT)
        return;
    std::lock_guard<std::mutex> guard(lock_);
    auto it = reads_.find(overlapped);
    if (it == reads_.end() || !it->second.pending)
        return;
    OpenFile* open = FindFile(it->second.file);
    if (!open || !open->tablet || open->tablet->afterTimeout_.empty())
        return;
    std::vector<uint8_t> report = open->tablet->afterTimeout_.front();
    open->tablet->afterTimeout_.pop_front();
    Complete(overlapped, it->second, &report, 0);
}

// ---- installation and reports --------------------------------------------------------------

ScopedSimTransport::ScopedSimTransport(SimTransport& bus)
    : previous_(SetDeviceTransport(&bus))
{
}

ScopedSimTransport::~ScopedSimTransport()
{
    SetDeviceTransport(previous_);
}

std::vector<uint8_t> SimPenReport(uint8_t kind, uint32_t x, uint32_t y, uint16_t pressure, int8_t tiltX, int8_t tiltY)
{
    return {8,
            kind,
            static_cast<uint8_t>(x),
            static_cast<uint8_t>(x >> 8),
            static_cast<uint8_t>(y),
            static_cast<uint8_t>(y >> 8),
            static_cast<uint8_t>(pressure),
            static_cast<uint8_t>(pressure >> 8),
            static_cast<uint8_t>(x >> 16),
            static_cast<uint8_t>(y >> 16),
            static_cast<uint8_t>(tiltX),
            static_cast<uint8_t>(tiltY)};
}

std::vector<uint8_t> SimKeyReport(uint8_t kind, uint32_t mask)
{
    return {8, kind, 0, 0,
            static_cast<uint8_t>(mask), static_cast<uint8_t>(mask >> 8), static_cast<uint8_t>(mask >> 16),
            static_cast<uint8_t>(mask >> 24), 0, 0, 0, 0};
}

std::vector<uint8_t> SimWheelReport(uint8_t kind, uint8_t value)
{
    return {8, kind, 0, 0, 0, value, 0, 0, 0, 0, 0, 0};
}

std::vector<uint8_t> SimLeaveReport()
{
    return {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

} // namespace sim
