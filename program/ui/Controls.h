#pragma once
// Thin, non-owning wrappers over child windows: a few inline calls over
// SendMessage. The window belongs to its form and goes with it.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace ui {

class Form;

// Keyed collections (list rows, tree nodes, toolbar buttons, panels, images)
// throw this; callers tell a duplicate key from a missing one.
class KeyError : public std::runtime_error {
 public:
    enum Kind { Duplicate, NotFound };
    KeyError(Kind kind, const std::string& key)
        : std::runtime_error((kind == Duplicate ? "key not unique: " : "key not found: ") + key), m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

 private:
    Kind m_kind;
};

std::string WindowText(HWND hwnd);
// Registers a window class of this module once (later calls find it).
bool RegisterClassOnce(const char* className, WNDPROC proc, HBRUSH background, UINT style = 0);

class Control {
 public:
    Control() = default;
    explicit Control(HWND hwnd) : m_hwnd(hwnd) {}
    void Attach(HWND hwnd) { m_hwnd = hwnd; }
    HWND Hwnd() const { return m_hwnd; }
    int Id() const { return m_hwnd ? GetDlgCtrlID(m_hwnd) : 0; }

    void SetEnabled(bool on) const { EnableWindow(m_hwnd, on ? TRUE : FALSE); }
    bool Enabled() const { return m_hwnd && IsWindowEnabled(m_hwnd); }
    // Own visible flag (the window style), not whether the parent is shown.
    void SetVisible(bool on) const { ShowWindow(m_hwnd, on ? SW_SHOWNA : SW_HIDE); }
    bool Visible() const { return m_hwnd && (GetWindowLongPtrA(m_hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }
    void SetText(const std::string& text) const { SetWindowTextA(m_hwnd, text.c_str()); }
    std::string Text() const { return WindowText(m_hwnd); }
    void SetFocus() const { ::SetFocus(m_hwnd); }
    void SetFont(HFONT font) const { SendMessageA(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }
    // Pixels, in the parent's client coordinates.
    void Move(int x, int y, int w, int h) const { MoveWindow(m_hwnd, x, y, w, h, TRUE); }
    RECT Bounds() const;
    void Refresh() const { InvalidateRect(m_hwnd, nullptr, TRUE); }

 protected:
    HWND m_hwnd = nullptr;
};

class Button : public Control {
 public:
    using Control::Control;
    void Click() const { SendMessageA(m_hwnd, BM_CLICK, 0, 0); }
};

class CheckBox : public Button {
 public:
    using Button::Button;
    bool Checked() const { return SendMessageA(m_hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void SetChecked(bool on) const { SendMessageA(m_hwnd, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
};

class ProgressBar : public Control {
 public:
    using Control::Control;
    void SetRange(int min, int max) const
    {
        ++s_changes;
        SendMessageA(m_hwnd, PBM_SETRANGE32, min, max);
    }
    int Min() const { return static_cast<int>(SendMessageA(m_hwnd, PBM_GETRANGE, TRUE, 0)); }
    int Max() const { return static_cast<int>(SendMessageA(m_hwnd, PBM_GETRANGE, FALSE, 0)); }
    // The control repaints at once on every position under Wine (milliseconds
    // each): the new position is drawn with the next paint instead.
    void SetValue(int v) const
    {
        ++s_changes;
        if (v == Value()) return;
        // Redraw on would show a hidden bar; a hidden one paints nothing anyway.
        if (!(GetWindowLongA(m_hwnd, GWL_STYLE) & WS_VISIBLE)) {
            SendMessageA(m_hwnd, PBM_SETPOS, v, 0);
            return;
        }
        SendMessageA(m_hwnd, WM_SETREDRAW, FALSE, 0);
        SendMessageA(m_hwnd, PBM_SETPOS, v, 0);
        SendMessageA(m_hwnd, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(m_hwnd, nullptr, FALSE);
    }
    int Value() const { return static_cast<int>(SendMessageA(m_hwnd, PBM_GETPOS, 0, 0)); }
    // Counts the positions and ranges set through any bar: a copy of a bar's
    // position (each message to the control costs tens of microseconds under
    // Wine) holds while this count stays.
    static unsigned Changes() { return s_changes; }

 private:
    inline static unsigned s_changes = 0;
};

// A scroll-bar control (the adjustment sliders); routed by the form's OnScroll
// and OnScrollRange, which move it.
class ScrollBar : public Control {
 public:
    using Control::Control;
    void SetRange(int min, int max) const
    {
        SCROLLINFO si{sizeof si, SIF_RANGE, min, max, 0, 0, 0};
        SetScrollInfo(m_hwnd, SB_CTL, &si, TRUE);
    }
    int Value() const { return GetScrollPos(m_hwnd, SB_CTL); }
    void SetValue(int v) const { SetScrollPos(m_hwnd, SB_CTL, v, TRUE); }
    // The position a WM_HSCROLL asks for, from its code and the current value.
    int TrackedValue(WPARAM wParam, int smallStep = 1, int largeStep = 10) const;
};

// A slider (trackbar); routed like a scroll bar, it moves itself.
class Slider : public Control {
 public:
    using Control::Control;
    bool Create(Form& form, int id, int x, int y, int w, int h, DWORD style = TBS_HORZ | TBS_AUTOTICKS);
    void SetRange(int min, int max) const
    {
        SendMessageA(m_hwnd, TBM_SETRANGEMIN, FALSE, min);
        SendMessageA(m_hwnd, TBM_SETRANGEMAX, TRUE, max);
    }
    int Min() const { return static_cast<int>(SendMessageA(m_hwnd, TBM_GETRANGEMIN, 0, 0)); }
    int Max() const { return static_cast<int>(SendMessageA(m_hwnd, TBM_GETRANGEMAX, 0, 0)); }
    int Value() const { return static_cast<int>(SendMessageA(m_hwnd, TBM_GETPOS, 0, 0)); }
    void SetValue(int v) const { SendMessageA(m_hwnd, TBM_SETPOS, TRUE, v); }
    void SetSteps(int line, int page) const
    {
        SendMessageA(m_hwnd, TBM_SETLINESIZE, 0, line);
        SendMessageA(m_hwnd, TBM_SETPAGESIZE, 0, page);
    }
};
bool IsSlider(HWND hwnd);

// Drop-down list or combo box (the setting dialog's port, speed and kind).
class ComboBox : public Control {
 public:
    using Control::Control;
    int AddItem(const std::string& text, LONG_PTR data = 0) const;
    void Clear() const { SendMessageA(m_hwnd, CB_RESETCONTENT, 0, 0); }
    int Count() const { return static_cast<int>(SendMessageA(m_hwnd, CB_GETCOUNT, 0, 0)); }
    int ListIndex() const { return static_cast<int>(SendMessageA(m_hwnd, CB_GETCURSEL, 0, 0)); }
    void SetListIndex(int index) const { SendMessageA(m_hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
    std::string ItemText(int index) const;
    LONG_PTR ItemData(int index) const
    {
        return static_cast<LONG_PTR>(SendMessageA(m_hwnd, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    }
    int FindExact(const std::string& text) const
    {
        return static_cast<int>(SendMessageA(m_hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(text.c_str())));
    }
};

// Tab strip (the information tabs); selection changes arrive as TCN_SELCHANGE.
class TabStrip : public Control {
 public:
    using Control::Control;
    int AddTab(const std::string& caption) const;
    int Count() const { return static_cast<int>(SendMessageA(m_hwnd, TCM_GETITEMCOUNT, 0, 0)); }
    int Selected() const { return static_cast<int>(SendMessageA(m_hwnd, TCM_GETCURSEL, 0, 0)); }
    void Select(int index) const { SendMessageA(m_hwnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0); }
    std::string Caption(int index) const;
    void SetCaption(int index, const std::string& caption) const;
};

// Tool tips for any control of a form (button tips, the progress percentage).
class ToolTips {
 public:
    ToolTips() = default;
    ~ToolTips();
    ToolTips(const ToolTips&) = delete;
    ToolTips& operator=(const ToolTips&) = delete;
    bool Create(HWND form);
    HWND Hwnd() const { return m_hwnd; }
    // Adds the control's tip or changes its text (the same text again costs
    // nothing: a wait window's tick sets its bar's tip over and over).
    void SetTip(HWND control, const std::string& text);
    std::string Tip(HWND control) const;

 private:
    HWND m_hwnd = nullptr;
    HWND m_owner = nullptr;
    HWND m_lastControl = nullptr;
    std::string m_lastText;
};

// Image list whose images are found by key.
class ImageList {
 public:
    ImageList() = default;
    ~ImageList();
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;
    bool Create(int cx, int cy);
    HIMAGELIST Handle() const { return m_list; }
    // Takes a copy of the icon; returns its index. KeyError on a used key.
    int Add(const std::string& key, HICON icon);
    int Index(const std::string& key) const;  // -1 when unknown
    int Count() const { return static_cast<int>(m_keys.size()); }

 private:
    HIMAGELIST m_list = nullptr;
    std::unordered_map<std::string, int> m_keys;
};

// Cut, Copy, Paste and Delete of an edit box (a label edit's, while it runs):
// false when there is no box, so the command goes to the window's own items.
enum class EditCommand { Cut, Copy, Paste, Delete };
bool SendEditCommand(HWND edit, EditCommand command);

// Subclasses one window for its lifetime (or until Remove). The handler sees
// every message first; it returns true with a result to stop it there.
class Subclass {
 public:
    using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;
    Subclass() = default;
    ~Subclass() { Remove(); }
    Subclass(const Subclass&) = delete;
    Subclass& operator=(const Subclass&) = delete;
    bool Install(HWND hwnd, Handler handler);
    void Remove();
    bool Installed() const { return m_hwnd != nullptr; }

 private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    HWND m_hwnd = nullptr;
    Handler m_handler;
};

}  // namespace ui
