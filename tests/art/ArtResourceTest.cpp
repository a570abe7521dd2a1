// The skins and icons as the programs receive them: ZIP archives embedded as custom
// resources, read from memory the way the window kit reads them, every picture decoded
// by GDI+, and multi-size icons loaded by the system.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <gtest/gtest.h>
#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/Util.h"

namespace {

// ---- the skin archive in memory ------------------------------------------------------

struct MemoryFile {
    // The bytes are borrowed, not owned. MemRead and MemSeek keep pos from passing size.
    const unsigned char* data = nullptr;
    ZPOS64_T size = 0;
    ZPOS64_T pos = 0;
};

// The opaque pointer is the archive's MemoryFile, and returning it makes it the stream that the
// other callbacks receive. File name and mode are ignored.
voidpf ZCALLBACK MemOpen(voidpf opaque, const void*, int)
{
    return opaque;
}
uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* f = static_cast<MemoryFile*>(stream);
    // pos is never above size, so this cannot wrap. Near the end the read is short: 50 bytes asked
    // for at position 90 of 100 return 10.
    ZPOS64_T left = f->size - f->pos;
    uLong n = static_cast<uLong>(std::min<ZPOS64_T>(size, left));
    std::memcpy(buf, f->data + f->pos, n);
    f->pos += n;
    return n;
}
// Reports zero bytes written, since the archive is opened for reading only.
uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}
ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf stream)
{
    return static_cast<MemoryFile*>(stream)->pos;
}
long ZCALLBACK MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* f = static_cast<MemoryFile*>(stream);
    ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : origin == ZLIB_FILEFUNC_SEEK_CUR ? f->pos : f->size;
    // Moving exactly to the end is allowed, as the ZIP reader goes there to learn the length
    // before it searches for the directory. A target beyond the end fails and leaves pos as it
    // was.
    if (base + offset > f->size)
        return -1;
    f->pos = base + offset;
    return 0;
}
// There is nothing to release, because the buffer belongs to whoever created the archive.
int ZCALLBACK MemClose(voidpf, voidpf)
{
    return 0;
}
int ZCALLBACK MemError(voidpf, voidpf)
{
    return 0;
}

struct Entry {
    std::string name;  // as stored (UTF-8)
    bool utf8Flag = false;
    std::vector<unsigned char> data;
};

// Every entry of a ZIP held in memory, read completely (CRC checked on close).
class SkinArchive {
public:
    // The data is not copied, so it must outlive this object. A failed open leaves zip_ null,
    // which IsOpen reports.
    SkinArchive(const void* data, size_t size)
    {
        file_.data = static_cast<const unsigned char*>(data);
        file_.size = size;
        io_.zopen64_file = MemOpen;
        io_.zread_file = MemRead;
        io_.zwrite_file = MemWrite;
        io_.ztell64_file = MemTell;
        io_.zseek64_file = MemSeek;
        io_.zclose_file = MemClose;
        io_.zerror_file = MemError;
        // Ties the callbacks to this object's own file_, whose address must therefore stay the
        // same while zip_ is open.
        io_.opaque = &file_;
        zip_ = unzOpen2_64("skin", &io_);
    }
    ~SkinArchive()
    {
        if (zip_)
            unzClose(zip_);
    }
    // A copy would still read through the first object's file_ and would close the same handle a
    // second time.
    SkinArchive(const SkinArchive&) = delete;
    SkinArchive& operator=(const SkinArchive&) = delete;

    bool IsOpen() const { return zip_ != nullptr; }

    std::vector<Entry> ReadAll()
    {
        std::vector<Entry> entries;
        // Entries come in the order of the archive's directory, which the sorting check relies on.
        // An error ends the loop just as the end of the list does, so a list cut short shows up
        // later as a wrong count.
        for (int rc = unzGoToFirstFile(zip_); rc == UNZ_OK; rc = unzGoToNextFile(zip_)) {
            entries.push_back(ReadCurrent());
        }
        return entries;
    }

