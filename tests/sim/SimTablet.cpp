/*
 * Simulates tablets on a HID and a WinUSB bus, so that code written against IDeviceBus and
 * IReportChannel runs without hardware. A test adds tablets to a SimTransport and queues reports
 * on them; the code under test lists, opens and reads through the two buses. One mutex in the
 * transport guards the tablets, the request log and the handle count, and one condition variable
 * wakes waiting readers. Channels hold references to the transport and their tablet, so both must
 * outlive them. Requests are logged in order with their thread, which lets a test check what was
 * asked.
 */
#include "sim/SimTablet.h"

#include "driver/devices/DeviceDiscovery.h"
#include "driver/devices/VendorProtocol.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cwchar>

namespace sim {

namespace {

// Low byte first: the value 0x012345 with size 3 becomes 45 23 01. Bits above the given size are
// dropped.
void PutLe(std::vector<uint8_t>& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Two bytes for each character, low byte first, with no length and no terminator.
void PutText(std::vector<uint8_t>& bytes, const std::wstring& text)
{
    for (wchar_t c : text)
        PutLe(bytes, static_cast<uint16_t>(c), 2);
}

// Gives exactly width characters, cut or padded with spaces: "AB" with width 5 becomes "AB" and
// three spaces. The parts that follow thus keep their positions.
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

}  // namespace

// ---- a channel to one simulated tablet -------------------------------------------------------

class SimChannel final : public IReportChannel {
public:
    // Takes the tablet's generation at opening, by which Alive later tells this connection from
    // one after a replug. It does not lock, because SimTransport::Open creates the channel with
    // the bus lock held.
    SimChannel(SimTransport& bus, SimTablet& tablet, const std::wstring& path, bool winUsb)
        : bus_(bus), tablet_(tablet), path_(path), winUsb_(winUsb), generation_(tablet.generation_)
    {
    }

    // Takes the bus lock, so a channel must not be destroyed by a thread that already holds it.
    // The decrement matches the increment in SimTransport::Open.
    ~SimChannel() override
    {
        std::lock_guard<std::mutex> guard(bus_.lock_);
        Note(SimRequest::Kind::Close, true);
        --bus_.openHandles_;
    }

    ReadOutcome ReadReport(ReportBuffer& report, size_t& bytes, DWORD timeoutMs) override
    {
        bytes = 0;
        // Fixed once for the whole call, so markers passed on the way do not lengthen the timeout.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::unique_lock<std::mutex> guard(bus_.lock_);
        for (;;) {
            // True only during the wait. The wait releases the lock, which is how CancelRead can
            // run and find the flag set.
            reading_ = true;
            bus_.reportsChanged_.wait_until(guard, deadline,
                                            [this] { return cancelled_ || !Alive() || !tablet_.reports_.empty(); });
            reading_ = false;
            // Checked before the queue, so a cancelled read fails even if a report has arrived
            // meanwhile. Clearing the flag lets the next read work again, while a lost connection
            // makes each later read fail at once.
            if (cancelled_ || !Alive()) {
                cancelled_ = false;
                return ReadOutcome::Failed;
            }
            if (tablet_.reports_.empty())
                return ReadOutcome::TimedOut;
            SimTablet::Queued next = std::move(tablet_.reports_.front());
            tablet_.reports_.pop_front();
            // A marker runs on the reading thread, when the reader asks for more after the reports
            // queued ahead of it. The lock is released because the function may call back into the
            // tablet or the transport, and the mutex is not recursive. reading_ is false
            // meanwhile, so a CancelRead from the marker has no effect.
            if (next.marker) {
                guard.unlock();
                next.marker();
                guard.lock();
                continue;
            }
            // A longer report is cut to the buffer. After a shorter one the rest of the buffer is
            // left as it was, so the caller must go by bytes.
            bytes = std::min(next.report.size(), kReportBytes);
            std::copy(next.report.begin(), next.report.begin() + static_cast<std::ptrdiff_t>(bytes), report.begin());
            return ReadOutcome::Report;
        }
    }

