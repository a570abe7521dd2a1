#pragma once
// The update description: an XML document that names the newest published version,
// the lowest version that may still run, the installation package and the lines that
// describe the update. Reading it, and deciding from the versions what kind of update
// is due.
#include <cstdint>
#include <string>
#include <vector>

struct UpdateEndOperation {
    std::wstring cmd, param1, param2, param3;
};

struct UpdateInfoRecord {
    std::wstring version;        // "Header" "Version"
    std::wstring lowestVersion;  // "Header" "LowestVersion"
    std::wstring updateType;     // "Header" "UpdateType", blanks removed
    std::vector<std::wstring> describeLines;
    int64_t size = 0;  // "SetupPackURL" "Size" (0 when it is no plain decimal number)
    std::wstring url;  // "SetupPackURL" "URL": the installation package
    std::vector<UpdateEndOperation> endOperations;
};

// The numbers are those the check reports and the log shows.
enum class UpdateType {
    None = 0,         // the running version is current
    Newer = 1,        // a newer version is published
    BelowLowest = 2,  // newer, and the running version is below the lowest allowed
};

// Parses the description text into the record. False unless the text is well-formed
// XML with one root element holding "Header", "SetupPackURL" and "UpdateDescribeList"
// (each searched among all the root's children); "EndHandle" may be missing.
bool ParseUpdateInfo(const std::wstring& text, UpdateInfoRecord& record);

// Four dotted numbers as "%d.%d.%d.%d" reads them: parts that do not parse are 0.
struct DottedVersion {
    int part[4] = {0, 0, 0, 0};
};
DottedVersion ParseDottedVersion(const std::wstring& text);
// Negative, zero or positive as a is below, equal to or above b, part by part.
int CompareDottedVersions(const DottedVersion& a, const DottedVersion& b);

// None for an empty current version or a version not above the current one;
// otherwise BelowLowest when the lowest version is above the current one, else Newer.
UpdateType CompareUpdateVersions(const std::wstring& current, const std::wstring& version,
                                 const std::wstring& lowestVersion);
