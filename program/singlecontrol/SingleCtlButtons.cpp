// The picture buttons of the single-projector window: faces, presses by
// mouse and keyboard, arrow walks and the commands their clicks send.
#include <windows.h>

#include "singlecontrol/ButtonFaces.h"
#include "singlecontrol/SelSignal.h"
#include "singlecontrol/SingleCtlDisp.h"
#include "singlecontrol/SingleCtlFaces.h"
#include "singlecontrol/frmSingleCtl.h"

namespace {

// Draws the faces into the list on first use. The flag takes the result of DrawFaces, so after a
// false result the next call draws again.
ui::ImageList& Drawn(ui::ImageList& list, bool& drawn, const std::vector<std::string>& keys, int w, int h)
{
    if (!drawn) drawn = DrawFaces(list, keys, w, h);
    return list;
}

bool IsPressKey(int vk)
{
    return vk == VK_SPACE || vk == VK_RETURN;
}

}  // namespace

const ui::ImageList& OnOffFaceList()
{
    static ui::ImageList list;
    static bool drawn = false;
    return Drawn(list, drawn, OnOffFaceKeys(), 30, 17);
}

const ui::ImageList& InputFaceList(bool newModels)
{
    // One list for each set of face keys, kept for the life of the program, so the returned
    // reference stays valid.
    static ui::ImageList lists[2];
    static bool drawn[2] = {false, false};
    const int i = newModels ? 1 : 0;
    return Drawn(lists[i], drawn[i], InputFaceKeys(newModels), 62, 32);
}

// Gives 1 or 0 for whether the button's tag marks the current state, and -1 when the index is out
// of range or the button has no window.
int FaceCurrent(const ui::PictureButtons& group, int index)
{
    if (index < 0 || index >= group.Count() || !IsWindow(group.Hwnd(index))) return -1;
    return FaceIsCurrent(group.Tag(index)) ? 1 : 0;
}

void SetButtonFace(ui::PictureButtons& group, int index, bool pressed)
{
    // The tag holds the button's state, and PressedFace returns an empty string when there is no
    // such change to make. A repeated key-down or a release without a press therefore leaves the
    // button as it is.
    const std::string tag = PressedFace(group.Tag(index), pressed);
    if (tag.empty()) return;
    group.SetPicture(index, tag);  // a face the list lacks keeps the old picture
    group.SetTag(index, tag);
}

// The six buttons are walked as three rows of two, going round at the ends: Down from 3 gives 5,
// Down from 5 gives 1, and Left or Right swaps the two of a row.
int MuteWalk(int i, int vk)
{
    switch (vk) {
        case VK_UP:
            return i == 0 ? 4 : i == 1 ? 5 : i - 2;
        case VK_DOWN:
            return i == 4 ? 0 : i == 5 ? 1 : i + 2;
        case VK_LEFT:
        case VK_RIGHT:
            return i % 2 == 0 ? i + 1 : i - 1;
        default:
            return i;
    }
}

// With two buttons, either direction leads to the other one.
int PowerWalk(int i, int vk)
{
    if (vk != VK_LEFT && vk != VK_RIGHT) return i;
    return i == 0 ? 1 : 0;
}

void frmSingleCtlForm::PictureKeyDown(ui::PictureButtons& group, int index, int vk)
{
    // The key-down just shows the pressed face; the command goes out in PictureKeyUp.
    if (IsPressKey(vk)) {
        SetButtonFace(group, index, true);
        return;
    }
    int to = index;
    if (&group == &picPower) {
        to = PowerWalk(index, vk);
    } else if (&group == &picMute) {
        to = MuteWalk(index, vk);
    } else {
        // Buttons scrolled out of the input area are walked to and scrolled in.
        const bool scrolls = selSignalGrid.Scrolls();
        std::vector<bool> visible;
        for (int j = 0; j < group.Count(); ++j)
            visible.push_back(scrolls || IsWindowVisible(group.Hwnd(j)) != FALSE);
        to = SelSignalWalk(selSignalTab, visible, index, vk);
        // The target is scrolled into view before the focus moves to it below.
        if (to != index) SelSignalMakeVisible(to);
    }
    if (to != index) group.SetFocus(to);
}

void frmSingleCtlForm::PictureKeyUp(ui::PictureButtons& group, int index, int vk)
{
    if (!IsPressKey(vk)) return;
    const std::string tag = group.Tag(index);
    // Only a button still showing a pressed face (2 or 3) sends its command. A key-up after
    // PictureLostFocus has released the face, or one whose key-down went elsewhere, does nothing.
    if (tag.empty() || (tag.back() != '2' && tag.back() != '3')) return;
    // The face is released before the click handler runs, so the handler finds the button in its
    // unpressed state.
    SetButtonFace(group, index, false);
    if (&group == &picPower)
        picPower_Click(index);
    else if (&group == &picMute)
        picMute_Click(index);
    else
        picSelSignal_Click(index);
}

// A press that loses the focus is released without a command.
void frmSingleCtlForm::PictureLostFocus(ui::PictureButtons& group, int index)
{
    const std::string tag = group.Tag(index);
    if (!tag.empty() && (tag.back() == '2' || tag.back() == '3')) SetButtonFace(group, index, false);
}

void frmSingleCtlForm::RouteEvents()
{
    OnClick(kCmdExit, [this] { cmdExit_Click(); });
    OnClick(kCmdRefresh, [this] { cmdRefresh_Click(); });
    OnNotifyCode(kTbsPjInfo, TCN_SELCHANGE, [](NMHDR*) -> LRESULT {
        SingleCtlInfoTabShow();
        return 0;
    });
    ui::PictureButtons* groups[] = {&picPower, &picMute, &picSelSignal};
    for (ui::PictureButtons* g : groups) {
        // The handlers outlive this loop. They capture the group member through this reference and
        // not the loop pointer, so the form must live as long as its buttons can raise events.
        ui::PictureButtons& group = *g;
        group.SetFocusFrame(Item(kShpFocus));
        if (g == &picPower) group.OnClick([this](int i) { picPower_Click(i); });
        if (g == &picMute) group.OnClick([this](int i) { picMute_Click(i); });
        if (g == &picSelSignal) group.OnClick([this](int i) { picSelSignal_Click(i); });
        // Mouse presses change just the face here, as their command comes through OnClick. The
        // keyboard path has no such event and calls the click handlers itself.
        group.OnMouseDown([&group](int i, const ui::MouseArgs& e) {
            if (e.button == 1 && e.shift == 0) SetButtonFace(group, i, true);
        });
        group.OnMouseUp([&group](int i, const ui::MouseArgs& e) {
            if (e.button == 1 && e.shift == 0) SetButtonFace(group, i, false);
        });
        group.OnKeyDown([this, &group](int i, int vk, int) { PictureKeyDown(group, i, vk); });
        group.OnKeyUp([this, &group](int i, int vk, int) { PictureKeyUp(group, i, vk); });
        group.OnLostFocus([this, &group](int i) { PictureLostFocus(group, i); });
    }
}
