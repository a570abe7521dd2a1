#pragma once
// A ZIP archive read from memory (the installer's payload and the skin archives are
// resources). Entries are visited in archive order.
#include <cstdint>
#include <string>
#include <vector>

namespace SetupUtil {

struct ZipEntryInfo {
    std::string name;  // as stored, "/" separators (UTF-8)
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    bool isFolder = false;  // name ends in "/" (or the directory attribute is set)
};

class MemoryZip {
public:
    MemoryZip() = default;
    ~MemoryZip();
    MemoryZip(const MemoryZip&) = delete;
    MemoryZip& operator=(const MemoryZip&) = delete;

    // The bytes must stay alive while the archive is open.
    bool Open(const void* data, size_t size);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    uint64_t EntryCount() const;
    // Moves to the first or next entry; false at the end or on a damaged directory.
    bool First();
    bool Next();
    bool CurrentInfo(ZipEntryInfo& info) const;
    // Unpacks the current entry completely; false on a short read, an inflate or CRC error,
    // or an entry larger than maxBytes.
    bool ReadCurrent(std::vector<uint8_t>& out, uint64_t maxBytes = 512u * 1024 * 1024);

    // Sums of the compressed and uncompressed sizes of all entries.
    bool Totals(uint64_t& compressed, uint64_t& uncompressed);

    // Where the archive's reads stand in the bytes (the reading callbacks' state).
    struct Source {
        const uint8_t* data = nullptr;
        uint64_t size = 0;
        uint64_t pos = 0;
    };

private:
    Source source_;
    void* handle_ = nullptr;  // unzFile
};

// An entry name that stays inside the folder it is unpacked into: relative, no ".."
// component, no drive, no ":" (alternate data streams) and no empty name.
bool IsSafeEntryName(const std::string& name);

}  // namespace SetupUtil
