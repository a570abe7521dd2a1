#pragma once
// A ZIP archive held in memory, read through minizip with memory I/O callbacks.
// Member names are UTF-8 (CP437 when they are not valid UTF-8, whatever the ANSI code
// page); lookups ignore case and treat '/' and '\' alike. A damaged archive opens as
// empty or fails member by member; nothing in it is trusted (sizes, counts, offsets).
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace uikit {

class ZipArchive {
public:
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Copies the bytes and indexes the members. False (and empty) when it is no archive.
    bool Open(const void* data, size_t length);
    void Close();
    bool IsOpen() const { return m_zip != nullptr; }
    size_t GetEntryCount() const { return m_index.size(); }
    // The member names as stored (decoded), in archive order.
    std::vector<std::wstring> GetNames() const;

    // Reads a member whole; false when it is missing, larger than maxSize, or damaged
    // (a bad CRC included).
    bool Read(const std::wstring& name, std::vector<BYTE>& out, size_t maxSize) const;
    bool Contains(const std::wstring& name) const;

    // The lookup key of a name: '/' becomes '\', upper case, no leading ".\" or "\".
    static std::wstring NormalizeName(const std::wstring& name);
    // Decodes a stored member name (UTF-8, else CP437).
    static std::wstring DecodeName(const std::string& raw);

private:
    struct Entry {
        unsigned long long posInCentralDir = 0;
        unsigned long long numOfFile = 0;
        std::wstring storedName;
    };
    struct Memory {
        std::vector<BYTE> bytes;
    };

    Memory* m_memory = nullptr;
    void* m_zip = nullptr;  // unzFile
    std::map<std::wstring, Entry> m_index;
    std::vector<std::wstring> m_order;
};

}  // namespace uikit
