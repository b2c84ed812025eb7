// The projector list's own interaction: renaming a projector by editing its
// row, focus, and the mouse on the list (the drag towards the tree and the
// popup menu are reached through their link places).
#include "mainwindow/PjListEdit.h"

#include <windows.h>

#include <commctrl.h>

#include "command/PjCtl.h"
#include "command/PjInfo.h"
#include "core/ByteText.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/ResString.h"
#include "core/StatusPanels.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/PjListRows.h"
#include "mainwindow/PjListView.h"
#include "mainwindow/WindowHooks.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/Groups.h"

namespace mainwindow {

namespace {

constexpr int16_t kNameMaxBytes = 48;

ui::ListView& List()
{
    return frmPcViewer.lvwPjManeger;
}

void ErrorBox(int32_t id, const std::string& param = "")
{
    std::string text = GetResString(id);
    if (!param.empty()) ReplaceParam(text, param);
    core::ShowMessageBox(text, GetResString(3), MB_ICONEXCLAMATION | kMsgForeground);
}

void LabelEditDone()
{
    GroupTbl.LabelEditIdle = kTrue;
    StopHook();
}

// LVN_BEGINLABELEDIT: true refuses the edit.
bool BeforeLabelEdit(int row)
{
    if (frmPcViewer.inDragStart) return true;
    const auto tag = static_cast<int32_t>(List().Tag(row));
    if (row < 0 || !PjIndexValid(tag)) return true;
    const PjAcqFlags& a = PjInfoTbl[static_cast<size_t>(tag)].AcqFlg;
    if (!(a.AcqDone && a.AcqOk)) return true;
    GroupTbl.LabelEditIdle = kFalse;
    PjListSelChange(static_cast<int16_t>(row));
    HWND list = List().Hwnd();
    StartHook(list);
    return false;
}

void FocusLost()
{
    // The list's own edit box taking the focus is no loss of it.
    HWND focus = GetFocus();
    if (focus && IsChild(List().Hwnd(), focus)) return;
    if (!GroupTbl.LabelEditIdle) LabelEditDone();
    frmPcViewer.tmrPjManeger.SetEnabled(false);
}

}  // namespace

bool PjListAfterLabelEdit(int row, std::string& text)
{
    struct Done {
        ~Done() { LabelEditDone(); }
    } done;
    if (GetAnsiByteLen(text) > kNameMaxBytes) text = LeftAnsiBytes(text, kNameMaxBytes);
    const auto tag = static_cast<int32_t>(List().Tag(row));
    if (row < 0 || !PjIndexValid(tag)) return false;
    const auto pjIndex = static_cast<int16_t>(tag);
    const int16_t r = PjCtlExec(10, pjIndex, 0, text);
    if (r == -10) {
        ErrorBox(1286, "16");
        return false;
    }
    if (r != 1) {
        ErrorBox(1274);
        return false;
    }
    PjCtlExec(9, pjIndex, 0, "");
    const PjInfo& pj = PjInfoTbl[static_cast<size_t>(pjIndex)];
    const std::string name =
        ByteArrayToStr(std::span<const uint8_t>(pj.DevSet.PjName, sizeof pj.DevSet.PjName), kNameMaxBytes);
    if (name != text) {
        ResMsgDsp(1444, MB_ICONEXCLAMATION);
        return false;
    }
    // The re-read may have rebuilt the list: the row is found again by its key.
    const int now = List().FindKey(PjListRowKey(pjIndex));
    if (now < 0) return false;
    PjListItemUpdate(List(), now, TreeGroupKey());
    return now == row;
}

void PjListEditRoutes(frmPcViewerForm& f)
{
    const int id = frmPcViewerForm::kLvwPjManeger;
    for (UINT code : {LVN_BEGINLABELEDITA, LVN_BEGINLABELEDITW})
        f.OnNotifyCode(id, code, [](NMHDR* hdr) -> LRESULT {
            // The item part of both notification forms lies at the same place.
            return BeforeLabelEdit(reinterpret_cast<NMLVDISPINFOA*>(hdr)->item.iItem) ? TRUE : FALSE;
        });
    f.lvwPjManeger.OnAfterLabelEdit(PjListAfterLabelEdit);
    f.lvwPjManeger.OnLabelEditEnd([](int) {
        if (!GroupTbl.LabelEditIdle) LabelEditDone();
    });
    f.OnNotifyCode(id, NM_KILLFOCUS, [](NMHDR*) -> LRESULT {
        FocusLost();
        return 0;
    });
}

}  // namespace mainwindow
