#pragma once
// The refresh of projector information (operation 1 of the execute-and-wait
// window) for one projector or for every projector of the tree node selected
// in the main window, and the request of a full re-read.
#include <cstdint>
#include <string>

#include "command/PjOp.h"

// What the refresh of a tree node needs of the main window; the main window
// sets them. An empty place is passed over.
struct PjRefreshListCalls {
    // Full path of the tree's selected node; false when no node is selected.
    bool (*groupPath)(std::string& path) = nullptr;
    void (*listClear)() = nullptr;  // every row removed, the model pictures hidden
    void (*rowAdd)(const std::string& path, int16_t pjIndex) = nullptr;
    // The rows are in: sorted again by the current column, row 1 selected.
    void (*listEnd)() = nullptr;
    void (*selChange)(int16_t index) = nullptr;  // PjListSelChange
};
PjRefreshListCalls& PjRefreshList();

// Whether record pjIndex belongs to the tree node path: "All Projectors" takes
// every record, a group node the records whose setting is one of its members.
bool PjInRefreshNode(int16_t pjIndex, const std::string& path);

// pjIndex -1: every projector of the selected tree node, each opened (open)
// and read, its row added as soon as it was read; after a Stop, Close or USB
// change the rest are listed unread. 0 or more: that projector on the current
// connection. The result of the last read, 0 when none, -1 on a failure of
// the refresh itself.
int16_t PjInfoRefresh(int16_t pjIndex, bool open, bool updateSingle, void (*dispUpdate)(int16_t),
                      const AcqView& view);

// A full re-read of projector pjIndex (-1: the selected tree node) in the
// execute-and-wait window, then the main list's selection state.
int16_t PjOpenAndRefresh(int16_t pjIndex, bool openByWindow, bool flag);