    // Looks a picture up by the name the code composes (UTF-8 with '/' separators).
    bool Contains(const std::string& name) { return unzLocateFile(zip_, name.c_str(), 1) == UNZ_OK; }

private:
    // Uses EXPECT checks throughout because the fatal ASSERT forms need a function that returns
    // void.
    Entry ReadCurrent()
    {
        Entry e;
        unz_file_info64 info{};
        char name[512] = {};
        // One byte less than the buffer is offered, so the zero-filled array stays terminated;
        // names longer than 511 bytes are cut.
        EXPECT_EQ(UNZ_OK, unzGetCurrentFileInfo64(zip_, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0));
        e.name = name;
        // Bit 11 of the general purpose flags is the ZIP format's mark for a name stored in UTF-8.
        e.utf8Flag = (info.flag & 0x800) != 0;
        e.data.resize(static_cast<size_t>(info.uncompressed_size));
        EXPECT_EQ(UNZ_OK, unzOpenCurrentFile(zip_)) << e.name;
        // An empty entry has no buffer to read into, so the read is skipped. For the others all
        // bytes are asked for at once, as closing the entry compares the CRC only after everything
        // has been read.
        int got = e.data.empty() ? 0 : unzReadCurrentFile(zip_, e.data.data(), static_cast<unsigned>(e.data.size()));
        EXPECT_EQ(static_cast<int>(e.data.size()), got) << e.name;
        EXPECT_EQ(UNZ_OK, unzCloseCurrentFile(zip_)) << e.name << ": CRC or inflate error";
        return e;
    }

    MemoryFile file_;
    zlib_filefunc64_def io_{};
    unzFile zip_ = nullptr;
};

struct ResourceBytes {
    const void* data = nullptr;
    DWORD size = 0;
};

// Searches the running test program itself. The bytes are part of the loaded module, so they are
// not freed and stay valid while it runs. A missing resource gives null data, which callers must
// check before use.
ResourceBytes LoadSkinResource(int id, const wchar_t* type)
{
    ResourceBytes r;
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    if (!found)
        return r;
    HGLOBAL loaded = LoadResource(nullptr, found);
    r.data = loaded ? LockResource(loaded) : nullptr;
    r.size = SizeofResource(nullptr, found);
    return r;
}

// A file that cannot be opened gives an empty vector, not an error, so the caller has to notice
// the emptiness or the failed decoding.
std::vector<unsigned char> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Entry name -> (width, height) as the art sources declare them.
std::map<std::string, std::pair<int, int>> ReadSizes(const std::string& path)
{
    std::map<std::string, std::pair<int, int>> sizes;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        int w = 0, h = 0;
        // The name ends at the tab, so it may contain spaces; the numbers may then be separated by
        // any white space. A line with "a b.png", a tab and "12 34" gives (12, 34). Lines that do
        // not fit are skipped, and a repeated name keeps its last size.
        if (std::getline(fields, name, '\t') && fields >> w >> h)
            sizes[name] = {w, h};
    }
    return sizes;
}

// ---- GDI+ --------------------------------------------------------------------------

class GdiPlusSession {
public:
    GdiPlusSession()
    {
        Gdiplus::GdiplusStartupInput input;
        ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiPlusSession()
    {
        // Shutting down is only right for a session that started, because the token is not valid
        // otherwise.
        if (ok_)
            Gdiplus::GdiplusShutdown(token_);
    }
    bool ok() const { return ok_; }

private:
    ULONG_PTR token_ = 0;
    bool ok_ = false;
};

// Lets unique_ptr hold a COM stream, which must be given back by Release and not by delete.
struct StreamRelease {
    void operator()(IStream* s) const
    {
        if (s)
            s->Release();
    }
};

struct Decoded {
    bool ok = false;
    UINT width = 0, height = 0;
};

Decoded DecodePicture(const std::vector<unsigned char>& bytes)
{
    Decoded d;
    // GDI+ needs the stream for as long as the bitmap lives. Declared first, the stream is
    // destroyed last.
    std::unique_ptr<IStream, StreamRelease> stream(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    if (!stream)
        return d;
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream.get()));
    // Bytes that are not a picture can still yield a bitmap object, one whose status is an error,
    // so the pointer alone proves nothing.
    if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok)
        return d;
    d.ok = true;
    d.width = bitmap->GetWidth();
    d.height = bitmap->GetHeight();
    return d;
}

