#include "setup/common/MemoryZip.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>

namespace SetupUtil {
namespace {

using MemSource = MemoryZip::Source;

voidpf ZCALLBACK MemOpen(voidpf opaque, const void*, int)
{
    auto* source = static_cast<MemSource*>(opaque);
    source->pos = 0;
    return source;
}

uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* source = static_cast<MemSource*>(stream);
    uint64_t left = source->pos < source->size ? source->size - source->pos : 0;
    uLong n = static_cast<uLong>(left < size ? left : size);
    if (n)
        memcpy(buf, source->data + source->pos, n);
    source->pos += n;
    return n;
}

uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf stream)
{
    return static_cast<MemSource*>(stream)->pos;
}

long ZCALLBACK MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* source = static_cast<MemSource*>(stream);
    uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = source->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = source->size; break;
    default: return -1;
    }
    // The offset comes from the archive: nothing outside it, and no wrap-around.
    if (offset > source->size || base > source->size - offset)
        return -1;
    source->pos = base + offset;
    return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK MemError(voidpf, voidpf)
{
    return 0;
}

}  // namespace

MemoryZip::~MemoryZip()
{
    Close();
}

bool MemoryZip::Open(const void* data, size_t size)
{
    Close();
    if (!data || size == 0)
        return false;
    source_.data = static_cast<const uint8_t*>(data);
    source_.size = size;
    source_.pos = 0;
    zlib_filefunc64_def io = {};
    io.zopen64_file = MemOpen;
    io.zread_file = MemRead;
    io.zwrite_file = MemWrite;
    io.ztell64_file = MemTell;
    io.zseek64_file = MemSeek;
    io.zclose_file = MemClose;
    io.zerror_file = MemError;
    io.opaque = &source_;
    handle_ = unzOpen2_64("payload", &io);
    return handle_ != nullptr;
}

void MemoryZip::Close()
{
    if (handle_)
        unzClose(static_cast<unzFile>(handle_));
    handle_ = nullptr;
}

uint64_t MemoryZip::EntryCount() const
{
    unz_global_info64 info = {};
    if (!handle_ || unzGetGlobalInfo64(static_cast<unzFile>(handle_), &info) != UNZ_OK)
        return 0;
    return info.number_entry;
}

bool MemoryZip::First()
{
    return handle_ && unzGoToFirstFile(static_cast<unzFile>(handle_)) == UNZ_OK;
}

bool MemoryZip::Next()
{
    return handle_ && unzGoToNextFile(static_cast<unzFile>(handle_)) == UNZ_OK;
}

bool MemoryZip::CurrentInfo(ZipEntryInfo& info) const
{
    if (!handle_)
        return false;
    unz_file_info64 raw = {};
    char name[1024] = {};
    if (unzGetCurrentFileInfo64(static_cast<unzFile>(handle_), &raw, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return false;
    if (raw.size_filename >= sizeof(name))
        return false;
    info.name.assign(name, raw.size_filename);
    info.compressedSize = raw.compressed_size;
    info.uncompressedSize = raw.uncompressed_size;
    info.isFolder = (!info.name.empty() && info.name.back() == '/') || (raw.external_fa & 0x10) != 0;
    return true;
}

bool MemoryZip::ReadCurrent(std::vector<uint8_t>& out, uint64_t maxBytes)
{
    ZipEntryInfo info;
    if (!CurrentInfo(info) || info.uncompressedSize > maxBytes)
        return false;
    unzFile zip = static_cast<unzFile>(handle_);
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    bool ok = true;
    try {
        out.assign(static_cast<size_t>(info.uncompressedSize), 0);
    } catch (...) {
        ok = false;
    }
    size_t done = 0;
    while (ok && done < out.size()) {
        unsigned chunk = static_cast<unsigned>(std::min<size_t>(out.size() - done, 1u << 20));
        int n = unzReadCurrentFile(zip, out.data() + done, chunk);
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    if (ok) {
        // Nothing may follow the declared size.
        uint8_t extra = 0;
        if (unzReadCurrentFile(zip, &extra, 1) != 0)
            ok = false;
    }
    int closed = unzCloseCurrentFile(zip);
    return ok && closed == UNZ_OK;
}

bool MemoryZip::Totals(uint64_t& compressed, uint64_t& uncompressed)
{
    compressed = uncompressed = 0;
    if (!First())
        return handle_ != nullptr && EntryCount() == 0;
    do {
        ZipEntryInfo info;
        if (!CurrentInfo(info))
            return false;
        compressed += info.compressedSize;
        uncompressed += info.uncompressedSize;
    } while (Next());
    return true;
}

bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        if (part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace SetupUtil
