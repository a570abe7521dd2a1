#pragma once
// The geometry of the screen mapping picture (ZScreenMappingUI) without its window: the
// screens' thumbnails in their desktop arrangement in the upper part of the control, the
// tablet's picture frame in the lower part turned by the rotation, the screen-area and
// tablet-area rectangles, and what a press, a drag and a release do to them and to the
// mapping record. All rectangles are in the coordinates of the control's window.
//
// The mapping record (`mapping`) holds fractions: the screen area of the selected screen,
// the tablet area of the tablet's work area in the tablet's own (unrotated) orientation.
// Dragging changes the rectangles and writes the fractions back; the owner stores them.
#include "settings/core/KeySettings.h"

#include <windows.h>

#include <vector>

// What sizes the tablet's picture frame: the model's key layout (picture size and work
// area in layout pixels) or, without one, the device picture's size.
struct MappingFrameSource {
    bool hasLayout = false;
    int layoutWidth = 0;
    int layoutHeight = 0;
    RECT layoutWorkArea = {0, 0, 0, 0};
    int pictureWidth = 0;  // 0: no picture
    int pictureHeight = 0;
};

enum class MappingRect { None = -1, Screen = 0, Tablet = 1 };
enum class MappingCursor { Unchanged, SizeNS, SizeWE, Move };
enum class MappingEvent { None, SelectedScreenChanged, TabletMapAreaChanged };

// What one mouse message asks of the control.
struct MappingMouseResult {
    MappingEvent event = MappingEvent::None;
    int screen = -1;                       // SelectedScreenChanged: the clicked screen
    bool buttonUp = false;                 // TabletMapAreaChanged: 1 at the release
    MappingRect rect = MappingRect::None;  // TabletMapAreaChanged: the dragged rectangle
    MappingCursor cursor = MappingCursor::Unchanged;
    bool capture = false;
    bool releaseCapture = false;
    bool repaint = false;
};

class ScreenMappingGeometry {
public:
    static constexpr int kFrameHeight = 200;
    static constexpr int kInitialFrameWidth = 300;
    static constexpr int kMinAreaSize = 5;

    // The record the picture shows and edits: screen 0, both areas whole, rotation 0.
    ScreenMapping mapping;

    void SetControlRect(const RECT& rc) { control_ = rc; }
    const RECT& ControlRect() const { return control_; }

    // Places the tablet's picture frame at the bottom of the control.
    void LayoutFrame(const MappingFrameSource& source);
    // Lays out the frame, then one thumbnail per display rectangle (desktop coordinates)
    // in the upper part. Without an area, or without displays, there are none.
    void BuildThumbnails(const std::vector<RECT>& displays, const MappingFrameSource& source);
    void ClearThumbnails() { thumbnails_.clear(); }
    bool HasThumbnails() const { return !thumbnails_.empty(); }

    // Shows the record: its screen (0 when not listed), the screen area on that screen's
    // thumbnail, and the rotation. Nothing without thumbnails.
    void ApplyMapping();
    // Turns the picture frame, the work area and the tablet area by -degrees about the
    // frame's centre and fits the turned picture to the frame's height.
    void SetRotation(int degrees);

    MappingMouseResult Press(POINT pt);
    MappingMouseResult Move(POINT pt);
    MappingMouseResult Release();

    const std::vector<RECT>& Thumbnails() const { return thumbnails_; }
    int SelectedScreen() const { return selectedScreen_; }
    const RECT& Frame() const { return frame_; }
    const RECT& WorkArea() const { return workArea_; }
    const RECT& PictureBox() const { return pictureBox_; }
    const RECT& WorkBox() const { return workBox_; }
    const RECT& TabletRect() const { return tabletRect_; }
    const RECT& ScreenRect() const { return screenRect_; }
    int Rotation() const { return rotation_; }
    bool Pressed() const { return pressed_; }

private:
    MappingCursor CursorOf(int grip) const;
    void StoreFractions(MappingRect which);

    RECT control_ = {0, 0, 0, 0};
    std::vector<RECT> thumbnails_;
    int selectedScreen_ = 0;
    int frameWidth_ = kInitialFrameWidth;
    RECT frame_ = {0, 0, 0, 0};
    RECT workArea_ = {0, 0, 0, 0};
    RECT pictureBox_ = {0, 0, 0, 0};
    RECT workBox_ = {0, 0, 0, 0};
    RECT tabletRect_ = {0, 0, 0, 0};
    RECT screenRect_ = {0, 0, 0, 0};
    int rotation_ = 0;

    bool pressed_ = false;
    bool moved_ = false;
    POINT last_ = {0, 0};
    MappingRect selected_ = MappingRect::None;
    int grip_ = -1;
};
