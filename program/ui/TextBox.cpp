#include "ui/TextBox.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "ui/Form.h"

namespace ui {

void DigitsOnly(int& ch)
{
    if (ch != VK_BACK && (ch < '0' || ch > '9')) ch = 0;
}

void TextBox::Attach(HWND hwnd)
{
    m_hwnd = hwnd;
    m_lead = 0;
    m_hook.Remove();
    if (!hwnd) return;
    m_hook.Install(hwnd, [this](HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (msg == WM_CHAR || msg == WM_IME_CHAR) {
            result = Typed(h, msg, wParam, lParam);
            return true;
        }
        if (msg != WM_KEYDOWN && msg != WM_KEYUP) return false;
        result = 0;
        if (Filter(msg, wParam) && IsWindow(h))  // a handler may refuse the key or unload the form
            result = DefSubclassProc(h, msg, wParam, lParam);
        return true;
    });
}

namespace {

// The ANSI code of a character as the key handlers take it: one byte, or the
// two bytes of a double-byte character as a negative 16-bit value (lead byte
// high). A character the code page lacks becomes its default character.
int AnsiCode(wchar_t ch)
{
    char bytes[2] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, &ch, 1, bytes, 2, nullptr, nullptr);
    if (n == 2) return static_cast<int16_t>((static_cast<BYTE>(bytes[0]) << 8) | static_cast<BYTE>(bytes[1]));
    return n == 1 ? static_cast<BYTE>(bytes[0]) : '?';
}

// The UTF-16 character of an ANSI code (as above).
wchar_t WideChar(int code)
{
    const auto word = static_cast<WORD>(code);
    const bool twoBytes = code < 0 || code > 0xFF;
    const char bytes[2] = {static_cast<char>(twoBytes ? HIBYTE(word) : LOBYTE(word)),
                           static_cast<char>(LOBYTE(word))};
    wchar_t ch = 0;
    return MultiByteToWideChar(CP_ACP, 0, bytes, twoBytes ? 2 : 1, &ch, 1) == 1 ? ch : L'?';
}

}  // namespace

// A character typed into the box: the handler sees a double-byte character
// once, whole, and the box gets both bytes or neither. An ANSI box gets it as
// one WM_CHAR or WM_IME_CHAR with the lead byte high, or as two WM_CHAR in a
// row. A Unicode box (the common controls' edit box, which the program's
// manifest asks for, takes only UTF-16) gets one UTF-16 character, which is
// made its ANSI code for the handler.
LRESULT TextBox::Typed(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const bool unicode = IsWindowUnicode(hwnd) != FALSE;
    const bool packed = !unicode && wParam > 0xFF && IsDBCSLeadByte(HIBYTE(LOWORD(wParam)));
    if (msg == WM_CHAR && !unicode && !packed && !m_lead && wParam <= 0xFF &&
        IsDBCSLeadByte(static_cast<BYTE>(wParam))) {
        m_lead = static_cast<BYTE>(wParam);  // the second byte follows in the next WM_CHAR
        return 0;
    }
    const BYTE lead = m_lead;
    m_lead = 0;
    int code = static_cast<int>(wParam);
    if (unicode)
        code = AnsiCode(static_cast<wchar_t>(wParam));
    else if (packed || lead)
        code = static_cast<int16_t>(packed ? LOWORD(wParam) : (lead << 8) | static_cast<BYTE>(wParam));
    WPARAM key = static_cast<WPARAM>(static_cast<LONG_PTR>(code));
    if (!Filter(WM_CHAR, key) || !IsWindow(hwnd)) return 0;
    const int typed = static_cast<int>(static_cast<LONG_PTR>(key));
    const bool doubleByte = typed < 0 || typed > 0xFF;
    if ((doubleByte || (typed >= 0x20 && typed != 0x7F)) && !ByteRoom(hwnd, doubleByte ? 2 : 1)) return 0;
    if (unicode) {
        // The character as typed when the handler left it so: the code page may lack it.
        const WPARAM ch = typed == code ? wParam : static_cast<WPARAM>(WideChar(typed));
        return DefSubclassProc(hwnd, WM_CHAR, ch, lParam);
    }
    if (!doubleByte) return DefSubclassProc(hwnd, WM_CHAR, key, lParam);
    InsertDoubleByte(hwnd, static_cast<WORD>(typed));
    return 0;
}

// Whether a typed character of that many ANSI bytes fits the box's limit,
// which counts bytes: the names the boxes edit are measured in bytes, and a
// Unicode box would count a double-byte character as one. The selection is
// replaced by the character. Both of Wine's edit boxes give the selection in
// UTF-16 units, also to an ANSI caller.
bool TextBox::ByteRoom(HWND hwnd, int bytes) const
{
    const auto limit = static_cast<int>(SendMessageW(hwnd, EM_GETLIMITTEXT, 0, 0));
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(std::max(0, GetWindowTextW(hwnd, text.data(), length + 1))));
    DWORD start = 0, end = 0;
    SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
    end = std::clamp<DWORD>(end, start, static_cast<DWORD>(text.size()));
    text.erase(start, end - start);
    const int kept = text.empty() ? 0
                                  : WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                                        nullptr, 0, nullptr, nullptr);
    return kept + bytes <= limit;
}

// Wine passes a WM_CHAR on to an ANSI box's own procedure byte by byte, which
// splits a double-byte character: it replaces the selection instead, within
// the box's limit (which EM_REPLACESEL keeps) and not in a read-only box.
void TextBox::InsertDoubleByte(HWND hwnd, WORD code) const
{
    if (GetWindowLongPtrA(hwnd, GWL_STYLE) & ES_READONLY) return;
    const char text[3] = {static_cast<char>(HIBYTE(code)), static_cast<char>(LOBYTE(code)), '\0'};
    SendMessageA(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
}

bool TextBox::Create(Form& form, int id, int x, int y, int w, int h, DWORD style)
{
    Attach(form.AddControl("EDIT", id, "", WS_VISIBLE | WS_TABSTOP | style, x, y, w, h, WS_EX_CLIENTEDGE));
    return m_hwnd != nullptr;
}

// False when a handler refused the key; a handler that throws refuses it.
bool TextBox::Filter(UINT msg, WPARAM& wParam)
{
    int key = static_cast<int>(static_cast<LONG_PTR>(wParam));
    try {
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
    } catch (const std::exception& e) {
        ReportHandlerError(e.what());
        key = 0;
    } catch (...) {
        ReportHandlerError("unknown exception");
        key = 0;
    }
    if (key == 0) return false;
    wParam = static_cast<WPARAM>(static_cast<LONG_PTR>(key));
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
