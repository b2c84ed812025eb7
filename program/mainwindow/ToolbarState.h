#pragma once
// Which projector commands the list's selection allows, and the model picture
// of a selected projector.
#include <cstdint>
#include <string>
#include <vector>

namespace ui {
class ListView;
}

namespace mainwindow {

struct SelectedRow {
    int16_t pjIndex = 0;  // the row's tag
    std::string port;     // its KeyPort text
};

// The selection as the tests below read it, rows in list order.
struct SelectionFacts {
    int rowCount = 0;
    std::vector<SelectedRow> selected;
    bool allProjectorsNode = false;  // the tree's node 1 is selected
    bool iSensorRunning = false;     // image-sensor window open and fetching
    int16_t iSensorPjIndex = -1;
};
SelectionFacts SelectionFactsOf(const ui::ListView& list, bool allProjectorsNode);

bool PjSelectOne(const SelectionFacts& f);
bool PjSelectAny(const SelectionFacts& f);
bool PjSelectTagCheck(const SelectionFacts& f);   // rename may be offered
bool PjSelectPortCheck(const SelectionFacts& f);  // Disconnect may be offered

// The projector entries of SelectStateGet (PjInfoCount 0 disables them all).
struct ProjectorEnables {
    bool control = false;
    bool imageSensor = false;
    bool multi = false;
    bool nameEdit = false;
    bool cutConnect = false;
    bool operator==(const ProjectorEnables&) const = default;
};
ProjectorEnables SelectStateGet(const SelectionFacts& f);

// Full path of the model picture in the program folder: the model picture
// table's file, which may lie in a sub-folder, or the model name + ".jpg", a
// plain file name. A name that would leave the folder (a drive, a root, a UNC
// path, "..", a device name) gives an empty path.
std::string PjModelImageGet(int16_t pjIndex, const std::string& programFolder);
bool PlainBaseName(const std::string& name);

}  // namespace mainwindow