    bool RequestString(uint8_t index, StringAnswer& answer) override
    {
        answer = StringAnswer();
        std::lock_guard<std::mutex> guard(bus_.lock_);
        // Logged as failed first; the success path at the end corrects this entry.
        Note(SimRequest::Kind::String, false, index);
        std::vector<uint8_t> payload;
        // The connection is tested before Answer, because some indexes change the tablet's state
        // and a dead channel must not do that.
        if (!Alive() || !bus_.Answer(tablet_, index, payload))
            return false;
        if (!winUsb_) {
            // HID: the payload only, in a buffer of the longest answer.
            std::copy_n(payload.begin(), std::min(payload.size(), answer.bytes.size()), answer.bytes.begin());
            // The size is that of the whole buffer, not of the payload, so on HID the caller
            // cannot learn the text's length from it.
            answer.size = answer.bytes.size();
        } else {
            // WinUSB: the whole descriptor, as much of it as the request's buffer holds.
            const SimTabletConfig& config = tablet_.config_;
            // The length has to fit one byte and includes the two header bytes, so at most 253
            // payload bytes go in. A six-character text has 12 bytes and gives a length of 14.
            const size_t length = std::min<size_t>(255, payload.size() + 2);
            int bLength = static_cast<int>(length);
            // A negative setting means no override. Otherwise only the announced length changes,
            // and the bytes that follow stay the same, so the two can disagree.
            if (index == VendorString::kManufacturer && config.manufacturerBLength >= 0)
                bLength = config.manufacturerBLength;
            std::vector<uint8_t> descriptor;
            descriptor.push_back(static_cast<uint8_t>(bLength));
            // In USB, descriptor type 3 is a string descriptor.
            descriptor.push_back(3);
            descriptor.insert(descriptor.end(), payload.begin(),
                              payload.begin() + static_cast<std::ptrdiff_t>(length - 2));
            // The transfer is limited by the request's buffer and, for the manufacturer string, by
            // the configured count, which can shorten it but not lengthen it.
            size_t sent = std::min<size_t>(descriptor.size(), VendorStringBufferBytes(index));
            if (index == VendorString::kManufacturer && config.manufacturerSentBytes >= 0)
                sent = std::min<size_t>(sent, static_cast<size_t>(config.manufacturerSentBytes));
            AnswerFromDescriptor(descriptor.data(), sent, answer);
        }
        // The last entry is still this request's own, since the lock has been held since it was
        // logged.
        bus_.requests_.back().ok = true;
        return true;
    }

    void CancelRead() override
    {
        std::lock_guard<std::mutex> guard(bus_.lock_);
        // The logged result tells whether there was a waiting read to cancel.
        Note(SimRequest::Kind::Cancel, reading_);
        // Only a read in progress ends; a later read is not affected.
        if (reading_) {
            cancelled_ = true;
            // All channels wait on the one condition variable, so all readers are woken and each
            // tests its own flags.
            bus_.reportsChanged_.notify_all();
        }
    }

private:
    // Needs the bus lock. After an unplug and a new plug the tablet is plugged again, but its
    // generation is one higher, so a channel from before stays dead.
    bool Alive() const { return tablet_.plugged_ && tablet_.generation_ == generation_; }
    // Records a request on this channel's path (the bus lock is held).
    void Note(SimRequest::Kind kind, bool ok, int index = -1)
    {
        SimRequest request;
        request.kind = kind;
        request.path = path_;
        request.winUsb = winUsb_;
        request.index = index;
        request.ok = ok;
        bus_.Record(request);
    }

