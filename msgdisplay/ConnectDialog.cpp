/*
 * Fills the connecting dialog with its font, looping animation and texts, and turns Cancel into
 * destruction of the window. The window's last message then records the outcome in App and frees
 * the object, which must therefore come from new.
 */
#include "ConnectDialog.h"

#include <commctrl.h>

#include "res/resource.h"

namespace dapplin {

ConnectDialog::~ConnectDialog()
{
    if (m_font) DeleteObject(m_font);
}

void ConnectDialog::OnInitDialog()
{
    PrepareSystemMenu(m_hwnd);
    m_font = MakeDialogFont();
    SetFontOnChildren(m_hwnd, m_font);
    HWND anim = GetDlgItem(m_hwnd, IDC_CONN_ANIM);
    Animate_OpenEx(anim, Instance(), MAKEINTRESOURCEA(IDR_AVI_CONNECT));
    Animate_Play(anim, 0, -1, -1);
    hostLabel = LoadStr(IDS_HOST);
    portLabel = LoadStr(IDS_PORT);
    SetDlgItemTextA(m_hwnd, IDCANCEL, LoadStr(IDS_CANCEL).c_str());
    SetWindowTextA(m_hwnd, LoadStr(IDS_CONNECTING).c_str());
    SetDlgItemTextA(m_hwnd, IDC_CONN_HOSTLABEL, hostLabel.c_str());
    SetDlgItemTextA(m_hwnd, IDC_CONN_PORTLABEL, portLabel.c_str());
    SetDlgItemTextA(m_hwnd, IDC_CONN_HOST, hostText.c_str());
    SetDlgItemTextA(m_hwnd, IDC_CONN_PORT, portText.c_str());
    MakeTopMost(m_hwnd);
}

void ConnectDialog::OnCancel()
{
    cancelled = true;
    DestroyWindow(m_hwnd);
}

void ConnectDialog::PostNcDestroy()
{
    DispApp& app = App();
    app.connectCancelled = cancelled ? 1 : 0;
    // Only this object's own registration is cleared. The delete stays last because no member may
    // be touched after it.
    if (app.connect == this) app.connect = nullptr;
    delete this;
}

}  // namespace dapplin
