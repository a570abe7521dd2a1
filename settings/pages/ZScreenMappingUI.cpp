#include "settings/pages/ZScreenMappingUI.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceImage.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/PageController.h"
#include "settings/ui/DrawHelpers.h"

#include "common/CmdMsg.h"
#include "common/KeyLayout.h"

#include <windowsx.h>

namespace {

const COLORREF kThumbnailOutline = RGB(50, 50, 50);
const COLORREF kAreaOutline = RGB(237, 101, 14);
const COLORREF kWorkOutline = RGB(80, 80, 80);

void Outline(HDC hdc, const RECT& r, COLORREF colour)
{
    SelectedPen pen(hdc, colour);
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, r.left, r.top, r.right, r.bottom);
    SelectObject(hdc, oldBrush);
}

std::vector<RECT> DisplayRects(IDisplaySource& source)
{
    std::vector<DisplayInfo> displays;
    EnumDisplays(source, displays);
    std::vector<RECT> rects;
    for (const DisplayInfo& d : displays)
        rects.push_back(RECT{d.x, d.y, d.x + d.width, d.y + d.height});
    return rects;
}

}  // namespace

ZScreenMappingUI::ZScreenMappingUI(IDisplaySource& screens) : screens_(screens) {}

ZScreenMappingUI::~ZScreenMappingUI() {}

void ZScreenMappingUI::DoInit()
{
    registration_.Follow(GetManager());
    sizeNS_ = LoadCursor(nullptr, IDC_SIZENS);
    sizeWE_ = LoadCursor(nullptr, IDC_SIZEWE);
    move_ = LoadCursor(nullptr, IDC_SIZEALL);
}

MappingFrameSource ZScreenMappingUI::FrameSource() const
{
    MappingFrameSource source;
    TabletLayout layout;
    if (ReadTabletLayout(GetCurrentDevice().deviceType, layout)) {
        source.hasLayout = true;
        source.layoutWidth = layout.width;
        source.layoutHeight = layout.height;
        source.layoutWorkArea = layout.workArea;
    }
    if (picture_) {
        source.pictureWidth = static_cast<int>(picture_->GetWidth());
        source.pictureHeight = static_cast<int>(picture_->GetHeight());
    }
    return source;
}

void ZScreenMappingUI::BuildScreenThumbnails()
{
    snapshots_.clear();
    geometry_.SetControlRect(GetPos());
    const std::vector<RECT> displays = DisplayRects(screens_);
    geometry_.BuildThumbnails(displays, FrameSource());
    if (!geometry_.HasThumbnails())
        return;
    for (const RECT& d : displays)
        snapshots_.push_back(std::make_unique<ScreenSnapshot>(d));
}

void ZScreenMappingUI::Reload()
{
    picture_.reset();
    turned_.reset();
    picture_ = LoadDeviceImage(GetDevImagePath(GetCurrentDevice().deviceType));
    BuildScreenThumbnails();
    ScreenMapping stored;
    if (LoadCurrentScreenMapping(stored))
        geometry_.mapping = stored;
    ApplyMapping();
}

void ZScreenMappingUI::ApplyMapping()
{
    if (!geometry_.HasThumbnails())
        return;
    geometry_.ApplyMapping();
    TurnPicture();
    Invalidate();
}

void ZScreenMappingUI::SetRotation(int degrees)
{
    geometry_.SetRotation(degrees);
    TurnPicture();
    Invalidate();
}

void ZScreenMappingUI::TurnPicture()
{
    turned_ = picture_ ? RotateBitmap(picture_.get(), -geometry_.Rotation()) : nullptr;
}

void ZScreenMappingUI::SetPos(RECT rc, bool needInvalidate)
{
    CControlUI::SetPos(rc, needInvalidate);
    if (!geometry_.HasThumbnails())
        BuildScreenThumbnails();
}

void ZScreenMappingUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    CControlUI::DoPaint(hDC, rcPaint);
    const int saved = SaveDC(hDC);
    const RECT& rc = GetPos();
    IntersectClipRect(hDC, rc.left, rc.top, rc.right, rc.bottom);

    const std::vector<RECT>& thumbnails = geometry_.Thumbnails();
    for (size_t i = 0; i < thumbnails.size() && i < snapshots_.size(); ++i) {
        snapshots_[i]->Draw(hDC, thumbnails[i]);
        Outline(hDC, thumbnails[i], kThumbnailOutline);
    }
    if (turned_) {
        const RECT& box = geometry_.PictureBox();
        Gdiplus::Graphics graphics(hDC);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        graphics.DrawImage(turned_.get(), static_cast<INT>(box.left), static_cast<INT>(box.top),
                           static_cast<INT>(box.right - box.left), static_cast<INT>(box.bottom - box.top));
    }
    if (!thumbnails.empty()) {
        const RECT& screen = geometry_.ScreenRect();
        const RECT& tablet = geometry_.TabletRect();
        Outline(hDC, screen, kAreaOutline);
        Outline(hDC, geometry_.WorkBox(), kWorkOutline);
        Outline(hDC, tablet, kAreaOutline);

        const int oldRop = SetROP2(hDC, R2_NOT);
        const POINT from[4] = {{screen.left, screen.top},
                               {screen.left, screen.bottom},
                               {screen.right, screen.top},
                               {screen.right, screen.bottom}};
        const POINT to[4] = {{tablet.left, tablet.top},
                             {tablet.left, tablet.bottom},
                             {tablet.right, tablet.top},
                             {tablet.right, tablet.bottom}};
        for (int i = 0; i < 4; ++i) {
            MoveToEx(hDC, from[i].x, from[i].y, nullptr);
            LineTo(hDC, to[i].x, to[i].y);
        }
        SetROP2(hDC, oldRop);
    }
    RestoreDC(hDC, saved);
}

void ZScreenMappingUI::Act(const MappingMouseResult& result)
{
    switch (result.cursor) {
    case MappingCursor::SizeNS: SetCursor(sizeNS_); break;
    case MappingCursor::SizeWE: SetCursor(sizeWE_); break;
    case MappingCursor::Move: SetCursor(move_); break;
    default: break;
    }
    if (result.capture && GetManager()) {
        GetManager()->SetCapture();
        captured_ = true;
    }
    if (result.event == MappingEvent::SelectedScreenChanged) {
        PostCmdMsg(BusEvent::kSelectedScreenChanged, Json::Value(result.screen));
    } else if (result.event == MappingEvent::TabletMapAreaChanged) {
        Json::Value event(Json::objectValue);
        event["LButtonUp"] = result.buttonUp ? 1 : 0;
        event["IndexOfSelectedRect"] = static_cast<int>(result.rect);
        PostCmdMsg(BusEvent::kTabletMapAreaChanged, event);
    }
    if (result.repaint)
        Invalidate();
    if (result.releaseCapture && captured_) {
        captured_ = false;
        if (GetManager())
            GetManager()->ReleaseCapture();
    }
}

LRESULT ZScreenMappingUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    if (uMsg == kShowMappingMessage) {
        bHandled = true;
        // The tab that shows this control may have been selected a moment ago: lay the
        // window out first, so that the pictures are made at the control's size.
        if (GetManager())
            GetManager()->UpdateLayout();
        if (!geometry_.HasThumbnails())
            BuildScreenThumbnails();
        ApplyMapping();
        return 0;
    }
    if (!IsVisible() || (blocked_ && blocked_()))
        return 0;
    const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (uMsg) {
    case WM_LBUTTONDOWN: Act(geometry_.Press(pt)); break;
    case WM_MOUSEMOVE: Act(geometry_.Move(pt)); break;
    case WM_LBUTTONUP: Act(geometry_.Release()); break;
    default: break;
    }
    return 0;
}
