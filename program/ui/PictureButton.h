#pragma once
// Picture buttons as a control array: child windows that take the focus (tab
// stop, arrow keys, Space and Enter reach them), paint a face picture from a
// keyed image list, and report click, mouse down / up, key down / up and focus
// with their index. A focus frame, when given, is moved around the button that
// has the focus and hidden when none has it.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Layout.h"

namespace ui {

class PictureButtons {
 public:
    static constexpr const char* kClassName = "KestrunePictureButton";
    // The window class, for forms that create the buttons from their table.
    static bool RegisterWindowClass();

    PictureButtons() = default;
    ~PictureButtons();
    PictureButtons(const PictureButtons&) = delete;
    PictureButtons& operator=(const PictureButtons&) = delete;

    // Takes the buttons with ids first .. first+count-1 that the form made.
    void Attach(Form& form, int firstId, int count);
    // Makes one more button (id first + Count()); its index, -1 on failure.
    int Add(Form& form, int firstId, int x, int y, int w, int h);
    int Count() const { return static_cast<int>(m_buttons.size()); }
    HWND Hwnd(int index) const;
    int IndexOf(HWND hwnd) const;
    void SetFocus(int index) const;
    int FocusIndex() const;  // the button with the focus, -1 none

    // Pictures by key (not owned; must outlive the buttons).
    void SetImageList(const ImageList* images) { m_images = images; }
    // False when the image list lacks the key: the old picture stays.
    bool SetPicture(int index, const std::string& imageKey);
    // Free text per button (the face name the forms keep in it).
    void SetTag(int index, const std::string& tag);
    std::string Tag(int index) const;

    // A frame control drawn 2 pixels outside the focused button.
    void SetFocusFrame(HWND frame) { m_frame = frame; }

    void OnClick(std::function<void(int index)> h) { m_click = std::move(h); }
    void OnMouseDown(std::function<void(int index, const MouseArgs&)> h) { m_mouseDown = std::move(h); }
    void OnMouseUp(std::function<void(int index, const MouseArgs&)> h) { m_mouseUp = std::move(h); }
    void OnKeyDown(std::function<void(int index, int vk, int shift)> h) { m_keyDown = std::move(h); }
    void OnKeyUp(std::function<void(int index, int vk, int shift)> h) { m_keyUp = std::move(h); }
    void OnGotFocus(std::function<void(int index)> h) { m_gotFocus = std::move(h); }
    void OnLostFocus(std::function<void(int index)> h) { m_lostFocus = std::move(h); }

 private:
    struct Button {
        HWND hwnd = nullptr;
        int image = -1;
        std::string tag;
    };
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND hwnd, int index, UINT msg, WPARAM wParam, LPARAM lParam);
    friend ControlBinding Bind(PictureButtons& buttons);
    void Take(HWND hwnd);
    void DropStale();
    void Paint(HWND hwnd, int index);
    void Mouse(HWND hwnd, int index, UINT msg, WPARAM wParam, LPARAM lParam);
    void FocusFrame(HWND button, bool show) const;

    std::vector<Button> m_buttons;
    const ImageList* m_images = nullptr;
    HWND m_frame = nullptr;
    bool m_pressed = false;  // the left button went down on one of them
    std::function<void(int)> m_click, m_gotFocus, m_lostFocus;
    std::function<void(int, const MouseArgs&)> m_mouseDown, m_mouseUp;
    std::function<void(int, int, int)> m_keyDown, m_keyUp;
};

// A row of a control table that makes the next button of the array (rows in
// index order, consecutive ids; WS_TABSTOP is added).
ControlBinding Bind(PictureButtons& buttons);

}  // namespace ui
