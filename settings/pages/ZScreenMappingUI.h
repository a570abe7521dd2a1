#pragma once
// ZScreenMappingUI: the picture on the work-area page with which the user chooses which
// part of which screen the tablet drives and which part of the tablet is used. Still
// pictures of all screens in their desktop arrangement above, the tablet's picture turned
// by the rotation below; orange rectangles mark the screen area and the tablet area (inside
// the grey work area), joined corner to corner by inverting lines. Dragging an edge or the
// inside of either rectangle resizes or moves it; clicking another screen selects it.
//
// The control keeps the mapping as fractions (Mapping()) and reports changes on the bus:
// "SelectedScreenChanged" (the screen's index) and "TabletMapAreaChanged" {"LButtonUp",
// "IndexOfSelectedRect"}; storing them is the page's job. Window message 1074 builds the
// pictures of the screens when there are none and shows the mapping.
#include "settings/pages/ScreenMappingGeometry.h"
#include "settings/pages/ScreenSnapshot.h"

#include "common/Display.h"
#include "settings/pages/PageControls.h"
#include "uikit/UIlib.h"

#include <functional>
#include <memory>
#include <vector>

namespace Gdiplus {
class Bitmap;
}

class ZScreenMappingUI : public uikit::CControlUI, public uikit::INotifyUI, public uikit::IMessageFilterUI {
public:
    static constexpr UINT kShowMappingMessage = 1074;

    // `screens`: where the list of displays comes from (the system's, or a test's).
    explicit ZScreenMappingUI(IDisplaySource& screens);
    ~ZScreenMappingUI() override;

    const wchar_t* GetClass() const override { return L"ZScreenMappingUI"; }

    // Loads the current tablet's picture, takes new pictures of the screens, reads the
    // stored mapping and shows it.
    void Reload();
    // Shows the record (after the page changed it).
    void ApplyMapping();
    void SetRotation(int degrees);
    ScreenMapping& Mapping() { return geometry_.mapping; }
    const ScreenMappingGeometry& Geometry() const { return geometry_; }
    // While it answers true, the mouse is not handled (the device list panel is open).
    void SetInputBlocker(std::function<bool()> blocked) { blocked_ = std::move(blocked); }

    void DoInit() override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void Notify(uikit::TNotifyUI& msg) override {}
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

private:
    void BuildScreenThumbnails();
    MappingFrameSource FrameSource() const;
    void TurnPicture();
    void Act(const MappingMouseResult& result);

    IDisplaySource& screens_;
    ScreenMappingGeometry geometry_;
    std::vector<std::unique_ptr<ScreenSnapshot>> snapshots_;
    std::unique_ptr<Gdiplus::Bitmap> picture_;
    std::unique_ptr<Gdiplus::Bitmap> turned_;
    std::function<bool()> blocked_;
    HCURSOR sizeNS_ = nullptr;
    HCURSOR sizeWE_ = nullptr;
    HCURSOR move_ = nullptr;
    bool captured_ = false;
    ManagerRegistration registration_{this, this};
};
