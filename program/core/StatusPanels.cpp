/*
 * Shows the row count or the selection of the projector list in the status bar. ListCountStatusSet
 * builds the text and hands it to StatusBarModeSet, which puts the bar into its list state through
 * StatusBarEnableSet and then writes the text. They share two pointers set by StatusPanelsAttach,
 * which are not owned here, and do nothing while the one they need is null.
 */
#include "core/StatusPanels.h"

#include "core/ResString.h"
#include "ui/Bars.h"
#include "ui/ListView.h"

namespace {

ui::StatusBar* g_staStatus = nullptr;
ui::ListView* g_lvwPjManeger = nullptr;

constexpr int kStrObjects = 51;
constexpr int kStrSelectedMany = 52;
constexpr int kStrSelectedOne = 53;
constexpr const char* kColSetName = "KeySetName";

}  // namespace

void StatusPanelsAttach(ui::StatusBar* staStatus, ui::ListView* lvwPjManeger)
{
    g_staStatus = staStatus;
    g_lvwPjManeger = lvwPjManeger;
}

void StatusBarEnableSet(VBool& flag)
{
    if (!g_staStatus) return;
    const bool listState = flag != 0;
    g_staStatus->SetPanelVisible(KeyManager, listState);
    for (const char* key : {KeyFile, KeyFileSize, KeyImageSize, KeyCapture})
        g_staStatus->SetPanelVisible(key, !listState);
    g_staStatus->SetPanelWidth(KeyManager, g_staStatus->Width());
}

void StatusBarModeSet(int16_t& mode, std::string& text)
{
    if (!g_staStatus || mode != 5) return;
    VBool on = kTrue;
    StatusBarEnableSet(on);
    g_staStatus->SetPanelText(KeyManager, text);
}

void ListCountStatusSet()
{
    if (!g_lvwPjManeger) return;
    const int rows = g_lvwPjManeger->Count();
    int selected = 0;
    int lastSelected = -1;
    // The search starts at -1 and a negative index ends it. The last hit is kept because the text
    // for a single selection needs its row.
    for (int i = g_lvwPjManeger->NextSelected(-1); i >= 0 && i < rows; i = g_lvwPjManeger->NextSelected(i)) {
        ++selected;
        lastSelected = i;
    }
    std::string text;
    if (selected == 0) {
        text = std::to_string(rows) + GetResString(kStrObjects);
    } else if (selected == 1) {
        text = GetResString(kStrSelectedOne);
        // ReplaceParam changes text in place, so its return value is not needed.
        ReplaceParam(text, g_lvwPjManeger->Text(lastSelected, kColSetName));
    } else {
        text = std::to_string(selected) + GetResString(kStrSelectedMany);
    }
    int16_t mode = 5;
    StatusBarModeSet(mode, text);
}
