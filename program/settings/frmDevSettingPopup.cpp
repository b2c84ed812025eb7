// The popup menu of the device-setting list: where and in which mode it
// opens (a right click, the menu keys), and what its entries do.
#include <commctrl.h>
#include <windowsx.h>

#include "settings/DevSetting.h"
#include "settings/frmDevSetting.h"

void frmDevSettingForm::PopupSetUp()
{
    if (!mnuPopTvwPj.Has(devlist::mnuPopTvwPjSel)) {
        static const char* const design[] = {"New",       "Delete", "All Delete", "Edit",
                                             "Name Edit", "-",      "All Check",  "All Clear"};
        mnuPopTvwPj.AddSubmenu("", devlist::mnuPopTvwPjSel, "");
        for (int i = 0; i < 8; ++i)
            mnuPopTvwPj.AddItem(devlist::mnuPopTvwPjSel, "mnuPopTvwPj" + std::to_string(i), kMnuPopTvwPj + i,
                                design[i]);
    }
    for (int i = 0; i < 8; ++i) OnClick(kMnuPopTvwPj + i, [this, i] { PopupChosen(i); });
    // The list view takes the right button's release in its own loop on the
    // press and reports the click as NM_RCLICK: the popup opens there.
    OnNotifyCode(kLvwDevList, NM_RCLICK, [this](NMHDR* hdr) -> LRESULT {
        const bool selected = m_selectedAtRightPress == kNoRightPress ? lvwDevList.NextSelected() >= 0
                                                                      : m_selectedAtRightPress >= 0;
        m_selectedAtRightPress = kNoRightPress;
        PopupAtListPoint(reinterpret_cast<NMITEMACTIVATE*>(hdr)->ptAction, selected);
        return TRUE;  // shown: no WM_CONTEXTMENU after it
    });
}

int frmDevSettingForm::PopupMode(int rowUnderPointer) const
{
    return PopupMode(rowUnderPointer, lvwDevList.NextSelected() >= 0);
}

int frmDevSettingForm::PopupMode(int rowUnderPointer, bool rowSelected) const
{
    if (DevSettingItems.Count() == 0) return 1;
    if (rowUnderPointer >= 0) {
        const DevSetting* d = DevSettingItems.Find(lvwDevList.Key(rowUnderPointer));
        return d && d->DeviceSel == kDeviceUsb ? 2 : 0;
    }
    return rowSelected ? 2 : 0;
}

// At the pointer (client pixels of the list), for the row under it.
void frmDevSettingForm::PopupAtListPoint(POINT pt, bool rowSelected)
{
    const int row = lvwDevList.HitTest(pt.x, pt.y);
    ClientToScreen(lvwDevList.Hwnd(), &pt);
    DevPopupMenuShow(PopupMode(row, rowSelected), pt.x, pt.y);
}

// The menu keys (Apps, Shift+F10) open the popup over the selected row, as if
// the pointer were on it; with no row in sight, at the list's corner.
bool frmDevSettingForm::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (msg != WM_CONTEXTMENU || !IsLoaded() || reinterpret_cast<HWND>(wParam) != lvwDevList.Hwnd())
        return false;
    result = 0;
    if (lParam != -1) {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(lvwDevList.Hwnd(), &pt);
        PopupAtListPoint(pt, lvwDevList.NextSelected() >= 0);
        return true;
    }
    const int row = lvwDevList.NextSelected();
    POINT pt{0, 0};
    RECT client{}, item{};
    GetClientRect(lvwDevList.Hwnd(), &client);
    item.left = LVIR_LABEL;
    if (row >= 0 &&
        SendMessageA(lvwDevList.Hwnd(), LVM_GETITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item)) &&
        item.top >= client.top && item.bottom <= client.bottom)
        pt = {item.left, (item.top + item.bottom) / 2};
    ClientToScreen(lvwDevList.Hwnd(), &pt);
    DevPopupMenuShow(PopupMode(row), pt.x, pt.y);
    return true;
}

void frmDevSettingForm::DevPopupMenuShow(int mode, int x, int y)
{
    auto key = [](int i) { return "mnuPopTvwPj" + std::to_string(i); };
    const bool edit = IsWindowEnabled(Item(kCmdMainEdit)) != FALSE;
    const bool del = IsWindowEnabled(Item(kCmdDelSetting)) != FALSE;
    mnuPopTvwPj.SetEnabled(key(0), mode == 0 ? IsWindowEnabled(Item(kCmdNewSetting)) != FALSE : true);
    mnuPopTvwPj.SetEnabled(key(1), mode == 0 && del);
    mnuPopTvwPj.SetEnabled(key(2), mode != 1);
    mnuPopTvwPj.SetEnabled(key(3), mode == 0 && edit);
    mnuPopTvwPj.SetEnabled(key(4), mode == 0);
    mnuPopTvwPj.SetEnabled(key(5), false);
    mnuPopTvwPj.SetEnabled(key(6), true);
    mnuPopTvwPj.SetEnabled(key(7), true);
    mnuPopTvwPj.Popup(devlist::mnuPopTvwPjSel, Hwnd(), x, y);
}

void frmDevSettingForm::PopupChosen(int index)
{
    switch (index) {
        case 0:
            NewSetting();
            break;
        case 1:
            DeleteSetting();
            break;
        case 2:
            DevSettingDeleteAll();
            break;
        case 3:
            EditSetting();
            break;
        case 4:
            if (const int row = lvwDevList.NextSelected(); row >= 0 && !RowIsUsb(row))
                lvwDevList.EditLabel(row);
            break;
        case 6:
            DevListCheckAll(true);
            break;
        case 7:
            DevListCheckAll(false);
            break;
        default:
            break;
    }
}
