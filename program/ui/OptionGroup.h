#pragma once
// Option buttons in groups, and frames. Every control stays a direct child of
// the form, so its notifications reach the form's routes: an option group is a
// control array of radio buttons whose checks this class keeps exclusive, and a
// frame is a group box plus the controls it governs, enabled together.
#include <windows.h>

#include <functional>
#include <unordered_map>
#include <vector>

#include "ui/Controls.h"

namespace ui {

class Form;

// Radio buttons with consecutive ids (made with BS_RADIOBUTTON: the group, not
// the dialog manager, decides the checks). A click on an unchosen button, or
// SetValue with a new index, checks it, clears the others and runs the handler.
class OptionGroup {
 public:
    // Routes the buttons' clicks; call from the form's OnLoad.
    void Attach(Form& form, int firstId, int count, std::function<void(int index)> onChoose = {});
    int Count() const { return m_count; }
    HWND Button(int index) const;
    int Value() const;  // the chosen index, -1 none
    void SetValue(int index);

 private:
    const Form* m_form = nullptr;
    int m_first = 0;
    int m_count = 0;
    std::function<void(int)> m_onChoose;
};

// A group box and the controls it governs (ids of the form, and frames inside
// it). Each member keeps its own enabled flag: it is enabled on screen when its
// own flag and every frame around it are on, as with nested containers.
class Frame : public Control {
 public:
    void Attach(const Form& form, int boxId, std::vector<int> memberIds);
    bool Create(Form& form, int id, const std::string& caption, int x, int y, int w, int h,
                std::vector<int> memberIds);
    void AddFrame(Frame& inner);

    void SetEnabled(bool on);
    bool Enabled() const { return m_own; }  // own flag, as set
    // Shows or hides the box with its members and inner frames.
    void SetVisible(bool on);
    // A member's own flag; the screen follows the frames around it.
    void SetItemEnabled(int id, bool on);
    bool ItemEnabled(int id) const;

 private:
    void Apply();
    bool Effective() const { return m_own && (!m_outer || m_outer->Effective()); }

    const Form* m_form = nullptr;
    Frame* m_outer = nullptr;
    bool m_own = true;
    std::vector<int> m_members;
    std::unordered_map<int, bool> m_memberOwn;
    std::vector<Frame*> m_inner;
};

}  // namespace ui
