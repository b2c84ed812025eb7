/*
 * Re-reads projector records and rebuilds the main window's list from them. PjOpenAndRefresh runs
 * the work through the execute-and-wait window, whose operation 1 comes back here as
 * PjInfoRefresh. That function reads one record, or lets RefreshNode walk the table and add a row
 * per member of the selected node. The main window is reached only through the pointers in
 * PjRefreshList(), which it must fill beforehand.
 */
#include "command/PjRefresh.h"

#include <windows.h>

#include "command/PjInfo.h"
#include "command/frmDevOpenWait.h"
#include "core/ByteText.h"
#include "core/Globals.h"
#include "settings/DevSettingModel.h"
#include "settings/Groups.h"

namespace {

constexpr int kNodeGroupKeys = 10;  // a setting's group keys before "All Projectors"

class Hourglass {
 public:
    // SetCursor hands back the cursor it replaces, or null if there was none; the destructor then
    // falls back to the arrow.
    Hourglass() : m_cursor(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
    ~Hourglass() { SetCursor(m_cursor ? m_cursor : LoadCursorA(nullptr, IDC_ARROW)); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

 private:
    HCURSOR m_cursor;
};

// The group clipboard's paste mark survives the rebuild of the list.
class ClipMarkKept {
 public:
    ClipMarkKept() : m_mark(GroupTbl.GroupClipTbl[0]) {}
    ~ClipMarkKept() { GroupTbl.GroupClipTbl[0] = m_mark; }
    ClipMarkKept(const ClipMarkKept&) = delete;
    ClipMarkKept& operator=(const ClipMarkKept&) = delete;

 private:
    int32_t m_mark;
};

void MultiSignalMenuMake()
{
    MultiSignalTbl = MultiSignalCodes();
    if (MultiSignalMenuShow) MultiSignalMenuShow();
}

// The rows go before the path is asked for, so with no node selected the list stays empty and the
// result is -1.
int16_t RefreshNode(bool open, const AcqView& view)
{
    const PjRefreshListCalls& list = PjRefreshList();
    ClipMarkKept clip;
    if (list.listClear) list.listClear();
    std::string path;
    if (!list.groupPath || !list.groupPath(path)) return -1;
    int16_t r = 0;
    bool stopped = false;
    for (int16_t k = 0; k < PjInfoCount && static_cast<size_t>(k) < PjInfoTbl.size(); ++k) {
        if (!PjInRefreshNode(k, path)) continue;
        if (ExecStopReq || AbortRequest) {
            // The request is used up here; from now on the local flag keeps the remaining members
            // unread.
            ExecStopReq = AbortRequest = kFalse;
            stopped = true;
        }
        PjInfo& pj = PjInfoTbl[static_cast<size_t>(k)];
        pj.AcqFlg.AcqDone = false;
        pj.AcqFlg.AcqStop = stopped;
        // Cleared even for a record that will not be read, so that its row cannot show the model
        // of an earlier read.
        pj.SetInfo.ModelName[0] = 0;
        pj.SetInfo.Family = pj.SetInfo.Variant = pj.SetInfo.SubType = 255;
        if (!stopped) {
            int32_t h = kCurHandle;
            r = PjInfoGetAll(k, open, h, -1, 0, view);
            // AcqStop was false before the read, so true here means that the read itself was
            // stopped.
            stopped = UsbChangeReq || pj.AcqFlg.AcqStop;
        }
        if (list.rowAdd) list.rowAdd(path, k);
    }
    if (list.listEnd) list.listEnd();
    return r;
}

}  // namespace

PjRefreshListCalls& PjRefreshList()
{
    static PjRefreshListCalls calls;
    return calls;
}

bool PjInRefreshNode(int16_t pjIndex, const std::string& path)
{
    if (!PjIndexValid(pjIndex)) return false;
    if (path == kAllProjectors) return true;
    const PjInfo& pj = PjInfoTbl[static_cast<size_t>(pjIndex)];
    const std::string section =
        ByteArrayToStr(std::span<const uint8_t>(pj.DevSet.SectoinName, sizeof pj.DevSet.SectoinName), 16);
    const int n = settings::SectionNumber(section);
    // Section numbers count from 1: number 3 is entry 2 of the table.
    if (n < 1 || static_cast<size_t>(n) > SettingGroupTbl.size()) return false;
    const SettingGroup& g = SettingGroupTbl[static_cast<size_t>(n - 1)];
    for (int i = 0; i < kNodeGroupKeys; ++i)
        if (g.GroupKey[static_cast<size_t>(i)] == path) return true;
    return false;
}

int16_t PjInfoRefresh(int16_t pjIndex, bool open, bool updateSingle, void (*dispUpdate)(int16_t),
                      const AcqView& view)
{
    Hourglass hourglass;
    if (pjIndex >= 0) return PjInfoRefreshOne(pjIndex, updateSingle, dispUpdate, view);
    int16_t r = -1;
    try {
        r = RefreshNode(open, view);
    } catch (const std::exception&) {
        // An exception ends as -1 here, and the signal menu is still rebuilt from what was read.
        r = -1;
    }
    MultiSignalMenuMake();
    return r;
}

int16_t PjOpenAndRefresh(int16_t pjIndex, bool openByWindow, bool flag)
{
    const int16_t r = frmDevOpenWait.DevOpenAndExec(pjIndex, 1, openByWindow ? 1 : 0, flag ? 1 : 0, "");
    // Runs whatever the result was.
    if (auto sel = PjRefreshList().selChange) sel(pjIndex);
    return r;
}
