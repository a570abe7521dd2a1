#pragma once
// Key layouts ("TabletLayout.dt" in data.rs): per tablet model, where its keys sit on
// the model's picture (picture size, work area, express keys, multi-function keys and
// the soft-key strip cut into 16 keys), plus the "EKeyView" section that places the
// labels of the key-value overlay. Key names used throughout the suite:
// "HKey%d" express keys, "SKey%d" soft keys (0..15), "MKey%d" multi-function keys.
#include <windows.h>

#include <json/json.h>

#include <string>
#include <vector>

const int kSoftKeyCount = 16;
const int kMaxLayoutHardKeys = 50;   // "HKeys" entries key0 .. key49
const int kMaxLayoutMultiKeys = 10;  // "MKeys" entries key0 .. key9

struct LayoutKey {
    std::wstring name;  // "HKey%d", "SKey%d" or "MKey%d"
    RECT rect{0, 0, 0, 0};
};

struct TabletLayout {
    int width = 0;                     // "Size"."width"
    int height = 0;                    // "Size"."height"
    RECT workArea{0, 0, 0, 0};         // "WorkArea"."Pos"
    std::wstring modelKey;             // upper case
    std::wstring deviceImagePath;      // GetDevImagePath(modelKey)
    std::vector<LayoutKey> hardKeys;   // present "HKeys" entries, in key-number order
    std::vector<LayoutKey> softKeys;   // the 16 pieces of "SKeyArea", or empty
    std::vector<LayoutKey> multiKeys;  // present "MKeys" entries, in key-number order
};

// Reads "TabletLayout.dt" of GetDataRsPath() (or of the given archive) into the
// process-wide document; a failure leaves the document (and the layout cache) as it
// was. A successful load empties the layout cache.
bool LoadTabletLayout();
bool LoadTabletLayout(const std::wstring& archivePath);
// Replaces the process-wide document (null empties it) and empties the layout cache.
void SetTabletLayoutDocument(const Json::Value& document);
Json::Value GetTabletLayoutDocument();

// The model's layout, looked up with the model key in upper case; cached per model
// after the first successful read. False when the document has no such model, or the
// key is not a valid model key (letters, digits, '_' and '-').
bool ReadTabletLayout(const std::string& modelKey, TabletLayout& out);
bool ReadTabletLayout(const std::wstring& modelKey, TabletLayout& out);
// The model's layout in a given "TabletLayout.dt" document (no cache involved); the same
// rules as ReadTabletLayout.
bool FindTabletLayout(const Json::Value& document, const std::wstring& modelKey, TabletLayout& out);
// Builds a layout from one model's layout object (no cache involved).
void ParseTabletLayout(const Json::Value& layoutObject, const std::wstring& modelKeyUpper, TabletLayout& out);

// Program folder + "\res\DevImg\" + modelKey + "\" + modelKey + ".png"
// (the empty text for a key that is not a valid model key).
std::wstring GetDevImagePath(const std::wstring& modelKey);
std::wstring GetDevImagePath(const std::string& modelKey);

// Kinds of GetLayoutStatusImage.
const int kLayoutImageHardKey = 0;
const int kLayoutImageMultiKey = 2;
const int kLayoutImageSoftKeyArea = 4;
// The "StatuImg" of "HKeys"/"key%d" (kind 0), "MKeys"/"key%d" (kind 2) or "SKeyArea"
// (kind 4) as program folder + "\res\DevImg\" + modelKey + "\" + file name. The model
// key is used unchanged (no upper-casing). Any other kind, a model without a layout or
// an invalid model key gives the empty text.
std::wstring GetLayoutStatusImage(int kind, const std::wstring& modelKey, int index);
std::wstring GetLayoutStatusImage(int kind, const std::string& modelKey, int index);

// Copies the "EKeyView" member named by modelKey (unchanged case) out; false when absent
// (out is emptied in every case).
bool ReadEKeyView(const std::string& modelKey, Json::Value& out);
bool ReadEKeyView(const std::wstring& modelKey, Json::Value& out);
// The first element of the array whose "EKeyType" and "nNum" match; false for non-arrays.
bool FindEKeyViewEntry(const Json::Value& array, int type, int number, Json::Value& out);

std::wstring MakeHKeyName(int n);
std::wstring MakeSKeyName(int n);
std::wstring MakeMKeyName(int n);
std::string MakeHKeyNameUtf8(int n);
std::string MakeSKeyNameUtf8(int n);
std::string MakeMKeyNameUtf8(int n);

// Cuts a strip into 16 pieces along x (horizontal) or y (vertical): the first
// (span mod 16) pieces are one pixel longer, neighbours share their edge and the last
// piece ends exactly at the strip's end.
std::vector<RECT> SplitRectHorizontally(const RECT& strip);
std::vector<RECT> SplitRectVertically(const RECT& strip);
