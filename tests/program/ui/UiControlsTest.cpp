// Text boxes, option groups and frames, picture buttons, scroll bars and
// sliders, driven by messages and read back with the controls' own messages.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SolidIcon.h"
#include "UiTestForm.h"
#include "ui/Controls.h"
#include "ui/Layout.h"
#include "ui/OptionGroup.h"
#include "ui/PictureButton.h"
#include "ui/TextBox.h"

namespace {

// Feeds mouse, key, character and scroll messages to text boxes, option groups, frames, picture
// buttons, scroll bars and sliders, then compares the controls' state with the events their
// handlers recorded. The forms create their controls while loading and install handlers that
// append to vectors, so a test can check the order of events as well as their number. Control
// arrays take consecutive ids from a base constant, and their handlers receive the index, not the
// id. Sent messages are handled before the call returns; the picture button test also posts keys,
// which wait until the message pump runs.
void Type(HWND box, const std::string& keys)
{
    // The cast to BYTE keeps a char above 127 from being sign-extended in the WPARAM. WM_CHAR
    // alone brings no key-down message, so these keys reach the key-press filters but not the
    // key-down handler.
    for (char c : keys) SendMessageA(box, WM_CHAR, static_cast<BYTE>(c), 1);
}

// The one-setting dialog's boxes: a name, four address parts, a port.
class TextForm : public UiTestForm {
 public:
    static constexpr int kTxtSetName = 100, kTxtIpInp = 110, kTxtPort = 120, kTxtNote = 130;
    TextForm() : UiTestForm("KestruneUiTextForm") {}
    ui::TextBox txtSetName, txtPort, txtNote;
    ui::TextBoxArray txtIpInp;
    std::vector<int> filteredBy;  // index of the address box each typed key went through
    std::vector<int> keyUps;