// Every entry decodes as a PNG of the size its source declares, the archive holds exactly
// the declared pictures, and every name carries the UTF-8 flag.
void ExpectSkinMatchesSources(SkinArchive& archive, const std::string& sizesPath)
{
    ASSERT_TRUE(archive.IsOpen());
    auto sizes = ReadSizes(sizesPath);
    ASSERT_FALSE(sizes.empty()) << sizesPath;
    auto entries = archive.ReadAll();
    std::vector<std::string> names;
    for (const Entry& e : entries) {
        names.push_back(e.name);
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(e.utf8Flag);
        auto it = sizes.find(e.name);
        ASSERT_NE(it, sizes.end()) << "not declared by any source";
        Decoded d = DecodePicture(e.data);
        ASSERT_TRUE(d.ok) << "GDI+ cannot decode it";
        EXPECT_EQ(static_cast<UINT>(it->second.first), d.width);
        EXPECT_EQ(static_cast<UINT>(it->second.second), d.height);
    }
    // The loop shows that each entry is declared; the equal count is what reveals a declared
    // picture that the archive lacks.
    EXPECT_EQ(sizes.size(), names.size());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "stable order gives stable bytes";
}

class ArtTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gdiplus_.ok()); }
    // As a fixture member it is destroyed after the test body's locals, so bitmaps made there are
    // gone before GDI+ shuts down.
    GdiPlusSession gdiplus_;
};

