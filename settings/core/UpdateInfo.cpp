#include "settings/core/UpdateInfo.h"

#include "settings/core/PackageRules.h"
#include "settings/core/XmlDocument.h"

#include <cstdio>
#include <cwchar>

namespace {

std::wstring WithoutBlanks(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text) {
        if (c != L' ')
            out += c;
    }
    return out;
}

// Calls read() for every child of the named element of the root.
template <typename Read>
bool ForEachChildOf(XmlDocument& doc, const wchar_t* element, const wchar_t* child, Read read)
{
    doc.ResetPositions();
    if (!doc.FindNextChild(element) || !doc.EnterChild())
        return false;
    while (doc.FindNextChild(child))
        read();
    return true;
}

}  // namespace

bool ParseUpdateInfo(const std::wstring& text, UpdateInfoRecord& record)
{
    XmlDocument doc;
    doc.SetDocumentText(text);
    if (!doc.Parse())
        return false;

    doc.ResetPositions();
    if (!doc.FindNextChild(L"Header"))
        return false;
    record.version = doc.GetChildAttribute(L"Version");
    record.lowestVersion = doc.GetChildAttribute(L"LowestVersion");
    record.updateType = WithoutBlanks(doc.GetChildAttribute(L"UpdateType"));

    doc.ResetPositions();
    if (!doc.FindNextChild(L"SetupPackURL"))
        return false;
    record.url = doc.GetChildAttribute(L"URL");
    record.size = ParsePackageSize(doc.GetChildAttribute(L"Size"));

    record.describeLines.clear();
    if (!ForEachChildOf(doc, L"UpdateDescribeList", L"Describe",
                        [&] { record.describeLines.push_back(doc.GetChildAttribute(L"Value")); }))
        return false;

    record.endOperations.clear();
    ForEachChildOf(doc, L"EndHandle", L"Operate", [&] {
        record.endOperations.push_back({doc.GetChildAttribute(L"Cmd"), doc.GetChildAttribute(L"Param1"),
                                        doc.GetChildAttribute(L"Param2"), doc.GetChildAttribute(L"Param3")});
    });
    return true;
}

DottedVersion ParseDottedVersion(const std::wstring& text)
{
    DottedVersion v;
    swscanf(text.c_str(), L"%d.%d.%d.%d", &v.part[0], &v.part[1], &v.part[2], &v.part[3]);
    return v;
}

int CompareDottedVersions(const DottedVersion& a, const DottedVersion& b)
{
    for (int i = 0; i < 4; ++i) {
        if (a.part[i] != b.part[i])
            return a.part[i] < b.part[i] ? -1 : 1;
    }
    return 0;
}

UpdateType CompareUpdateVersions(const std::wstring& current, const std::wstring& version,
                                 const std::wstring& lowestVersion)
{
    if (current.empty())
        return UpdateType::None;
    const DottedVersion running = ParseDottedVersion(current);
    if (CompareDottedVersions(ParseDottedVersion(version), running) <= 0)
        return UpdateType::None;
    return CompareDottedVersions(ParseDottedVersion(lowestVersion), running) > 0 ? UpdateType::BelowLowest
                                                                                 : UpdateType::Newer;
}
