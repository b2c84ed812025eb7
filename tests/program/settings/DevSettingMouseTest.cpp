// The device-setting list under the real mouse: the popup menu opened by a
// right click on a row, on empty space or by the keyboard's menu keys, with
// its entries enabled for the row under the pointer, and the entry picked
// acting; a click on a row's check box toggles it once.
#include "DevSettingListFixture.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "RealInput.h"
#include "UserDriver.h"

namespace {

using testui::UserDriver;
using D = frmDevSettingForm;

RECT RowRect(int row, int part = LVIR_BOUNDS)
{
    RECT r{};
    r.left = part;
    SendMessageA(ListControl(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return r;
}

// The middle of the row's name, client pixels of the list.
POINT OnRow(const std::string& text)
{
    const RECT r = RowRect(RowOf(text), LVIR_LABEL);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Below the last row, where no row is.
POINT OnEmptySpace()
{
    const int n = frmDevSetting.List().Count();
    RECT client{};
    GetClientRect(ListControl(), &client);
    const int y = n > 0 ? RowRect(n - 1).bottom + 20 : client.bottom / 2;
    return {40, y};
}

// The middle of the row's check box, found by asking the list what lies where.
POINT OnCheckBox(const std::string& text)
{
    const RECT r = RowRect(RowOf(text));
    const int y = (r.top + r.bottom) / 2;
    int first = -1, last = -1;
    for (int x = r.left; x < r.left + 60; ++x) {
        LVHITTESTINFO hit{};
        hit.pt = {x, y};
        SendMessageA(ListControl(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.flags & LVHT_ONITEMSTATEICON) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return {first < 0 ? -1 : (first + last) / 2, y};
}

void Send(std::vector<INPUT> events)
{
    SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

void RealRightClick(HWND control, POINT p)
{
    testui::BringToFront(control);
    const POINT at = testui::ScreenPoint(control, p);
    Send({testui::MouseAt(at, 0), testui::MouseAt(at, MOUSEEVENTF_RIGHTDOWN),
          testui::MouseAt(at, MOUSEEVENTF_RIGHTUP)});
}

void RealDoubleClick(HWND control, POINT p)
{
    testui::BringToFront(control);
    const POINT at = testui::ScreenPoint(control, p);
    Send({testui::MouseAt(at, 0), testui::MouseAt(at, MOUSEEVENTF_LEFTDOWN),
          testui::MouseAt(at, MOUSEEVENTF_LEFTUP), testui::MouseAt(at, MOUSEEVENTF_LEFTDOWN),
          testui::MouseAt(at, MOUSEEVENTF_LEFTUP)});
}

// Keys pressed in order and released in reverse, the list having the focus.
void RealChord(HWND control, std::vector<WORD> keys)
{
    testui::BringToFront(control);
    SetFocus(control);
    std::vector<INPUT> events;
    for (const WORD vk : keys) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        events.push_back(in);
    }
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = *it;
        in.ki.dwFlags = KEYEVENTF_KEYUP;
        events.push_back(in);
    }
    Send(events);
}

// A popup menu this thread shows now.
HWND ShownPopup()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM out) -> BOOL {
            char cls[16] = {};
            GetClassNameA(h, cls, sizeof cls);
            if (std::strcmp(cls, "#32768") != 0 || !IsWindowVisible(h)) return TRUE;
            *reinterpret_cast<HWND*>(out) = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// What the popup shows: its entries, a greyed one marked "(off)", and where it is.
struct SeenPopup {
    std::vector<std::string> entries;
    POINT at{-1, -1};  // its top-left corner, screen pixels
};

SeenPopup ReadPopup()
{
    SeenPopup seen;
    HWND popup = ShownPopup();
    if (!popup) return seen;
    RECT r{};
    GetWindowRect(popup, &r);
    seen.at = {r.left, r.top};
    auto menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOA mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_STATE;
        GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &mi);
        if (mi.fType & MFT_SEPARATOR) continue;
        char text[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        seen.entries.push_back(std::string(text) + ((mi.fState & MFS_DISABLED) ? " (off)" : ""));
    }
    return seen;
}

// Picks the shown popup's entry with this text by a real left click on it.
void PickEntry(const std::string& text)
{
    HWND popup = ShownPopup();
    auto menu = popup ? reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0)) : nullptr;
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        char item[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), item, sizeof item, MF_BYPOSITION);
        RECT r{};
        if (text != item || !GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &r)) continue;
        const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        Send({testui::MouseAt(at, 0), testui::MouseAt(at, MOUSEEVENTF_LEFTDOWN),
              testui::MouseAt(at, MOUSEEVENTF_LEFTUP)});
        return;
    }
    ADD_FAILURE() << "no popup entry " << text;
}

