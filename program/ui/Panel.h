#pragma once
// A plain child window that a form draws on and that reports the mouse: the
// picture boxes of the forms (splitter bars, picture panes). A press captures
// the mouse, so moves and the release still arrive outside the panel.
#include <windows.h>

#include <functional>

#include "ui/Controls.h"
#include "ui/Form.h"

namespace ui {

class Panel : public Control {
 public:
    using MouseHandler = std::function<void(const MouseArgs&)>;  // x, y relative to the panel
    using PaintHandler = std::function<void(HDC, const RECT&)>;

    Panel() = default;
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    bool Create(Form& form, int id, int x, int y, int w, int h, DWORD style = WS_VISIBLE);
    void OnMouseDown(MouseHandler h) { m_down = std::move(h); }
    void OnMouseMove(MouseHandler h) { m_move = std::move(h); }
    void OnMouseUp(MouseHandler h) { m_up = std::move(h); }
    void OnPaint(PaintHandler h) { m_paint = std::move(h); }

    // Back colour as a system colour index (COLOR_BTNFACE ...) or a plain colour.
    void SetBackSysColor(int index);
    void SetBackColor(COLORREF color);
    int BackSysColor() const { return m_sysColor; }  // -1 for a plain colour
    COLORREF BackColor() const;

 private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

    MouseHandler m_down, m_move, m_up;
    PaintHandler m_paint;
    int m_sysColor = COLOR_BTNFACE;
    COLORREF m_color = 0;
};

}  // namespace ui
