/*
 * Moves, resizes and hides child controls of two loaded forms, while the device-setting list is
 * left as designed. Positions are read as pixels in the form's client area, and later steps read
 * them afresh, so the order of the steps matters: a control is often placed against one that an
 * earlier step has moved. Lengths in twips are turned into pixels with the form's own scale.
 */
#include "mainwindow/WindowLayouts.h"

#include <windows.h>

#include <commctrl.h>

#include <cmath>
#include <vector>

#include "command/frmDevOpenWait.h"
#include "core/ByteText.h"
#include "core/Globals.h"
#include "settings/frmSetting.h"

namespace {

// A step that fails is skipped; the next one runs.
template <class Fn>
void Step(Fn&& fn) noexcept
{
    try {
        fn();
    } catch (...) {
    }
}

// A control's rectangle in pixels of its form's client area; false when it is missing.
bool ClientRect(const ui::Form& form, int id, RECT& r)
{
    HWND c = form.Item(id);
    if (!c || !GetWindowRect(c, &r)) return false;
    // The rectangle is converted as two corner points, from screen to client coordinates.
    MapWindowPoints(nullptr, form.Hwnd(), reinterpret_cast<POINT*>(&r), 2);
    return true;
}

void MoveTo(HWND c, int x, int y)
{
    SetWindowPos(c, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A frame's controls are children of the form, not of the frame: the ones
// that lie inside it move with it, as they would inside a real container.
void MoveFrame(const ui::Form& form, int frameId, int x, int y)
{
    RECT box{};
    if (!ClientRect(form, frameId, box)) return;
    const int dx = x - box.left;
    const int dy = y - box.top;
    HWND frame = form.Item(frameId);
    std::vector<HWND> inside;
    for (HWND c = GetWindow(form.Hwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c == frame) continue;
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, form.Hwnd(), reinterpret_cast<POINT*>(&r), 2);
        // Judged by the frame's place before the move; a control that sticks out by one pixel
        // stays behind.
        if (r.left >= box.left && r.top >= box.top && r.right <= box.right && r.bottom <= box.bottom)
            inside.push_back(c);
    }
    MoveTo(frame, x, y);
    for (HWND c : inside) {
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, form.Hwnd(), reinterpret_cast<POINT*>(&r), 2);
        MoveTo(c, r.left + dx, r.top + dy);
    }
}

// Finds the list view by window class, not by control id: the first direct child in Z order wins,
// null when there is none.
HWND ListOf(const ui::Form& form)
{
    for (HWND c = GetWindow(form.Hwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[64] = {};
        GetClassNameA(c, cls, sizeof cls);
        if (lstrcmpiA(cls, WC_LISTVIEWA) == 0) return c;
    }
    return nullptr;
}

}  // namespace

namespace mainwindow {

int32_t SettingColumnTwips(double listWidthTwips)
{
    const auto whole = static_cast<int32_t>(core::RoundHalfEven(listWidthTwips));
    // A width of 4515 gives 2257 - 200 = 2057; below 400 the result is negative.
    return whole / 2 - 200;
}

}  // namespace mainwindow

void DevSettingLayout()
{
    // The device-setting list keeps the places and sizes of its design.
}

void SettingLayout()
{
    frmSettingForm& f = frmSetting;
    if (!f.IsLoaded()) return;
    using S = frmSettingForm;
    Step([&] {
        RECT sel{};
        if (!ClientRect(f, S::kFraSelDevice, sel)) return;
        MoveFrame(f, S::kFraSetDevice, sel.left, sel.bottom + 8);
    });
    Step([&] {
        RECT first{};
        if (!ClientRect(f, S::kFraSetDevice, first)) return;
        // Laid over the first frame at the same corner, so it must follow the step that moves that
        // one.
        MoveFrame(f, S::kFraSetDevice + 1, first.left, first.top);
    });
    Step([&] {
        HWND list = f.Item(S::kLvwComSts);
        RECT r{};
        if (!list || !GetWindowRect(list, &r)) return;
        const double widthTwips = (r.right - r.left) * f.TwipsPerPixelX();
        // At 15 twips per pixel a list 301 pixels wide is 4515 twips, and each column gets 2057
        // twips, or 137 pixels.
        const int px =
            static_cast<int>(std::lround(mainwindow::SettingColumnTwips(widthTwips) / f.TwipsPerPixelX()));
        for (int col = 0; col < 2; ++col)
            SendMessageA(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(col), px);
    });
}

void DevOpenWaitLayout(int16_t& multi)
{
    frmDevOpenWaitForm& f = frmDevOpenWait;
    if (!f.IsLoaded()) return;
    using W = frmDevOpenWaitForm;
    if (multi == 0) {
        Step([&] {
            // At 15 twips per pixel this is 398 x 83 pixels; SWP_NOMOVE makes the zero position
            // ignored.
            SetWindowPos(
                f.Hwnd(), nullptr, 0, 0,
                static_cast<int>(std::lround(mainwindow::kDevOpenWaitSingleWidth / f.TwipsPerPixelX())),
                static_cast<int>(std::lround(mainwindow::kDevOpenWaitSingleHeight / f.TwipsPerPixelY())),
                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        });
        Step([&] { ShowWindow(f.Item(W::kCmdClose), SW_HIDE); });
        Step([&] {
            if (HWND list = ListOf(f)) ShowWindow(list, SW_HIDE);
        });
    } else {
        Step([&] {
            RECT msg{}, bar{};
            if (!ClientRect(f, W::kLblMsg, msg) || !ClientRect(f, W::kPbrPrgBar, bar)) return;
            MoveTo(f.Item(W::kPbrPrgBar), bar.left, msg.bottom + 5);
        });
        Step([&] {
            RECT bar{}, stop{};
            if (!ClientRect(f, W::kPbrPrgBar, bar) || !ClientRect(f, W::kCmdStop, stop)) return;
            // Takes the bar's new top, so it runs after the bar has moved.
            MoveTo(f.Item(W::kCmdStop), stop.left, bar.top);
        });
    }
    // Runs last in both cases, so the hidden button lands on the final place of kCmdStop.
    Step([&] {
        RECT stop{};
        ShowWindow(f.Item(W::kCmdExec), SW_HIDE);
        if (ClientRect(f, W::kCmdStop, stop)) MoveTo(f.Item(W::kCmdExec), stop.left, stop.top);
    });
}