void CloseWithEscape()
{
    Send({[] {
              INPUT in{};
              in.type = INPUT_KEYBOARD;
              in.ki.wVk = VK_ESCAPE;
              return in;
          }(),
          [] {
              INPUT in{};
              in.type = INPUT_KEYBOARD;
              in.ki.wVk = VK_ESCAPE;
              in.ki.dwFlags = KEYEVENTF_KEYUP;
              return in;
          }()});
}

// Setting name -> enabled, as the list's settings hold them.
std::map<std::string, bool> EnabledSettings()
{
    std::map<std::string, bool> out;
    for (const auto& r : settings::DevList().rows)
        if (const DevSetting* d = DevSettingItems.Find(r.key)) out[d->DevSettingName] = d->CurrentPj != 0;
    return out;
}

const std::vector<std::string> kMode0 = {"New Settings", "Delete",    "All Delete", "Edit",
                                         "Rename",       "All Check", "All Clear"};
const std::vector<std::string> kMode1 = {"New Settings", "Delete (off)", "All Delete (off)", "Edit (off)",
                                         "Rename (off)", "All Check",    "All Clear"};
const std::vector<std::string> kMode2 = {"New Settings", "Delete (off)", "All Delete", "Edit (off)",
                                         "Rename (off)", "All Check",    "All Clear"};

class DevSettingMouse : public DevSettingListTest {
 protected:
    void SetUp() override
    {
        DevSettingListTest::SetUp();
        settings::DevSettingEditHook() = RecordEdit;
    }
};

// One way to open the popup, where it must appear (screen pixels), what it
// must show, the entry then picked with the mouse (empty: closed with Escape)
// and what that entry did.
struct PopupCase {
    const char* what;
    std::function<RECT()> open;  // returns where the popup's corner must be
    std::vector<std::string> entries;
    std::string pick;
    std::function<bool()> acted;
};

RECT Around(POINT screen)
{
    return {screen.x - 3, screen.y - 3, screen.x + 4, screen.y + 4};
}

RECT RightClickAt(POINT client)
{
    RealRightClick(ListControl(), client);
    return Around(testui::ScreenPoint(ListControl(), client));
}