    SimTransport& bus_;
    SimTablet& tablet_;
    std::wstring path_;
    bool winUsb_;
    int generation_;
    bool reading_ = false;
    bool cancelled_ = false;
};

// ---- the two buses ----------------------------------------------------------------------------

class SimDeviceBus final : public IDeviceBus {
public:
    SimDeviceBus(SimTransport& bus, bool winUsb) : bus_(bus), winUsb_(winUsb) {}
    BusKind Kind() const override { return winUsb_ ? BusKind::WinUsb : BusKind::Hid; }
    bool ListInterfaces(std::vector<std::wstring>& paths) override { return bus_.ListInterfaces(winUsb_, paths); }
    bool ReadIds(const std::wstring& path, DeviceIds& ids, DeviceFailure& failure) override
    {
        return bus_.ReadIds(winUsb_, path, ids, failure);
    }
    std::unique_ptr<IReportChannel> Open(const std::wstring& path, ChannelUse use, DeviceFailure& failure) override
    {
        return bus_.Open(winUsb_, path, use, failure);
    }

private:
    SimTransport& bus_;
    bool winUsb_;
};

// ---- SimTablet ---------------------------------------------------------------------------

SimTablet::SimTablet(SimTransport& bus, const SimTabletConfig& config, int number)
    : bus_(bus), config_(config), number_(number)
{
    // Without a configured instance the tablet's number makes one, so that equal tablets still get
    // different paths: number 1 gives 2f4c0001, number 26 gives 2f4c001a.
    if (config_.instance.empty()) {
        wchar_t instance[32];
        swprintf(instance, 32, L"2f4c%04x", number);
        config_.instance = instance;
    }
}

// Built from the configuration at each call. Lookups compare the whole text, so after Configure
// has changed the ids or the instance, a path listed earlier no longer finds the tablet.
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
    // A tablet on both buses has two different paths, and this returns the HID one.
    return HasHid(config_.bus) ? HidPath() : WinUsbPath();
}

void SimTablet::QueueReport(const std::vector<uint8_t>& report)
{
    std::lock_guard<std::mutex> guard(bus_.lock_);
    // Reports for an unplugged tablet are dropped, so none wait for it when it is plugged in
    // again.
    if (!plugged_)
        return;
    reports_.push_back(Queued{report, nullptr});
    bus_.reportsChanged_.notify_all();
}

void SimTablet::QueueMarker(std::function<void()> reached)
{
    std::lock_guard<std::mutex> guard(bus_.lock_);
    if (!plugged_)
        return;
    // The function is what tells a marker from a report, so reached must not be empty: an empty
    // one would be read as a report of no bytes.
    reports_.push_back(Queued{std::vector<uint8_t>(), std::move(reached)});
    bus_.reportsChanged_.notify_all();
}

size_t SimTablet::QueuedReports() const
{
    std::lock_guard<std::mutex> guard(bus_.lock_);
    // Markers that have not been reached yet are counted too.
    return reports_.size();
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
    // Ends the channels that are open now, for good: Plug does not bring the old number back, so
    // the tablet has to be opened again.
    ++generation_;
    // Markers still queued are discarded without being called, so a test must not wait for one
    // after an unplug.
    reports_.clear();
    bus_.reportsChanged_.notify_all();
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
    // Saved before the assignment overwrites it. A new configuration without an instance keeps the
    // old one, so the tablet's instance in its paths does not change.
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

SimTransport::SimTransport()
    : hid_(new SimDeviceBus(*this, false)), winUsb_(new SimDeviceBus(*this, true)), buses_{*hid_, *winUsb_}
{
}

SimTransport::~SimTransport() = default;

IDeviceBus& SimTransport::Hid()
{
    return *hid_;
}

IDeviceBus& SimTransport::WinUsb()
{
    return *winUsb_;
}

SimTablet& SimTransport::AddTablet(const SimTabletConfig& config)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Numbers start at 1, as the size is read before the tablet is added. The list holds pointers,
    // so references returned earlier stay valid when it grows.
    tablets_.emplace_back(new SimTablet(*this, config, static_cast<int>(tablets_.size()) + 1));
    return *tablets_.back();
}

// Such a device appears in the HID list and answers ReadIds, but Open does not know it and fails
// with file not found.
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
    // A copy, so the caller can go through it while other threads add requests.
    return requests_;
}

void SimTransport::ClearRequests()
{
    std::lock_guard<std::mutex> guard(lock_);
    requests_.clear();
}

// An empty path selects the requests of all tablets. Failed requests are included, in the order
// they were made.
std::vector<int> SimTransport::StringRequests(const std::wstring& path) const
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<int> indexes;
    for (const SimRequest& request : requests_) {
        if (request.kind != SimRequest::Kind::String)
            continue;
        if (!path.empty() && request.path != path)
            continue;
        indexes.push_back(request.index);
    }
    return indexes;
}

int SimTransport::OpenHandles() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return openHandles_;
}

void SimTransport::Record(SimRequest request)
{
    // The caller must hold the lock. The thread is taken here, on the thread that makes the
    // request.
    request.threadId = GetCurrentThreadId();
    requests_.push_back(request);
}

// The caller must hold the lock. An unplugged tablet is not found, and a path counts only on the
// bus it belongs to.
SimTablet* SimTransport::FindTablet(const std::wstring& path, bool winUsb)
{
    if (path.empty())
        return nullptr;
    for (const auto& tablet : tablets_) {
        if (!tablet->plugged_)
            continue;
        if (!winUsb && HasHid(tablet->config_.bus) && path == tablet->HidPath())
            return tablet.get();
        if (winUsb && HasWinUsb(tablet->config_.bus) && path == tablet->WinUsbPath())
            return tablet.get();
    }
    return nullptr;
}