TEST_F(ArtTest, EmbeddedSkinsHoldEveryPictureAtItsSize)
{
    struct Case {
        int id;
        const wchar_t* type;
        const char* sizes;
    } cases[] = {
        {137, L"ZIP", NORVEX_SIZES_SETTINGS},
        {178, L"ZIPRES", NORVEX_SIZES_INSTALL},
        {147, L"ZIPRES", NORVEX_SIZES_UNINSTALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ResourceBytes r = LoadSkinResource(c.id, c.type);
        // Unlike a failure inside the helper, a missing resource ends the whole test, and the
        // skins after it are not looked at.
        ASSERT_NE(nullptr, r.data);
        SkinArchive archive(r.data, r.size);
        ExpectSkinMatchesSources(archive, c.sizes);
    }
}

TEST_F(ArtTest, NoticeProgramSkinHoldsItsOwnAndTheSharedPictures)
{
    std::vector<unsigned char> bytes = ReadWholeFile(NORVEX_ZIP_PROMO);
    ASSERT_FALSE(bytes.empty());
    SkinArchive archive(bytes.data(), bytes.size());
    ExpectSkinMatchesSources(archive, NORVEX_SIZES_PROMO);
    // These go through the lookup by name instead of the listing, covering two folders and a name
    // with CJK characters. That name is written with escapes so that it does not depend on the
    // source file's encoding.
    EXPECT_TRUE(archive.Contains("Images1/TitleBar/close.png"));
    EXPECT_TRUE(archive.Contains("Images1/Login/btn_close.png"));
    EXPECT_TRUE(archive.Contains(WideToUtf8(L"Images1/App/ScrollBar/\u6eda\u52a8\u6761_for.png")));
}

// The programs compose names from the resource path and a backslashed name in UTF-16;
// the archive stores UTF-8 with '/'. Converting and swapping the separator must find the
// picture whatever the ANSI code page is, CJK names included.
TEST_F(ArtTest, NamesComposedByTheProgramsFindTheirPictures)
{
    ResourceBytes settings = LoadSkinResource(137, L"ZIP");
    ResourceBytes install = LoadSkinResource(178, L"ZIPRES");
    ASSERT_NE(nullptr, settings.data);
    ASSERT_NE(nullptr, install.data);
    SkinArchive settingsZip(settings.data, settings.size);
    SkinArchive installZip(install.data, install.size);
    // Takes its argument by value so that it can change the separators in place:
    // Images1\UI\edit.png becomes Images1/UI/edit.png, and only then is it converted to UTF-8.
    auto toEntry = [](std::wstring name) {
        std::replace(name.begin(), name.end(), L'\\', L'/');
        return WideToUtf8(name);
    };
    const std::wstring resourcePath = L"Images1\\";
    for (const wchar_t* name :
         {L"UI\\edit.png", L"Login\\btn_close_hot.png", L"App\\ScrollBar\\scrollnor.png",
          L"App\\ScrollBar\\\u6eda\u52a8\u6761_bk.png", L"App\\ScrollBar\\\u6eda\u52a8\u6761-\u4e0a.png",
          L"App\\Button\\close_highlight.png"}) {
        EXPECT_TRUE(settingsZip.Contains(toEntry(resourcePath + name))) << WideToUtf8(name);
    }
    // These pictures lie at the root of their archive, so no resource path goes in front.
    for (const wchar_t* name : {L"bk_frame.png", L"edit.png", L"check_selected.png", L"close_pushed.png"}) {
        EXPECT_TRUE(installZip.Contains(toEntry(name))) << WideToUtf8(name);
    }
    // Shows that the lookup compares the whole path; if it matched the file name alone, the checks
    // above would pass for a picture in the wrong folder.
    EXPECT_FALSE(settingsZip.Contains(toEntry(L"UI\\edit.png"))) << "settings pictures live under Images1/";
}

// The sprite sheets are cut by fixed source rectangles: their frames must be where the
// code cuts them, visible (not fully transparent) and distinct from one another.
TEST_F(ArtTest, SpriteSheetFramesSitWhereTheCodeCutsThem)
{
    ResourceBytes r = LoadSkinResource(137, L"ZIP");
    ASSERT_NE(nullptr, r.data);
    SkinArchive archive(r.data, r.size);
    std::map<std::string, std::vector<unsigned char>> pictures;
    // The entries belong to a temporary that lives until the loop ends, so their data can be moved
    // out instead of copied.
    for (Entry& e : archive.ReadAll())
        pictures[e.name] = std::move(e.data);

    // Frames are stacked from top to bottom, so a sheet must be exactly frameHeight times frames
    // high: 3 frames of 46 make 138.
    struct Sheet {
        const char* name;
        int frameHeight;
        int frames;
    } sheets[] = {
        {"Images1/App/ScrollBar/scrollnor.png", 46, 3},
        {"Images1/App/ScrollBar/scroll_bk.png", 10, 2},
    };
    for (const Sheet& s : sheets) {
        SCOPED_TRACE(s.name);
        // A name that is not in the map yields an empty vector here, which then fails as a picture
        // that cannot be decoded.
        const auto& bytes = pictures[s.name];
        std::unique_ptr<IStream, StreamRelease> stream(
            SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
        ASSERT_TRUE(stream);
        std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream.get()));
        ASSERT_EQ(Gdiplus::Ok, bitmap->GetLastStatus());
        ASSERT_EQ(static_cast<UINT>(s.frameHeight * s.frames), bitmap->GetHeight());
        std::vector<std::vector<Gdiplus::ARGB>> frames;
        for (int f = 0; f < s.frames; ++f) {
            std::vector<Gdiplus::ARGB> pixels;
            int opaque = 0;
            // Frame f covers the rows from f times its height up to the start of the next: frame 1
            // of the 46 high sheet is rows 46 to 91.
            for (int y = f * s.frameHeight; y < (f + 1) * s.frameHeight; ++y) {
                for (UINT x = 0; x < bitmap->GetWidth(); ++x) {
                    Gdiplus::Color c;
                    bitmap->GetPixel(static_cast<INT>(x), y, &c);
                    pixels.push_back(c.GetValue());
                    // Counts every pixel that is not fully transparent, so half-transparent ones
                    // make a frame visible too.
                    if (c.GetA() != 0)
                        ++opaque;
                }
            }
            EXPECT_GT(opaque, 0) << "frame " << f << " is empty";
            // Compares with all earlier frames, not just the one before, so a third frame equal to
            // the first is caught as well. The pixels were gathered in the same order, which makes
            // the vectors comparable.
            for (const auto& earlier : frames)
                EXPECT_NE(earlier, pixels) << "frame " << f << " repeats an earlier one";
            frames.push_back(pixels);
        }
    }
}

