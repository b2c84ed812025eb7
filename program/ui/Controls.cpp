/*
 * Carries the longer calls behind the window wrappers: reading texts, working out scroll
 * positions, filling lists and tabs, and managing tool tips, image lists and subclassing.
 * Controls, combo boxes and tabs keep just a handle and ask the window for everything else.
 * ToolTips, ImageList and Subclass hold a resource or a hook as well, so they cannot be copied and
 * they release it in their destructors. Their Create or Install can be called again and first lets
 * go of what was held before.
 */
#include "ui/Controls.h"

#include <algorithm>

#include "ui/Form.h"

namespace ui {

std::string WindowText(HWND hwnd)
{
    if (!hwnd) return {};
    // One extra character for the terminator: "abc" needs 4. The count really copied, 3, then sets
    // the final size, as the reported length may be larger than the text.
    std::string s(static_cast<size_t>(GetWindowTextLengthA(hwnd)) + 1, '\0');
    s.resize(static_cast<size_t>(GetWindowTextA(hwnd, s.data(), static_cast<int>(s.size()))));
    return s;
}

bool RegisterClassOnce(const char* className, WNDPROC proc, HBRUSH background, UINT style)
{
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc{};
    // Only the name is compared, so a later call with another procedure, brush or style still gets
    // the first registration.
    if (GetClassInfoExA(inst, className, &wc)) return true;
    wc = WNDCLASSEXA{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    return RegisterClassExA(&wc) != 0;
}

RECT Control::Bounds() const
{
    RECT r{};
    if (!m_hwnd) return r;
    GetWindowRect(m_hwnd, &r);
    // From screen to parent coordinates. A RECT is treated as two points, hence the count of 2.
    MapWindowPoints(nullptr, GetParent(m_hwnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Works out a position without setting it. At 95 in a range of 0 to 100, a page right of 10 gives
// 105, which is cut to 100.
int ScrollBar::TrackedValue(WPARAM wParam, int smallStep, int largeStep) const
{
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(m_hwnd, SB_CTL, &si);
    int v = si.nPos;
    switch (LOWORD(wParam)) {
        case SB_LINELEFT:
            v -= smallStep;
            break;
        case SB_LINERIGHT:
            v += smallStep;
            break;
        case SB_PAGELEFT:
            v -= largeStep;
            break;
        case SB_PAGERIGHT:
            v += largeStep;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // Taken from the scroll info because the position in wParam has only 16 bits.
            v = si.nTrackPos;
            break;
        case SB_LEFT:
            v = si.nMin;
            break;
        case SB_RIGHT:
            v = si.nMax;
            break;
        // Other codes, such as the end of a scroll, leave the current position.
        default:
            break;
    }
    return std::clamp(v, si.nMin, si.nMax);
}

bool Slider::Create(Form& form, int id, int x, int y, int w, int h, DWORD style)
{
    m_hwnd = form.AddControl(TRACKBAR_CLASSA, id, "", WS_VISIBLE | WS_TABSTOP | style, x, y, w, h);
    return m_hwnd != nullptr;
}

bool IsSlider(HWND hwnd)
{
    char name[32] = {};
    GetClassNameA(hwnd, name, sizeof name);
    // A failed name query leaves the buffer empty, which does not match, so the answer is false.
    return lstrcmpiA(name, TRACKBAR_CLASSA) == 0;
}

bool SendEditCommand(HWND edit, EditCommand command)
{
    if (!edit || !IsWindow(edit)) return false;
    // Indexed by the enum value, so the order must follow EditCommand.
    static const UINT kMessages[] = {WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR};
    SendMessageA(edit, kMessages[static_cast<int>(command)], 0, 0);
    return true;
}

int ComboBox::AddItem(const std::string& text, LONG_PTR data) const
{
    const auto index = SendMessageA(m_hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // A sorted list may put the text anywhere, so the data goes to the index that came back. A
    // negative error code is returned as it is.
    if (index >= 0) SendMessageA(m_hwnd, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
    return static_cast<int>(index);
}

std::string ComboBox::ItemText(int index) const
{
    // The length is asked first because CB_GETLBTEXT takes no buffer size and would write past a
    // short one.
    const auto len = SendMessageA(m_hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (len < 0) return {};
    std::string s(static_cast<size_t>(len) + 1, '\0');
    SendMessageA(m_hwnd, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(len));
    return s;
}

int TabStrip::AddTab(const std::string& caption) const
{
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(caption.c_str());
    // Inserting at the current count appends: with 3 tabs the new one gets index 3.
    return static_cast<int>(
        SendMessageA(m_hwnd, TCM_INSERTITEMA, static_cast<WPARAM>(Count()), reinterpret_cast<LPARAM>(&item)));
}

std::string TabStrip::Caption(int index) const
{
    char buf[256] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    SendMessageA(m_hwnd, TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return buf;
}

void TabStrip::SetCaption(int index, const std::string& caption) const
{
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(caption.c_str());
    SendMessageA(m_hwnd, TCM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

ToolTips::~ToolTips()
{
    // The window may already have gone with its owner, so the handle is checked first.
    if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
}

bool ToolTips::Create(HWND form)
{
    if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
    m_owner = form;
    // The remembered tip belonged to the old window; left in place, it would make SetTip skip the
    // first call for the new one.
    m_lastControl = nullptr;
    m_lastText.clear();
    m_hwnd = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    return m_hwnd != nullptr;
}

void ToolTips::SetTip(HWND control, const std::string& text)
{
    // Only the latest control and text are remembered, so setting tips on two controls in turn
    // sends messages every time.
    if (control == m_lastControl && text == m_lastText && IsWindow(m_hwnd)) return;
    m_lastControl = control;
    m_lastText = text;
    TTTOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // The tool is identified by its window handle, and the tool tip subclasses that window to see
    // the mouse itself.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = m_owner;
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    ti.lpszText = nullptr;  // a text pointer here would be written to
    // This answer decides between changing an existing tool and adding a new one.
    const bool known = SendMessageA(m_hwnd, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
    ti.lpszText = const_cast<char*>(text.c_str());
    SendMessageA(m_hwnd, known ? TTM_UPDATETIPTEXTA : TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

std::string ToolTips::Tip(HWND control) const
{
    char buf[512] = {};
    TTTOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_owner;
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    ti.lpszText = buf;
    SendMessageA(m_hwnd, TTM_GETTEXTA, sizeof buf, reinterpret_cast<LPARAM>(&ti));
    return buf;
}

ImageList::~ImageList()
{
    if (m_list) ImageList_Destroy(m_list);
}

// Replaces any earlier list along with its keys. Handles given out before are no longer valid and
// must be fetched again.
bool ImageList::Create(int cx, int cy)
{
    if (m_list) ImageList_Destroy(m_list);
    m_keys.clear();
    m_list = ImageList_Create(cx, cy, ILC_COLOR32 | ILC_MASK, 4, 4);
    return m_list != nullptr;
}

int ImageList::Add(const std::string& key, HICON icon)
{
    if (m_keys.count(key)) throw KeyError(KeyError::Duplicate, key);
    const int index = ImageList_AddIcon(m_list, icon);
    if (index < 0) throw std::runtime_error("image not added: " + key);
    // Recorded only after the image is in, so a failed add leaves the key free.
    m_keys.emplace(key, index);
    return index;
}

int ImageList::Index(const std::string& key) const
{
    auto it = m_keys.find(key);
    return it == m_keys.end() ? -1 : it->second;
}

bool Subclass::Install(HWND hwnd, Handler handler)
{
    Remove();
    m_handler = std::move(handler);
    // The object's address serves as the id, so several Subclass objects can sit on one window. On
    // failure m_hwnd stays null and Installed reports false.
    if (!SetWindowSubclass(hwnd, Proc, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this)))
        return false;
    m_hwnd = hwnd;
    return true;
}

void Subclass::Remove()
{
    if (!m_hwnd) return;
    RemoveWindowSubclass(m_hwnd, Proc, reinterpret_cast<UINT_PTR>(this));
    m_hwnd = nullptr;
}

LRESULT CALLBACK Subclass::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR ref)
{
    auto* self = reinterpret_cast<Subclass*>(ref);
    LRESULT result = 0;
    bool handled = false;
    if (self->m_handler) {
        auto handler = self->m_handler;  // the handler may remove or replace itself
        Guarded([&] { handled = handler(hwnd, msg, wParam, lParam, result); });
    }
    // WM_NCDESTROY is the window's last message. The handler has seen it by now, and the hook must
    // come off before the handle is dead.
    if (msg == WM_NCDESTROY && self->m_hwnd == hwnd) self->Remove();
    return handled ? result : DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace ui
