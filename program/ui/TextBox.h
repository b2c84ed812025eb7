#pragma once
// Edit boxes: length limit, selection, read-only, and key handlers that see
// every typed character (and key down / up) before the box does, one box at a
// time or for a whole control array with the element's index.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/Layout.h"

namespace ui {

// Key handlers take the key by reference: 0 refuses it (the box never sees it).
// A typed character is its ANSI code; a double-byte character comes once, as
// its two bytes in one negative 16-bit value (lead byte high), and is refused
// or taken whole.
using KeyPressHandler = std::function<void(int& ch)>;
using KeyHandler = std::function<void(int& vk, int shift)>;

// Key filters for the common cases.
void DigitsOnly(int& ch);  // "0" to "9" and Backspace pass

class TextBox : public Control {
 public:
    TextBox() = default;
    TextBox(const TextBox&) = delete;
    TextBox& operator=(const TextBox&) = delete;

    // A box made by the form (class EDIT); the handlers hook it until it goes.
    void Attach(HWND hwnd);
    bool Create(Form& form, int id, int x, int y, int w, int h, DWORD style = ES_AUTOHSCROLL);

    // The box's limit (0: the system's): typed text counts it in ANSI bytes,
    // two for a double-byte character.
    void SetMaxLength(int chars) const { SendMessageA(m_hwnd, EM_LIMITTEXT, static_cast<WPARAM>(chars), 0); }
    int MaxLength() const { return static_cast<int>(SendMessageA(m_hwnd, EM_GETLIMITTEXT, 0, 0)); }
    void SetReadOnly(bool on) const { SendMessageA(m_hwnd, EM_SETREADONLY, on ? TRUE : FALSE, 0); }
    bool ReadOnly() const { return (GetWindowLongPtrA(m_hwnd, GWL_STYLE) & ES_READONLY) != 0; }
    // Selection in characters of the box (the caret is at start + length).
    void Select(int start, int length) const;
    void SelectAll() const { Select(0, -1); }
    int SelStart() const;
    int SelLength() const;
    std::string SelText() const;
    void ReplaceSel(const std::string& text) const;

    void OnKeyPress(KeyPressHandler h) { m_keyPress = std::move(h); }
    void OnKeyDown(KeyHandler h) { m_keyDown = std::move(h); }
    void OnKeyUp(KeyHandler h) { m_keyUp = std::move(h); }

 private:
    bool Filter(UINT msg, WPARAM& wParam);
    LRESULT Typed(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool ByteRoom(HWND hwnd, int bytes) const;
    void InsertDoubleByte(HWND hwnd, WORD code) const;

    KeyPressHandler m_keyPress;
    KeyHandler m_keyDown, m_keyUp;
    Subclass m_hook;
    BYTE m_lead = 0;  // first byte of a double-byte character, until its second
};

// A row of a control table (class EDIT) that hooks the box.
ControlBinding Bind(TextBox& box);

// Consecutive ids first .. first+count-1 as one control array: the handlers get
// the element's index.
class TextBoxArray {
 public:
    void Attach(const Form& form, int firstId, int count);
    int Count() const { return static_cast<int>(m_boxes.size()); }
    TextBox& operator[](int index) { return *m_boxes.at(static_cast<size_t>(index)); }
    int IndexOf(HWND hwnd) const;  // -1 when not one of them

    void OnKeyPress(std::function<void(int index, int& ch)> h);
    void OnKeyDown(std::function<void(int index, int& vk, int shift)> h);
    void OnKeyUp(std::function<void(int index, int& vk, int shift)> h);

 private:
    std::vector<std::unique_ptr<TextBox>> m_boxes;
};

}  // namespace ui
