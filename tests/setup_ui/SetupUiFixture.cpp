/*
 * Builds what the setup window tests stand on: a GDI+ session for the whole run, a world with the
 * brand, translations and places of a test folder, and a frame rendered without a visible window.
 * The world is made first, since the frames take their contexts from it; OffscreenFrame then
 * attaches a frame's tree, and Picture and Centre read from that tree.
 */
#include "SetupUiFixture.h"

#include "common/Util.h"
#include "setup/common/ui/SetupApp.h"
#include "setup/common/ui/SetupFrame.h"
#include "SetupTestSupport.h"

namespace {

// GDI+ for the whole test program (the kit decodes pictures with it).
class GdiplusEnvironment : public testing::Environment {
public:
    void SetUp() override { session_ = std::make_unique<SetupUI::GdiplusSession>(); }
    void TearDown() override { session_.reset(); }

private:
    std::unique_ptr<SetupUI::GdiplusSession> session_;
};
// Registered during static initialisation, before the tests run; googletest owns the object and
// deletes it.
testing::Environment* const g_gdiplus = testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

}  // namespace

SetupUiWorld::SetupUiWorld(const std::wstring& languageCode)
{
    const std::wstring resources = Utf8ToWide(SETUP_RESOURCES_DIR);
    brand.Load(nullptr, 0, resources);
    std::string text = ReadWholeFile(resources + L"\\Lang.json");
    language.LoadTableText(text.c_str());
    language.SetCode(languageCode);
    places = MakeTestPlaces(dir.Path());
    installPages.defaultRoot = places.DefaultInstallRoot();
    uikit::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
}

OffscreenFrame::OffscreenFrame(SetupUI::SetupFrame& frame, int width, int height, UINT skinId)
    : view_(std::make_unique<uikit::COffscreenWindow>(width, height))
{
    // The skin is selected before the look is applied and the tree is built, so that both work
    // from this program's skin.
    SetupUI::UseSkinResource(GetModuleHandleW(nullptr), skinId, L"ZIPRES");
    frame.ApplyLook(view_->Manager());
    view_->Attach(frame.BuildFrame());
}

Image32 OffscreenFrame::Picture()
{
    view_->Render();
    uikit::COffscreenCanvas& canvas = view_->Canvas();
    Image32 image(canvas.GetWidth(), canvas.GetHeight());
    const DWORD* bits = canvas.GetBits();
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = bits[i] | 0xFF000000u;
    return image;
}

POINT OffscreenFrame::Centre(const std::wstring& name)
{
    Manager().UpdateLayout();
    uikit::CControlUI* control = Manager().FindControl(name);
    // An unknown name gives (-1, -1), a point outside the client area, instead of a crash.
    if (!control)
        return POINT{-1, -1};
    const RECT& r = control->GetPos();
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