bool SimTransport::ListInterfaces(bool winUsb, std::vector<std::wstring>& paths)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Cleared before the failure test, so a failed listing leaves no old paths behind.
    paths.clear();
    SimRequest request;
    request.kind = SimRequest::Kind::List;
    request.winUsb = winUsb;
    if (winUsb ? failWinUsbListing_ : failHidListing_) {
        Record(request);
        return false;
    }
    if (!winUsb) {
        // Foreign devices come before the tablets, so code that stops at the first path meets a
        // stranger first.
        for (const Foreign& device : foreign_)
            paths.push_back(device.path);
    }
    for (const auto& tablet : tablets_) {
        if (!tablet->plugged_)
            continue;
        if (!winUsb && HasHid(tablet->config_.bus))
            paths.push_back(tablet->HidPath());
        if (winUsb && HasWinUsb(tablet->config_.bus))
            paths.push_back(tablet->WinUsbPath());
    }
    request.ok = true;
    Record(request);
    return true;
}

// Logs the steps of one short visit: open, ids, close. The handle is not counted in openHandles_,
// as it does not outlive the call.
bool SimTransport::ReadIds(bool winUsb, const std::wstring& path, DeviceIds& ids, DeviceFailure& failure)
{
    std::lock_guard<std::mutex> guard(lock_);
    SimRequest open;
    open.kind = SimRequest::Kind::Open;
    open.path = path;
    open.winUsb = winUsb;
    // HID attributes need no access; the WinUSB descriptor is read over a data handle.
    open.access = winUsb ? GENERIC_READ | GENERIC_WRITE : 0;
    SimTablet* tablet = FindTablet(path, winUsb);
    const Foreign* foreign = nullptr;
    for (const Foreign& device : foreign_) {
        if (!winUsb && !path.empty() && device.path == path)
            foreign = &device;
    }
    // A tablet that is there but set to refuse gives access denied; a path that nothing answers to
    // gives file not found. No close is logged, since nothing was opened.
    if ((!tablet && !foreign) || (tablet && tablet->config_.failOpen)) {
        Record(open);
        failure = DeviceFailure{DeviceStep::Open, tablet ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND};
        return false;
    }
    open.ok = true;
    Record(open);
    SimRequest query;
    query.kind = SimRequest::Kind::Ids;
    query.path = path;
    query.winUsb = winUsb;
    bool ok = true;
    if (foreign) {
        query.ok = true;
        Record(query);
        ids = DeviceIds{foreign->vendorId, foreign->productId};
    } else if (winUsb && tablet->config_.failWinUsbInitialize) {
        // No ids request is logged, because without initialisation none could be sent; the close
        // below still is.
        failure = DeviceFailure{DeviceStep::WinUsbInitialize, ERROR_GEN_FAILURE};
        ok = false;
    } else if ((winUsb && tablet->config_.failDescriptor) || (!winUsb && tablet->config_.failAttributes)) {
        Record(query);
        failure = DeviceFailure{DeviceStep::Ids, ERROR_GEN_FAILURE};
        ok = false;
    } else {
        query.ok = true;
        Record(query);
        ids = DeviceIds{tablet->config_.vendorId, tablet->config_.productId};
    }
    SimRequest close;
    close.kind = SimRequest::Kind::Close;
    close.path = path;
    close.winUsb = winUsb;
    close.ok = true;
    Record(close);
    return ok;
}

std::unique_ptr<IReportChannel> SimTransport::Open(bool winUsb, const std::wstring& path, ChannelUse use,
                                                   DeviceFailure& failure)
{
    std::lock_guard<std::mutex> guard(lock_);
    SimRequest open;
    open.kind = SimRequest::Kind::Open;
    open.path = path;
    open.winUsb = winUsb;
    open.access = GENERIC_READ | GENERIC_WRITE;
    open.reports = use == ChannelUse::Reports;
    SimTablet* tablet = FindTablet(path, winUsb);
    if (!tablet || tablet->config_.failOpen) {
        Record(open);
        failure = DeviceFailure{DeviceStep::Open, tablet ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND};
        return nullptr;
    }
    open.ok = true;
    Record(open);
    const bool initialised = !(winUsb && tablet->config_.failWinUsbInitialize);
    // The pipe matters only to a WinUSB channel opened for reports, so a channel for another use
    // opens in spite of failQueryPipe.
    const bool hasPipe = !(winUsb && use == ChannelUse::Reports && tablet->config_.failQueryPipe);
    if (!initialised || !hasPipe) {
        // If both failures are configured, the initialisation comes first and is the one reported.
        failure = DeviceFailure{initialised ? DeviceStep::PipeQuery : DeviceStep::WinUsbInitialize, ERROR_GEN_FAILURE};
        // As the WinUSB bus does: an initialised device hears the close request first.
        if (initialised) {
            SimRequest closing;
            closing.kind = SimRequest::Kind::String;
            closing.path = path;
            closing.winUsb = winUsb;
            closing.index = VendorString::kClose;
            closing.ok = true;
            Record(closing);
        }
        SimRequest close;
        close.kind = SimRequest::Kind::Close;
        close.path = path;
        close.winUsb = winUsb;
        close.ok = true;
        Record(close);
        return nullptr;
    }
    // Counted only when a channel really results; the failures above have logged their own close.
    ++openHandles_;
    return std::unique_ptr<IReportChannel>(new SimChannel(*this, *tablet, path, winUsb));
}

