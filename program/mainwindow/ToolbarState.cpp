#include "mainwindow/ToolbarState.h"

#include "core/ModelTables.h"
// ModelTables.h first: PjInfo.h's PjModelCode function hides its struct.
#include "command/DispStr.h"
#include "command/PjInfo.h"
#include "core/ByteText.h"
#include "core/Paths.h"
#include "mainwindow/PcViewerLinks.h"
#include "singlecontrol/ImageSensor.h"
#include "singlecontrol/frmImageSensor.h"
#include "ui/ListView.h"

namespace mainwindow {

SelectionFacts SelectionFactsOf(const ui::ListView& list, bool allProjectorsNode)
{
    SelectionFacts f;
    f.rowCount = list.Count();
    f.allProjectorsNode = allProjectorsNode;
    f.iSensorRunning = ISensorFormOpen == 1 && ISensorState > 0;
    f.iSensorPjIndex = frmImageSensor.ISensDevNo;
    for (int i = list.NextSelected(-1); i >= 0; i = list.NextSelected(i))
        f.selected.push_back({static_cast<int16_t>(list.Tag(i)), list.Text(i, "KeyPort")});
    if (Links().imageSensorBusyPj) {
        f.iSensorPjIndex = Links().imageSensorBusyPj();
        f.iSensorRunning = f.iSensorPjIndex >= 0;
    }
    return f;
}

bool PjSelectOne(const SelectionFacts& f)
{
    return f.selected.size() == 1;
}

bool PjSelectAny(const SelectionFacts& f)
{
    return !f.selected.empty();
}

bool PjSelectTagCheck(const SelectionFacts& f)
{
    if (!PjSelectOne(f) || !PjIndexValid(f.selected[0].pjIndex)) return false;
    const PjAcqFlags& a = PjInfoTbl[f.selected[0].pjIndex].AcqFlg;
    if (a.AcqDone && !a.AcqOk) return false;
    return !(!a.AcqDone && a.AcqStop);
}

bool PjSelectPortCheck(const SelectionFacts& f)
{
    if (f.rowCount == 0 || PjInfoCount == 0) return false;
    if (f.allProjectorsNode && f.rowCount != PjInfoCount) return false;
    for (const SelectedRow& r : f.selected) {
        if (r.port.rfind("COM", 0) == 0) continue;
        if (f.iSensorRunning && f.iSensorPjIndex == r.pjIndex) return false;
        if (PjIndexValid(r.pjIndex) && PjInfoTbl[r.pjIndex].OpenSts != kOpenClosed) return true;
    }
    return false;
}

ProjectorEnables SelectStateGet(const SelectionFacts& f)
{
    ProjectorEnables e;
    if (PjInfoCount == 0) return e;
    e.control = e.imageSensor = PjSelectOne(f);
    e.multi = PjSelectAny(f);
    e.nameEdit = PjSelectTagCheck(f);
    e.cutConnect = PjSelectPortCheck(f);
    return e;
}

bool PlainBaseName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (const char bad : {'\\', '/', ':'})
        if (core::FindAnsi(name, std::string(1, bad)) != std::string::npos) return false;
    for (const unsigned char c : name)
        if (c < 0x20) return false;
    return true;
}

std::string PjModelImageGet(int16_t pjIndex, const std::string& programFolder)
{
    const std::string model = GetPjModelStr(pjIndex);
    std::string file = model + ".jpg";
    const PjInfo& pj = PjInfoTbl.at(pjIndex);
    for (const PjModelRec& e : ModelImageTbl) {
        const bool match =
            e.IsSeries ? (e.SeriesFamily == pj.SetInfo.Family && e.SeriesSubType == pj.SetInfo.SubType)
                       : e.ModelText == model;
        if (match) {
            file = e.ImageFile;
            break;
        }
    }
    if (!PlainBaseName(file)) return {};
    return AddLastSlash(programFolder) + file;
}

}  // namespace mainwindow
