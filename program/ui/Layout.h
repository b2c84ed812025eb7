#pragma once
// A form's controls as one table in twips, created by one call. Positions
// follow the form's own twips per pixel, so a window drawn in twips keeps its
// proportions at any DPI. Every control of a form is made this way: plain
// window classes through Bind(className, wrapper), the toolkit's own controls
// (list, tree, panel, bars) through their Bind overloads.
#include <windows.h>

#include <commctrl.h>

#include <span>

#include "ui/Form.h"

namespace ui {

class Control;
class ListView;
class TreeView;
class Panel;
class Toolbar;
class StatusBar;

// Window classes of the plain controls.
inline constexpr const char* kLabel = "STATIC";
inline constexpr const char* kButton = "BUTTON";  // push, check, option and frame by style
inline constexpr const char* kEdit = "EDIT";
inline constexpr const char* kCombo = "COMBOBOX";
inline constexpr const char* kScroll = "SCROLLBAR";
inline constexpr const char* kProgress = PROGRESS_CLASSA;
inline constexpr const char* kTabs = WC_TABCONTROLA;

// Pixels of the form's client area.
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Layout arithmetic: each edge is rounded on its own, so controls that touch
// in twips still touch in pixels.
PixelRect TwipsToPixelRect(double left, double top, double width, double height, double twipsPerPixelX,
                           double twipsPerPixelY);

struct ControlSpec;

// What a table row creates and which wrapper receives the window.
struct ControlBinding {
    const char* className = nullptr;
    // Makes the control; false when the system refuses it.
    bool (*create)(Form& form, void* wrapper, const ControlSpec& row, const PixelRect& at) = nullptr;
    void* wrapper = nullptr;
};

// Makes a plain child window from the row (WS_CHILD, WS_VISIBLE unless hidden).
HWND CreateRowWindow(Form& form, const ControlSpec& row, const PixelRect& at);

ControlBinding Bind(const char* className);  // a control the form never addresses by wrapper
// A plain window class and its wrapper; the wrapper's own Attach(HWND) gets the
// window (a TextBox hooks its key handlers there).
template <class C>
requires requires(C& c, HWND h)
{
    c.Attach(h);
}
ControlBinding Bind(const char* className, C& wrapper)
{
    return {className,
            [](Form& form, void* w, const ControlSpec& row, const PixelRect& at) {
                HWND hwnd = CreateRowWindow(form, row, at);
                if (hwnd) static_cast<C*>(w)->Attach(hwnd);
                return hwnd != nullptr;
            },
            &wrapper};
}
ControlBinding Bind(ListView& list);
ControlBinding Bind(TreeView& tree);
ControlBinding Bind(Panel& panel);
ControlBinding Bind(Toolbar& bar);    // docks at the top: the rectangle is not used
ControlBinding Bind(StatusBar& bar);  // docks at the bottom: the rectangle is not used

// One row of a form's control table. Geometry in twips of the client area.
// The control is visible unless `hidden`; WS_CHILD is implied.
struct ControlSpec {
    ControlBinding bind;
    int id = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    DWORD style = 0;
    const char* text = "";  // a fixed design text; language texts belong to the text routine
    DWORD exStyle = 0;
    bool hidden = false;
};

// Creates every control of the table in order (its tab and z order), at the
// form's twips per pixel. Throws std::runtime_error naming the id of the first
// control the system refuses: inside OnLoad that fails the load, which leaves
// no window behind.
void CreateControls(Form& form, std::span<const ControlSpec> table);

// Moves one control to a rectangle in twips (the resize handlers).
void MoveControlTwips(Form& form, int id, double left, double top, double width, double height);

}  // namespace ui
