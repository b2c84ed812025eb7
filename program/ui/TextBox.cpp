#include "ui/TextBox.h"

#include "ui/Form.h"

namespace ui {

void DigitsOnly(int& ch)
{
    if (ch != VK_BACK && (ch < '0' || ch > '9')) ch = 0;
}

void TextBox::Attach(HWND hwnd)
{
    m_hwnd = hwnd;
    m_hook.Remove();
    if (!hwnd) return;
    m_hook.Install(hwnd, [this](HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (!Filter(msg, wParam)) {
            result = 0;
            return true;  // refused: the box never sees it
        }
        if (msg != WM_CHAR && msg != WM_KEYDOWN && msg != WM_KEYUP) return false;
        if (!IsWindow(h)) return true;                     // a handler unloaded the form
        result = DefSubclassProc(h, msg, wParam, lParam);  // with the key a handler may have changed
        return true;
    });
}

bool TextBox::Create(Form& form, int id, int x, int y, int w, int h, DWORD style)
{
    Attach(form.AddControl("EDIT", id, "", WS_VISIBLE | WS_TABSTOP | style, x, y, w, h, WS_EX_CLIENTEDGE));
    return m_hwnd != nullptr;
}

// False when a handler refused the key.
bool TextBox::Filter(UINT msg, WPARAM& wParam)
{
    int key = static_cast<int>(wParam);
    if (msg == WM_CHAR && m_keyPress) {
        auto h = m_keyPress;  // a handler may replace itself
        h(key);
    } else if (msg == WM_KEYDOWN && m_keyDown) {
        auto h = m_keyDown;
        h(key, ShiftState());
    } else if (msg == WM_KEYUP && m_keyUp) {
        auto h = m_keyUp;
        h(key, ShiftState());
    } else {
        return true;
    }
    if (key == 0) return false;
    wParam = static_cast<WPARAM>(key);
    return true;
}

void TextBox::Select(int start, int length) const
{
    SendMessageA(m_hwnd, EM_SETSEL, static_cast<WPARAM>(start),
                 length < 0 ? static_cast<LPARAM>(-1) : static_cast<LPARAM>(start + length));
}

int TextBox::SelStart() const
{
    DWORD start = 0, end = 0;
    SendMessageA(m_hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(start);
}

int TextBox::SelLength() const
{
    DWORD start = 0, end = 0;
    SendMessageA(m_hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(end - start);
}

std::string TextBox::SelText() const
{
    const std::string text = Text();
    const auto start = static_cast<size_t>(SelStart());
    return start < text.size() ? text.substr(start, static_cast<size_t>(SelLength())) : std::string();
}

void TextBox::ReplaceSel(const std::string& text) const
{
    SendMessageA(m_hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

ControlBinding Bind(TextBox& box)
{
    return {kEdit,
            [](Form& form, void* w, const ControlSpec& row, const PixelRect& at) {
                const DWORD style = row.hidden ? row.style & ~WS_VISIBLE : row.style | WS_VISIBLE;
                HWND hwnd = form.AddControl(kEdit, row.id, row.text ? row.text : "", style, at.x, at.y, at.w,
                                            at.h, row.exStyle);
                static_cast<TextBox*>(w)->Attach(hwnd);
                return hwnd != nullptr;
            },
            &box};
}

void TextBoxArray::Attach(const Form& form, int firstId, int count)
{
    m_boxes.clear();
    for (int i = 0; i < count; ++i) {
        m_boxes.push_back(std::make_unique<TextBox>());
        m_boxes.back()->Attach(form.Item(firstId + i));
    }
}

int TextBoxArray::IndexOf(HWND hwnd) const
{
    for (size_t i = 0; i < m_boxes.size(); ++i)
        if (hwnd && m_boxes[i]->Hwnd() == hwnd) return static_cast<int>(i);
    return -1;
}

void TextBoxArray::OnKeyPress(std::function<void(int index, int& ch)> h)
{
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->OnKeyPress([h, i](int& ch) { h(static_cast<int>(i), ch); });
}

void TextBoxArray::OnKeyDown(std::function<void(int index, int& vk, int shift)> h)
{
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->OnKeyDown([h, i](int& vk, int shift) { h(static_cast<int>(i), vk, shift); });
}

void TextBoxArray::OnKeyUp(std::function<void(int index, int& vk, int shift)> h)
{
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->OnKeyUp([h, i](int& vk, int shift) { h(static_cast<int>(i), vk, shift); });
}

}  // namespace ui