 protected:
    void OnLoad() override
    {
        // From a control table, as the forms make them.
        const ui::ControlSpec table[] = {
            {ui::Bind(txtSetName), kTxtSetName, 150, 150, 3000, 330, WS_TABSTOP | ES_AUTOHSCROLL},
            {ui::Bind(ui::kEdit), kTxtIpInp, 150, 600, 600, 330, WS_TABSTOP},
            {ui::Bind(ui::kEdit), kTxtIpInp + 1, 900, 600, 600, 330, WS_TABSTOP},
            {ui::Bind(ui::kEdit), kTxtIpInp + 2, 1650, 600, 600, 330, WS_TABSTOP},
            {ui::Bind(ui::kEdit), kTxtIpInp + 3, 2400, 600, 600, 330, WS_TABSTOP},
        };
        ui::CreateControls(*this, table);
        txtSetName.SetMaxLength(32);
        // Attach is given ids only, so the boxes 110 to 113 must already have been created from
        // the table.
        txtIpInp.Attach(*this, kTxtIpInp, 4);
        for (int i = 0; i < 4; ++i) txtIpInp[i].SetMaxLength(3);
        txtIpInp.OnKeyPress([this](int index, int& ch) {
            // Recorded before the filter decides, so refused keys are counted too. Setting ch to 0
            // drops the key.
            filteredBy.push_back(index);
            if (ch == '.') ch = 0;
        });
        // Right arrow at the end of a part goes on to the next part.
        txtIpInp.OnKeyDown([this](int index, int& vk, int) {
            ui::TextBox& box = txtIpInp[index];
            // The test for index < 3 keeps index + 1 within the four boxes; in the last box the
            // arrow stays with the edit control.
            if (vk == VK_RIGHT && index < 3 && box.SelStart() == static_cast<int>(box.Text().size())) {
                txtIpInp[index + 1].SetFocus();
                txtIpInp[index + 1].SelectAll();
                // Swallows the key, or the old box would process the arrow as well.
                vk = 0;
            }
        });
        // Packs box and key into one number: VK_RIGHT is 39, so a release in box 2 would give
        // 2039.
        txtIpInp.OnKeyUp([this](int index, int& vk, int) { keyUps.push_back(index * 1000 + vk); });
        txtPort.Create(*this, kTxtPort, 10, 70, 100, 22);
        txtPort.OnKeyPress(ui::DigitsOnly);
        txtNote.Create(*this, kTxtNote, 10, 100, 100, 22);
        txtNote.SetReadOnly(true);
    }
};

TEST(UiTextBox, LimitsKeyFiltersAndReadOnly)
{
    TextForm f;
    ASSERT_TRUE(f.Open());
    // In the port box a and - are refused, which leaves 1234, and the backspace, which passes the
    // digit filter, makes it 123. The address boxes drop the dot and stop at three characters. The
    // name keeps 32 of 36 characters: ten digits and the letters a to v.
    struct Case {
        HWND box;
        const char* typed;
        const char* text;
    } cases[] = {
        {f.txtPort.Hwnd(), "12a3-4\b", "123"},
        {f.txtIpInp[1].Hwnd(), "1.2345", "123"},
        {f.txtIpInp[2].Hwnd(), "4.5", "45"},
        {f.txtNote.Hwnd(), "abc", ""},
        {f.txtSetName.Hwnd(), "0123456789abcdefghijklmnopqrstuvwxyz", "0123456789abcdefghijklmnopqrstuv"},
    };
    for (const Case& c : cases) {
        Type(c.box, c.typed);
        EXPECT_EQ(ui::WindowText(c.box), c.text) << c.typed;
    }
    // Six keys were typed into box 1 and three into box 2; the dots and the digits past the length
    // limit count as well.
    EXPECT_EQ(f.filteredBy, (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(f.txtIpInp[1].MaxLength(), 3);
    EXPECT_EQ(SendMessageA(f.txtSetName.Hwnd(), EM_GETLIMITTEXT, 0, 0), 32);
    EXPECT_TRUE(f.txtNote.ReadOnly());
    f.txtNote.SetReadOnly(false);
    Type(f.txtNote.Hwnd(), "ok");
    EXPECT_EQ(f.txtNote.Text(), "ok");
    // A pasted text is not typed: the key filter does not see it.
    f.txtPort.ReplaceSel("x");
    EXPECT_EQ(f.txtPort.Text(), "123x");
}

TEST(UiTextBox, SelectionAndKeysOfAControlArray)
{
    TextForm f;
    ASSERT_TRUE(f.Open());
    f.Show();
    f.txtSetName.SetText("192.168");
    // Select takes a start and a length, while EM_GETSEL reports an end: 2 + 3 = 5.
    f.txtSetName.Select(2, 3);
    DWORD start = 0, end = 0;
    SendMessageA(f.txtSetName.Hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(f.txtSetName.SelText(), "2.1");
    Type(f.txtSetName.Hwnd(), "X");  // replaces the selection
    EXPECT_EQ(f.txtSetName.Text(), "19X68");
    EXPECT_EQ(f.txtSetName.SelStart(), 3);
    EXPECT_EQ(f.txtSetName.SelLength(), 0);

    f.txtIpInp[1].SetText("168");
    f.txtIpInp[0].SetFocus();
    Type(f.txtIpInp[0].Hwnd(), "10");
    HWND box0 = f.txtIpInp[0].Hwnd();
    SendMessageA(box0, WM_KEYDOWN, VK_RIGHT, 0);
    // Sent to the old box although the focus has moved, so the release is logged with index 0,
    // that is 0 * 1000 + 39.
    SendMessageA(box0, WM_KEYUP, VK_RIGHT, 0);
    EXPECT_EQ(GetFocus(), f.txtIpInp[1].Hwnd());
    EXPECT_EQ(f.txtIpInp[1].SelLength(), 3);
    EXPECT_EQ(f.keyUps, (std::vector<int>{VK_RIGHT}));
    // Not at the end of the text: the arrow moves the caret inside the box.
    f.txtIpInp[1].Select(0, 0);
    SendMessageA(f.txtIpInp[1].Hwnd(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(GetFocus(), f.txtIpInp[1].Hwnd());
    EXPECT_EQ(f.txtIpInp[1].SelStart(), 1);
    EXPECT_EQ(f.txtIpInp.IndexOf(f.txtIpInp[3].Hwnd()), 3);
    EXPECT_EQ(f.txtIpInp.IndexOf(f.txtPort.Hwnd()), -1);
}

// optSelDevice(0) LAN, (1) serial; fraSetDevice(0) holds the address-kind frame
// fraLanSel with optIpHost(0..1), the host box and a button; fraSetDevice(1) the port list.
class OptionForm : public UiTestForm {
 public:
    static constexpr int kOptSelDevice = 200, kOptIpHost = 210, kFraSetDevice0 = 220, kTxtIpHost = 230,
                         kCmdTest = 231, kFraLanSel = 240, kFraSetDevice1 = 250, kCboSelPort = 260;
    OptionForm() : UiTestForm("KestruneUiOptionForm") {}
    ui::OptionGroup optSelDevice, optIpHost;
    ui::Frame fraSetDevice0, fraSetDevice1, fraLanSel;
    std::vector<std::string> log;

 protected:
    void OnLoad() override
    {
        for (int i = 0; i < 2; ++i) {
            // BS_RADIOBUTTON is not the automatic style: Windows neither checks the clicked button
            // nor clears the others, so exclusive choices have to come from the option group.
            AddControl("BUTTON", kOptSelDevice + i, "kind", WS_VISIBLE | BS_RADIOBUTTON, 10 + 100 * i, 10, 90,
                       20);
            AddControl("BUTTON", kOptIpHost + i, "addr", WS_VISIBLE | BS_RADIOBUTTON, 20 + 100 * i, 60, 90,
                       20);
        }
        AddControl("EDIT", kTxtIpHost, "", WS_VISIBLE, 20, 90, 100, 20);
        AddControl("BUTTON", kCmdTest, "test", WS_VISIBLE, 130, 90, 60, 20);
        AddControl("COMBOBOX", kCboSelPort, "", WS_VISIBLE | CBS_DROPDOWNLIST, 20, 160, 100, 100);
        fraLanSel.Create(*this, kFraLanSel, "lan", 15, 50, 220, 35, {kOptIpHost, kOptIpHost + 1});
        fraSetDevice0.Create(*this, kFraSetDevice0, "lan", 5, 40, 300, 80, {kTxtIpHost, kCmdTest});
        // Nesting makes the inner frame follow the outer one, so switching off fraSetDevice0
        // reaches the address options too.
        fraSetDevice0.AddFrame(fraLanSel);
        fraSetDevice1.Create(*this, kFraSetDevice1, "serial", 5, 140, 300, 60, {kCboSelPort});
        optSelDevice.Attach(*this, kOptSelDevice, 2, [this](int index) {
            log.push_back("kind " + std::to_string(index));
            fraSetDevice0.SetEnabled(index == 0);
            fraSetDevice1.SetEnabled(index == 1);
        });
        optIpHost.Attach(*this, kOptIpHost, 2, [this](int index) {
            log.push_back("addr " + std::to_string(index));
            // Sets the box's own flag, kept apart from the state of its frame: the box is usable
            // only if both are on.
            fraSetDevice0.SetItemEnabled(kTxtIpHost, index == 1);
        });
        OnClick(kCmdTest, [this] { log.push_back("test"); });
    }
};

TEST(UiOptionGroup, ChoicesAreExclusiveAndFramesEnableTheirContents)
{
    OptionForm f;
    ASSERT_TRUE(f.Open());
    auto enabled = [&](int id) { return IsWindowEnabled(f.Item(id)) != FALSE; };
    auto checked = [&](int id) { return SendMessageA(f.Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; };
    EXPECT_EQ(f.optSelDevice.Value(), -1);
    f.optIpHost.SetValue(0);  // by the program: the handler runs as for a click
    EXPECT_FALSE(enabled(OptionForm::kTxtIpHost));

    SendMessageA(f.Item(OptionForm::kOptSelDevice + 1), BM_CLICK, 0, 0);
    EXPECT_TRUE(checked(OptionForm::kOptSelDevice + 1));
    EXPECT_FALSE(checked(OptionForm::kOptSelDevice));
    EXPECT_FALSE(checked(OptionForm::kOptIpHost + 1)) << "groups do not touch each other";
    EXPECT_TRUE(checked(OptionForm::kOptIpHost));
    for (int id : {OptionForm::kFraSetDevice0, OptionForm::kCmdTest, OptionForm::kFraLanSel,
                   OptionForm::kOptIpHost + 1})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(OptionForm::kCboSelPort));
    SendMessageA(f.Item(OptionForm::kOptSelDevice + 1), BM_CLICK, 0, 0);  // already chosen: no event

    SendMessageA(f.Item(OptionForm::kOptSelDevice), BM_CLICK, 0, 0);
    EXPECT_EQ(f.optSelDevice.Value(), 0);
    for (int id : {OptionForm::kFraSetDevice0, OptionForm::kCmdTest, OptionForm::kFraLanSel,
                   OptionForm::kOptIpHost + 1})
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_FALSE(enabled(OptionForm::kTxtIpHost)) << "its own flag stays off inside an enabled frame";
    EXPECT_FALSE(enabled(OptionForm::kCboSelPort));

    SendMessageA(f.Item(OptionForm::kOptIpHost + 1), BM_CLICK, 0, 0);
    EXPECT_TRUE(enabled(OptionForm::kTxtIpHost));
    // A control inside a frame is the form's child: its click reaches the form.
    SendMessageA(f.Item(OptionForm::kCmdTest), BM_CLICK, 0, 0);
    // The repeated click on the serial option adds no second "kind 1", and the leading "addr 0"
    // comes from SetValue, not from a click.
    EXPECT_EQ(f.log, (std::vector<std::string>{"addr 0", "kind 1", "kind 0", "addr 1", "test"}));
    EXPECT_TRUE(f.fraSetDevice0.ItemEnabled(OptionForm::kTxtIpHost));
    EXPECT_FALSE(f.fraSetDevice1.Enabled());
}

class PictureForm : public UiTestForm {
 public:
    static constexpr int kPicMute = 300, kShpFocus = 390, kCmdOther = 395;
    PictureForm() : UiTestForm("KestruneUiPictureForm") {}
    ui::PictureButtons picMute;
    ui::ImageList ilsButtonOnOff;
    std::vector<std::string> log;

 protected:
    void OnLoad() override
    {
        ilsButtonOnOff.Create(16, 16);
        ilsButtonOnOff.Add("ON_0", MakeSolidIcon(RGB(255, 0, 0)));
        ilsButtonOnOff.Add("ON_2", MakeSolidIcon(RGB(0, 255, 0)));
        // This default button is where Enter would go if the pump treated the key as dialog input.
        AddControl("BUTTON", kCmdOther, "ok", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 300, 300, 60, 24);
        // Created without WS_VISIBLE and 1 by 1 in size; the picture array places and shows it
        // when one of its buttons gets the focus.
        AddControl("STATIC", kShpFocus, "", SS_BLACKFRAME, 0, 0, 1, 1);
        picMute.SetImageList(&ilsButtonOnOff);
        // Both rows bind the same array and add a button to it, giving indexes 0 and 1.
        const ui::ControlSpec table[] = {
            {ui::Bind(picMute), kPicMute, 300, 300, 240, 240},
            {ui::Bind(picMute), kPicMute + 1, 900, 300, 240, 240},
        };
        ui::CreateControls(*this, table);
        // Takes the base id again; the new button becomes index 2 and gets id 300 + 2 = 302.
        picMute.Add(*this, kPicMute, 100, 20, 16, 16);  // one more at run time
        picMute.SetFocusFrame(Item(kShpFocus));
        // Builds a handler for one event name. The inner lambda copies the pointer, which stays
        // valid because string literals are passed. An entry such as down0:2 means index 0, right
        // button.
        auto mouse = [this](const char* what) {
            return [this, what](int i, const ui::MouseArgs& m) {
                log.push_back(what + std::to_string(i) + ":" + std::to_string(m.button));
            };
        };
        picMute.OnMouseDown(mouse("down"));
        picMute.OnMouseUp(mouse("up"));
        picMute.OnClick([this](int i) { log.push_back("click" + std::to_string(i)); });
        picMute.OnKeyDown([this](int i, int vk, int) {
            // Logged before the focus moves, so kd0:39 precedes lost0 and got1. The remainder
            // below wraps from the last button to the first: (2 + 1) % 3 = 0.
            log.push_back("kd" + std::to_string(i) + ":" + std::to_string(vk));
            if (vk == VK_RIGHT) picMute.SetFocus((i + 1) % picMute.Count());
        });
        picMute.OnKeyUp([this](int i, int vk, int) {
            log.push_back("ku" + std::to_string(i) + ":" + std::to_string(vk));
        });
        picMute.OnGotFocus([this](int i) { log.push_back("got" + std::to_string(i)); });
        picMute.OnLostFocus([this](int i) { log.push_back("lost" + std::to_string(i)); });
    }
};

TEST(UiPictureButtons, PaintClickKeysAndFocusFrameByIndex)
{
    PictureForm f;
    ASSERT_TRUE(f.Open(true));
    f.Show();
    ui::PictureButtons& pic = f.picMute;
    ASSERT_EQ(pic.Count(), 3);
    EXPECT_EQ(GetDlgCtrlID(pic.Hwnd(2)), PictureForm::kPicMute + 2);
    EXPECT_TRUE(pic.SetPicture(0, "ON_0"));
    EXPECT_FALSE(pic.SetPicture(0, "ON_3")) << "a face the list lacks";
    auto centre = [&](int i) {
        // Carries out a pending paint first; otherwise the pixel could still belong to the
        // previous picture. Pixel 8, 8 lies in the middle of a 16 by 16 image.
        UpdateWindow(pic.Hwnd(i));
        HDC dc = GetDC(pic.Hwnd(i));
        const COLORREF c = GetPixel(dc, 8, 8);
        ReleaseDC(pic.Hwnd(i), dc);
        return c;
    };
    // Still red: the refused ON_3 left the earlier picture in place.
    EXPECT_EQ(centre(0), RGB(255, 0, 0));
    pic.SetPicture(0, "ON_2");
    EXPECT_EQ(centre(0), RGB(0, 255, 0));

    HWND b0 = pic.Hwnd(0);
    SendMessageA(b0, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(b0, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // This second press brings no got0, because button 0 already has the focus.
    SendMessageA(b0, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(b0, WM_LBUTTONUP, 0, MAKELPARAM(40, 5));  // released outside: no click
    SendMessageA(b0, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    SendMessageA(b0, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(f.log, (std::vector<std::string>{"got0", "down0:1", "up0:1", "click0", "down0:1", "up0:1",
                                               "down0:2", "up0:2"}));
    EXPECT_EQ(pic.FocusIndex(), 0);
    auto frameAround = [&](int i) {
        RECT frame{}, button{};
        GetWindowRect(f.Item(PictureForm::kShpFocus), &frame);
        GetWindowRect(pic.Hwnd(i), &button);
        InflateRect(&button, 2, 2);
        return IsWindowVisible(f.Item(PictureForm::kShpFocus)) && EqualRect(&frame, &button);
    };
    EXPECT_TRUE(frameAround(0));

    // Through the pump, as typed: arrows, Space and Enter are the button's, not the dialog's.
    f.log.clear();
    for (WPARAM vk : {WPARAM{VK_SPACE}, WPARAM{VK_RETURN}, WPARAM{VK_RIGHT}}) {
        PostMessageA(b0, WM_KEYDOWN, vk, 1);
        // 0xC0000001 is the lParam of a key release: repeat count 1, with the previous-state and
        // transition bits set. The release of the right arrow still goes to button 0, since its
        // target was fixed at posting.
        PostMessageA(b0, WM_KEYUP, vk, 0xC0000001);
    }
    ui::PumpPending();
    EXPECT_EQ(f.log, (std::vector<std::string>{"kd0:32", "ku0:32", "kd0:13", "ku0:13", "kd0:39", "lost0",
                                               "got1", "ku0:39"}));
    EXPECT_EQ(GetFocus(), pic.Hwnd(1));
    EXPECT_TRUE(frameAround(1));
    // The focus leaves the array altogether, so the frame is hidden and not moved.
    SetFocus(f.Item(PictureForm::kCmdOther));
    EXPECT_FALSE(IsWindowVisible(f.Item(PictureForm::kShpFocus)));
    EXPECT_EQ(f.log.back(), "lost1");

    // A reloaded form makes the array anew, from the table and at run time.
    f.Unload();
    ASSERT_TRUE(f.Open());
    // OnLoad ran a second time on the same object; a count of 6 would mean the old buttons had
    // stayed in the array.
    ASSERT_EQ(pic.Count(), 3);
    EXPECT_EQ(GetDlgCtrlID(pic.Hwnd(2)), PictureForm::kPicMute + 2);
    f.log.clear();
    SendMessageA(pic.Hwnd(2), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(pic.Hwnd(2), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(f.log.back(), "click2");
}

class ScrollForm : public UiTestForm {
 public:
    static constexpr int kFsbGain = 400, kSldZoom = 410;
    ScrollForm() : UiTestForm("KestruneUiScrollForm") {}
    ui::ScrollBar fsbGain[3];
    ui::Slider sldZoom;
    std::vector<std::string> log;

 protected:
    void OnLoad() override
    {
        for (int i = 0; i < 3; ++i) {
            fsbGain[i].Attach(
                AddControl("SCROLLBAR", kFsbGain + i, "", WS_VISIBLE | SBS_HORZ, 10, 10 + 30 * i, 200, 20));
            fsbGain[i].SetRange(0, 30);
        }
        sldZoom.Create(*this, kSldZoom, 10, 120, 200, 30);
        sldZoom.SetRange(0, 10);
        // Ids 400 to 402 share one handler, which gets the index. The last two arguments are the
        // steps for a line and a page, 1 and 10.
        OnScrollRange(
            kFsbGain, 3,
            [this](int i, const ScrollEvent& e) {
                // Entries read index:code=value, so "1:3=11 change" is a page step on bar 1 that
                // ended at 11.
                log.push_back(std::to_string(i) + ":" + std::to_string(e.code) + "=" +
                              std::to_string(e.value) + (e.IsChange() ? " change" : ""));
            },
            1, 10);
        OnScroll(kSldZoom, [this](const ScrollEvent& e) {
            log.push_back("zoom:" + std::to_string(e.code) + "=" + std::to_string(e.value) +
                          (e.IsChange() ? " change" : ""));
        });
    }
};

TEST(UiScroll, ScrollBarsAndSlidersRoutedByIdAndByRange)
{
    ScrollForm f;
    ASSERT_TRUE(f.Open());
    f.Show();
    HWND bar1 = f.fsbGain[1].Hwnd();
    // Starting at 0, a line gives 1 and a page 11, the end of scrolling leaves 11, SB_RIGHT goes
    // to the maximum 30, the next line is stopped there, and a page back gives 20.
    for (int code : {SB_LINERIGHT, SB_PAGERIGHT, SB_ENDSCROLL, SB_RIGHT, SB_LINERIGHT, SB_PAGELEFT})
        SendMessageA(f.Hwnd(), WM_HSCROLL, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(bar1));
    EXPECT_EQ(f.fsbGain[1].Value(), 20);
    // A scroll bar control does not move its own thumb for messages sent to its parent, so the
    // position of 20 was set by the form's scroll handling.
    EXPECT_EQ(GetScrollPos(bar1, SB_CTL), 20);
    EXPECT_EQ(f.fsbGain[0].Value(), 0);

    // The slider moves itself on its keys and tells the form.
    SendMessageA(f.sldZoom.Hwnd(), WM_KEYDOWN, VK_RIGHT, 0);
    // The release makes the slider send its end code 8, which is logged with the value but not as
    // a change.
    SendMessageA(f.sldZoom.Hwnd(), WM_KEYUP, VK_RIGHT, 0);
    EXPECT_EQ(SendMessageA(f.sldZoom.Hwnd(), TBM_GETPOS, 0, 0), 1);
    f.sldZoom.SetValue(7);  // by the program: no event
    EXPECT_EQ(f.sldZoom.Value(), 7);
    // The arrow at the end moves nothing and is dropped.
    EXPECT_EQ(f.log, (std::vector<std::string>{"1:1=1 change", "1:3=11 change", "1:8=11", "1:7=30 change",
                                               "1:2=20 change", "zoom:1=1 change", "zoom:8=1"}));
}

}  // namespace