// The keys open the popup over the selected row.
RECT MenuKeys(std::vector<WORD> keys)
{
    RECT r = RowRect(frmDevSetting.List().NextSelected());
    MapWindowPoints(ListControl(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    RealChord(ListControl(), std::move(keys));
    return r;
}

struct SeenCase {
    SeenPopup popup;
    RECT expected{};
};

void AddPopupCase(UserDriver& d, const PopupCase& c, SeenCase& seen)
{
    d.Look([&c, &seen](HWND) { seen.expected = c.open(); })
        .WaitUntil([] { return ShownPopup() != nullptr; }, std::string("the popup after ") + c.what)
        .Look([&c, &seen](HWND) {
            seen.popup = ReadPopup();
            if (c.pick.empty())
                CloseWithEscape();
            else
                PickEntry(c.pick);
        })
        .WaitUntil([] { return ShownPopup() == nullptr; }, std::string("the popup closed after ") + c.what);
    if (c.acted) d.WaitUntil(c.acted, c.pick + " acted after " + c.what);
}

void CheckSeen(const PopupCase& c, const SeenCase& seen)
{
    SCOPED_TRACE(c.what);
    EXPECT_EQ(seen.popup.entries, c.entries);
    const RECT& r = seen.expected;
    const POINT at = seen.popup.at;
    EXPECT_TRUE(at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom)
        << "popup at " << at.x << "," << at.y << ", expected in " << r.left << "," << r.top << " - "
        << r.right << "," << r.bottom;
}

bool AllChecked(bool on)
{
    const auto shown = ShownChecks();
    for (const auto& [name, checked] : shown)
        if (checked != on) return false;
    for (const auto& [name, enabled] : EnabledSettings())
        if (enabled != on) return false;
    return !shown.empty();
}

void RunPopupCases(const std::vector<PopupCase>& cases)
{
    std::vector<SeenCase> seen(cases.size());
    UserDriver d(ListWindow);
    for (size_t i = 0; i < cases.size(); ++i) AddPopupCase(d, cases[i], seen[i]);
    d.Click(D::kCmdMainCancel);
    const auto errors = d.Run([] { frmDevSetting.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    for (size_t i = 0; i < cases.size(); ++i) CheckSeen(cases[i], seen[i]);
}

// Right clicks on a LAN row, on the USB row and on empty space, Shift+F10 and
// the Apps key, one after the other in one opening of the window: each shows
// the popup at the pointer (the keys at the selected row) in the mode of the
// row under it, and the entry picked acts.
TEST_F(DevSettingMouse, RightClickShowsThePopupOfTheRowUnderThePointerAndItsEntriesAct)
{
    RunPopupCases({
        {"a right click on a LAN row", [] { return RightClickAt(OnRow("Stage")); }, kMode0, "All Clear",
         [] { return AllChecked(false); }},
        {"a right click on the USB row", [] { return RightClickAt(OnRow("PnP(USB1)")); }, kMode2, "All Check",
         [] { return AllChecked(true); }},
        {"a right click on a LAN row for a rename", [] { return RightClickAt(OnRow("Hall")); }, kMode0,
         "Rename", [] { return frmDevSetting.List().EditControl() != nullptr; }},
        // Hall is selected when the button goes down (the list then drops its
        // selection): the mode of a selected row with the pointer off the rows.
        {"a right click on empty space",
         [] {
             CloseWithEscape();  // ends the rename
             return RightClickAt(OnEmptySpace());
         },
         kMode2, "New Settings", [] { return Edited() == std::vector<std::string>{"Setting1"}; }},
        {"Shift+F10 on Stage",
         [] {
             frmDevSetting.List().SelectOnly(RowOf("Stage"));
             return MenuKeys({VK_SHIFT, VK_F10});
         },
         kMode0, "Edit",
         [] {
             return Edited() == std::vector<std::string>{"Setting1", "Stage"};
         }},
        {"a right click on Stage for a delete", [] { return RightClickAt(OnRow("Stage")); }, kMode0, "Delete",
         [] { return RowOf("Stage") < 0 && EnabledSettings().count("Stage") == 0; }},
        {"Escape closes the popup", [] { return RightClickAt(OnRow("Hall")); }, kMode0, "", nullptr},
        {"the Apps key on the USB row",
         [] {
             frmDevSetting.List().SelectOnly(RowOf("PnP(USB1)"));
             return MenuKeys({VK_APPS});
         },
         kMode2, "All Delete",
         [] {
             return ShownChecks() == std::map<std::string, bool>{{"PnP(USB1)", true}};
         }},
    });
}

// With no setting at all the popup offers only New and the check entries.
TEST_F(DevSettingMouse, RightClickOnAnEmptyListShowsTheFirstMode)
{
    ResetSettingsState();
    DevSettingItems.Clear();
    DevSettingLoad();
    RunPopupCases({
        {"a right click on the empty list", [] { return RightClickAt(OnEmptySpace()); }, kMode1,
         "New Settings", [] { return Edited() == std::vector<std::string>{"Setting1"}; }},
    });
}

// What the list shows after each step of the check-box test.
struct BoxState {
    std::map<std::string, bool> shown, enabled;
    std::string selected;
};

BoxState StateNow()
{
    const int row = frmDevSetting.List().NextSelected();
    return {ShownChecks(), EnabledSettings(), row >= 0 ? frmDevSetting.List().Text(row) : ""};
}

// One click with the real mouse on a row's box toggles it once, and the
// setting follows, as Space on the row does; the click leaves the selection
// where it was (the list control's own way: the box is not the row), so the
// buttons keep following the selected row. Connect applies what is shown.
TEST_F(DevSettingMouse, AClickOnACheckBoxTogglesItOnceAsSpaceDoes)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        std::map<std::string, bool> shown;  // also the settings' enabled flags
        // Longer than a double click before the next step clicks the same box
        // (or, for two quick clicks, until both are handled).
        bool pause = false;
    };
    const std::vector<Step> steps = {
        {"a click on the box of Stage",
         [] { testui::RealClick(ListControl(), OnCheckBox("Stage")); },
         {{"Hall", true}, {"Stage", false}, {"PnP(USB1)", true}},
         true},
        {"a second click on it",
         [] { testui::RealClick(ListControl(), OnCheckBox("Stage")); },
         {{"Hall", true}, {"Stage", true}, {"PnP(USB1)", true}},
         true},
        {"a third click on it",
         [] { testui::RealClick(ListControl(), OnCheckBox("Stage")); },
         {{"Hall", true}, {"Stage", false}, {"PnP(USB1)", true}}},
        {"Space on Hall",
         [] {
             const int i = RowOf("Hall");
             frmDevSetting.List().SelectOnly(i);
             frmDevSetting.List().SetCurrent(i);
             testui::RealKey(ListControl(), VK_SPACE);
         },
         {{"Hall", false}, {"Stage", false}, {"PnP(USB1)", true}}},
        {"a click on the box of the USB row",
         [] { testui::RealClick(ListControl(), OnCheckBox("PnP(USB1)")); },
         {{"Hall", false}, {"Stage", false}, {"PnP(USB1)", false}}},
        {"a click on the box of Hall",
         [] { testui::RealClick(ListControl(), OnCheckBox("Hall")); },
         {{"Hall", true}, {"Stage", false}, {"PnP(USB1)", false}}},
        // Two quick clicks on one box are two toggles, not a double click on the row.
        {"two quick clicks on the box of Stage",
         [] { RealDoubleClick(ListControl(), OnCheckBox("Stage")); },
         {{"Hall", true}, {"Stage", false}, {"PnP(USB1)", false}},
         true},
    };
    std::vector<BoxState> seen(steps.size());
    UserDriver d(ListWindow);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        d.Look([&s](HWND) { s.act(); }).WaitUntil([&s] { return ShownChecks() == s.shown; }, s.what);
        if (s.pause) {
            auto since = std::make_shared<ULONGLONG>(0);
            d.Look([since](HWND) { *since = GetTickCount64(); }).WaitUntil([since] {
                return GetTickCount64() > *since + GetDoubleClickTime() + 100;
            });
        }
        d.Look([&seen, i](HWND) { seen[i] = StateNow(); });
    }
    d.Click(D::kCmdMainOK);
    const auto errors = d.Run([] { frmDevSetting.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].what);
        EXPECT_EQ(seen[i].shown, steps[i].shown);
        EXPECT_EQ(seen[i].enabled, steps[i].shown);
        // The box is not the row: the selection stays Hall's (Space picked Hall).
        EXPECT_EQ(seen[i].selected, "Hall");
    }
    EXPECT_TRUE(Edited().empty()) << "no click opened the edit dialog";
    EXPECT_EQ(AppliedChecks(), steps.back().shown);
}

}  // namespace
