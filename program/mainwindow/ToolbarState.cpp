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

namespace {

// "CON", "NUL", "COM1" and the like, with or without an extension, open a
// device instead of a file.
bool DeviceName(const std::string& part)
{
    std::string stem = part.substr(0, part.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& ch : stem)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    for (const char* d : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
        if (stem == d) return true;
    const std::string head = stem.substr(0, 3);
    return stem.size() == 4 && (head == "COM" || head == "LPT") && stem[3] >= '0' && stem[3] <= '9';
}

// One name of a path: no separator, drive, wildcard or control character, no
// device, and no final dot or blank (the system drops them, so ".. " is "..").
bool PlainPart(const std::string& name)
{
    if (name.empty() || name.back() == '.' || name.back() == ' ' || DeviceName(name)) return false;
    for (const char bad : {'\\', '/', ':', '*', '?', '"', '<', '>', '|'})
        if (core::FindAnsi(name, std::string(1, bad)) != std::string::npos) return false;
    for (const unsigned char c : name)
        if (c < 0x20) return false;
    return true;
}

// A table entry may name a file in a sub-folder of the program folder,
// never one outside it: the parts between "\\" or "/" are plain names.
std::string InProgramFolder(const std::string& file)
{
    std::string joined;
    for (const std::string& outer : core::SplitAnsi(file, '\\'))
        for (const std::string& part : core::SplitAnsi(outer, '/')) {
            if (!PlainPart(part)) return {};
            joined += (joined.empty() ? "" : "\\") + part;
        }
    return joined;
}

}  // namespace

bool PlainBaseName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || DeviceName(name)) return false;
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
            file = InProgramFolder(e.ImageFile);
            return file.empty() ? std::string() : AddLastSlash(programFolder) + file;
        }
    }
    // The model name comes from the projector: a plain file name only.
    if (!PlainBaseName(file)) return {};
    return AddLastSlash(programFolder) + file;
}

}  // namespace mainwindow
