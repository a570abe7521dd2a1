#pragma once
// Picture names and image descriptions of the program's skin: every picture lives under the
// kit's resource path (e.g. "Images1\"), and descriptions are format texts with one %s for
// the picture.
//
//   SkinPicture(L"Login\\btn_min.png")                        -> L"Images1\\Login\\btn_min.png"
//   SkinImage(L"file='%s' corner='2,5,2,5'", L"App\\ScrollBar\\x.png")
//                                                            -> L"file='Images1\\App\\...' corner='2,5,2,5'"
#include <string>

// The kit's resource path followed by the picture name.
std::wstring SkinPicture(const std::wstring& name);
// The format with its one %s replaced by SkinPicture(name).
std::wstring SkinImage(const std::wstring& format, const std::wstring& name);