// Each icon resource carries the small sizes as real images (not scaled from another
// size) with a true alpha channel: the rounded corners are transparent.
TEST_F(ArtTest, ProgramIconsCarryEverySizeWithAlpha)
{
    for (int id : {128, 134}) {
        for (int size : {16, 24, 32, 48}) {
            SCOPED_TRACE(testing::Message() << "icon " << id << " at " << size);
            // Loaded without sharing, so the icon belongs to the test and is destroyed below.
            HICON icon = static_cast<HICON>(
                LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
            ASSERT_NE(nullptr, icon);
            ICONINFO info{};
            // Hands out new copies of the colour and mask bitmaps, which the caller has to delete
            // apart from the icon.
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP colour{};
            ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof colour, &colour));
            EXPECT_EQ(size, colour.bmWidth);
            EXPECT_EQ(size, colour.bmHeight);
            EXPECT_EQ(32, colour.bmBitsPixel);

            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof bi.bmiHeader;
            bi.bmiHeader.biWidth = size;
            // A negative height asks for rows from the top down, so pixels[0] is the top left
            // corner. Rows of 32-bit pixels need no padding, so size times size values are enough.
            bi.bmiHeader.biHeight = -size;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            std::vector<DWORD> pixels(static_cast<size_t>(size) * size);
            HDC dc = GetDC(nullptr);
            int rows = GetDIBits(dc, info.hbmColor, 0, size, pixels.data(), &bi, DIB_RGB_COLORS);
            // Everything is released before the next fatal check, which would otherwise return
            // early and leak it.
            ReleaseDC(nullptr, dc);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            DestroyIcon(icon);
            ASSERT_EQ(size, rows);
            // Alpha is the top byte of each value. The limit of 32 leaves room for faint smoothing
            // at the corner.
            EXPECT_LT(pixels.front() >> 24, 32u) << "the rounded corner is (nearly) transparent";
            // Picks column 2 of the middle row, close to the left edge but away from the corners:
            // at size 16 that is 8 * 16 + 2 = 130.
            EXPECT_EQ(255u, pixels[static_cast<size_t>(size / 2) * size + 2] >> 24) << "tile is opaque";
        }
    }
}

// Beside the settings program: the advertisement pictures of the welcome page.
TEST_F(ArtTest, AdvertisementPicturesLieBesideTheProgram)
{
    for (int n = 0; n < 5; ++n) {
        std::string path = WideToUtf8(GetModuleDir()) + "\\AD\\" + std::to_string(n) + ".png";
        SCOPED_TRACE(path);
        // A missing file reads as empty and so fails the decoding check, with its path in the
        // trace.
        Decoded d = DecodePicture(ReadWholeFile(path));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(1198u, d.width);
        EXPECT_EQ(722u, d.height);
    }
}

TEST_F(ArtTest, ProgramKeepsItsOwnResourcesBesideTheArt)
{
    HRSRC own = FindResourceW(nullptr, MAKEINTRESOURCEW(200), MAKEINTRESOURCEW(10));  // RT_RCDATA
    ASSERT_NE(nullptr, own);
    // Just the first three bytes are compared, so whether the resource ends with a zero byte makes
    // no difference.
    EXPECT_EQ(0, std::memcmp(LockResource(LoadResource(nullptr, own)), "own", 3));
}

}  // namespace