// The caller must hold the lock. A false result leaves the payload empty and the tablet unchanged.
bool SimTransport::Answer(SimTablet& tablet, int index, std::vector<uint8_t>& payload)
{
    SimTabletConfig& config = tablet.config_;
    payload.clear();
    // Tested before the switch, so a string set to fail does not flip any state either.
    if (config.failingStrings.count(index))
        return false;
    switch (index) {
    // Ten bytes. The coordinates have two bytes each here, so a maximum above 65535 loses its
    // upper bits.
    case 100:
        PutLe(payload, config.olderMaxX, 2);
        PutLe(payload, config.olderMaxY, 2);
        PutLe(payload, config.olderPenButtons, 1);
        PutLe(payload, 0, 1);
        PutLe(payload, config.olderMaxPressure, 2);
        PutLe(payload, config.olderLpi, 2);
        return true;
    // Sixteen bytes: three for each coordinate, two each for pressure and resolution, and one for
    // each of the six values after them.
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
        // A configured text replaces the whole answer. Otherwise the padded fields give 5 + 1 + 4
        // + 1 + 6 = 17 characters, 34 bytes, whatever the lengths of the codes.
        if (!config.identificationText.empty())
            PutText(payload, config.identificationText);
        else
            PutText(payload, Field(config.customerCode, 5) + L"_" + Field(config.rdCode, 4) + L"_" +
                                 Field(config.firmwareDate, 6));
        return true;
    case 202: PutText(payload, config.manufacturer); return true;
    case 205: PutText(payload, L"1"); return true;
    // These two set a fixed state, 211 on and 212 off, so repeating one changes nothing.
    case 211:
    case 212:
        tablet.dialKeys_ = index == 211 ? 1 : 0;
        PutLe(payload, static_cast<uint32_t>(tablet.dialKeys_), 2);
        return true;
    // Asking is itself the switch: each request flips the state and answers with the new one, so
    // two requests in a row end where they began. 214 works the same way.
    case 213:
        config.multimediaState = config.multimediaState ? 0 : 1;
        PutLe(payload, static_cast<uint32_t>(config.multimediaState), 2);
        return true;
    case 214:
        config.touchMonitorState = config.touchMonitorState ? 0 : 1;
        PutLe(payload, static_cast<uint32_t>(config.touchMonitorState), 2);
        return true;
    default: return false;
    }
}

// The low 16 bits of each coordinate stand together and the top 8 follow after the pressure: x
// 0x012345 gives 45 23 in bytes 2 and 3 and 01 in byte 8. Higher bits are dropped, and a tilt of
// -1 becomes FF.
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

// The mask fills bytes 4 to 7, low byte first: 0x00010002 puts 02 in byte 4 and 01 in byte 6. The
// zeros keep the length of a pen report.
std::vector<uint8_t> SimKeyReport(uint8_t kind, uint32_t mask)
{
    return {8,
            kind,
            0,
            0,
            static_cast<uint8_t>(mask),
            static_cast<uint8_t>(mask >> 8),
            static_cast<uint8_t>(mask >> 16),
            static_cast<uint8_t>(mask >> 24),
            0,
            0,
            0,
            0};
}

// The value goes into byte 5 alone, which in a key report holds bits 8 to 15 of the mask, so the
// kind must tell the two apart.
std::vector<uint8_t> SimWheelReport(uint8_t kind, uint8_t value)
{
    return {8, kind, 0, 0, 0, value, 0, 0, 0, 0, 0, 0};
}

// The same twelve bytes with a kind of 0 and no position, pressure or tilt.
std::vector<uint8_t> SimLeaveReport()
{
    return {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

}  // namespace sim
