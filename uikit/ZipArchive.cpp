#include "uikit/ZipArchive.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>

namespace uikit {
namespace {

// Members beyond this count are not indexed (a damaged directory cannot make us loop).
constexpr size_t kMaxEntries = 100000;

// The stream that minizip reads: a cursor over the archive bytes.
struct MemoryStream {
    const BYTE* data = nullptr;
    ZPOS64_T size = 0;
    ZPOS64_T pos = 0;
};

voidpf ZCALLBACK MemOpen(voidpf opaque, const void* /*filename*/, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    auto* bytes = static_cast<std::vector<BYTE>*>(opaque);
    auto* stream = new MemoryStream;
    stream->data = bytes->data();
    stream->size = bytes->size();
    return stream;
}

uLong ZCALLBACK MemRead(voidpf, voidpf s, void* buf, uLong size)
{
    auto* stream = static_cast<MemoryStream*>(s);
    if (stream->pos >= stream->size)
        return 0;
    const ZPOS64_T left = stream->size - stream->pos;
    const uLong n = static_cast<uLong>(std::min<ZPOS64_T>(left, size));
    std::memcpy(buf, stream->data + stream->pos, n);
    stream->pos += n;
    return n;
}

uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf s)
{
    return static_cast<MemoryStream*>(s)->pos;
}

long ZCALLBACK MemSeek(voidpf, voidpf s, ZPOS64_T offset, int origin)
{
    auto* stream = static_cast<MemoryStream*>(s);
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = stream->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = stream->size; break;
    default: return -1;
    }
    // Offsets come from the archive: refuse anything outside it (and overflow).
    if (offset > stream->size || base > stream->size - offset)
        return -1;
    stream->pos = base + offset;
    return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf s)
{
    delete static_cast<MemoryStream*>(s);
    return 0;
}

int ZCALLBACK MemError(voidpf, voidpf)
{
    return 0;
}

}  // namespace

ZipArchive::~ZipArchive()
{
    Close();
}

void ZipArchive::Close()
{
    if (m_zip)
        unzClose(static_cast<unzFile>(m_zip));
    m_zip = nullptr;
    delete m_memory;
    m_memory = nullptr;
    m_index.clear();
    m_order.clear();
}

std::wstring ZipArchive::DecodeName(const std::string& raw)
{
    if (raw.empty())
        return std::wstring();
    const int len = static_cast<int>(std::min<size_t>(raw.size(), 0x7FFFFFF));
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, raw.data(), len, nullptr, 0);
    UINT codePage = CP_UTF8;
    DWORD flags = MB_ERR_INVALID_CHARS;
    if (n <= 0) {
        // Not UTF-8: the archive format's own code page, never the ANSI one.
        codePage = 437;
        flags = 0;
        n = MultiByteToWideChar(codePage, flags, raw.data(), len, nullptr, 0);
    }
    if (n <= 0) {
        std::wstring bytes;
        for (char c : raw)
            bytes.push_back(static_cast<unsigned char>(c));
        return bytes;
    }
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, flags, raw.data(), len, &out[0], n);
    return out;
}

std::wstring ZipArchive::NormalizeName(const std::wstring& name)
{
    std::wstring key = name;
    std::replace(key.begin(), key.end(), L'/', L'\\');
    size_t start = 0;
    while (true) {
        if (key.compare(start, 2, L".\\") == 0)
            start += 2;
        else if (start < key.size() && key[start] == L'\\')
            start += 1;
        else
            break;
    }
    key.erase(0, start);
    if (!key.empty())
        CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

bool ZipArchive::Open(const void* data, size_t length)
{
    Close();
    if (!data || length == 0)
        return false;
    m_memory = new Memory;
    m_memory->bytes.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + length);

    zlib_filefunc64_def io{};
    io.zopen64_file = MemOpen;
    io.zread_file = MemRead;
    io.zwrite_file = MemWrite;
    io.ztell64_file = MemTell;
    io.zseek64_file = MemSeek;
    io.zclose_file = MemClose;
    io.zerror_file = MemError;
    io.opaque = &m_memory->bytes;
    unzFile zip = unzOpen2_64("memory", &io);
    if (!zip) {
        Close();
        return false;
    }
    m_zip = zip;

    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK && m_index.size() < kMaxEntries) {
        unz_file_info64 info{};
        char nameBuf[1024];
        if (unzGetCurrentFileInfo64(zip, &info, nameBuf, sizeof(nameBuf) - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        const size_t nameLen = std::min<size_t>(info.size_filename, sizeof(nameBuf) - 1);
        nameBuf[nameLen] = 0;
        unz64_file_pos pos{};
        if (unzGetFilePos64(zip, &pos) != UNZ_OK)
            break;
        Entry entry;
        entry.posInCentralDir = pos.pos_in_zip_directory;
        entry.numOfFile = pos.num_of_file;
        entry.storedName = DecodeName(std::string(nameBuf, nameLen));
        std::wstring key = NormalizeName(entry.storedName);
        const bool isFolder = !key.empty() && key.back() == L'\\';
        if (!key.empty() && !isFolder && m_index.find(key) == m_index.end()) {
            m_order.push_back(entry.storedName);
            m_index.emplace(std::move(key), std::move(entry));
        }
        rc = unzGoToNextFile(zip);
    }
    return true;
}

std::vector<std::wstring> ZipArchive::GetNames() const
{
    return m_order;
}

bool ZipArchive::Contains(const std::wstring& name) const
{
    return m_zip && m_index.count(NormalizeName(name)) != 0;
}

bool ZipArchive::Read(const std::wstring& name, std::vector<BYTE>& out, size_t maxSize) const
{
    out.clear();
    if (!m_zip)
        return false;
    auto it = m_index.find(NormalizeName(name));
    if (it == m_index.end())
        return false;
    unzFile zip = static_cast<unzFile>(m_zip);
    unz64_file_pos pos{};
    pos.pos_in_zip_directory = it->second.posInCentralDir;
    pos.num_of_file = it->second.numOfFile;
    if (unzGoToFilePos64(zip, &pos) != UNZ_OK)
        return false;
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;

    // The stored sizes are not trusted: read in chunks up to the limit.
    bool ok = true;
    BYTE chunk[16384];
    while (true) {
        const int n = unzReadCurrentFile(zip, chunk, sizeof(chunk));
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (out.size() + static_cast<size_t>(n) > maxSize) {
            ok = false;
            break;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    if (unzCloseCurrentFile(zip) != UNZ_OK)
        ok = false;  // a bad CRC shows here
    if (!ok)
        out.clear();
    return ok;
}

}  // namespace uikit
