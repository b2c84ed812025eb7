#pragma once
// The multi operations' entry and executors: MultiCtlStart takes the selected
// rows of the main list into MultiPjList, closes the connections the operation
// will not use, asks before power on and off and runs the request in the
// execute-and-wait window; the executors, called by that window once the
// projectors are open, command every ready projector.
#include <cstdint>
#include <string>

namespace ui {
class ListView;
}

// The main list as the multi operations see it; defaults to the main window's
// lvwPjManeger (tests give a list of their own).
struct MultiMainList {
    ui::ListView* (*list)() = nullptr;
    // PjListItemUpdate of main-list row listRow (from 1).
    void (*itemUpdate)(int16_t listRow) = nullptr;
};
MultiMainList& MultiMainListLink();

// What the executors show in the execute-and-wait window. Rows from 1.
class MultiView {
 public:
    virtual ~MultiView() = default;
    virtual void RowText(int16_t row, const std::string& text, bool scroll) = 0;
    virtual void RowSelect(int16_t row, bool selected) = 0;  // a selected row is scrolled into view
    virtual std::string Message() = 0;                       // lblMsg
    virtual void SetMessage(const std::string& text) = 0;
    virtual int BarValue() = 0;
    virtual void BarSet(int value, bool tip) = 0;
    virtual void UsbCountStart() = 0;  // tmrUsbCnt
};

// code 12 to 20; param the input code of 14. -1 done or cancelled, 0 refused
// (busy, nothing selected) or the window reported a failure.
int16_t MultiCtlStart(int32_t code, int16_t param);

// False when a power-on with a delay was ended by Stop or Close; the rows it
// would have followed then say "Process interrupted".
bool MultiPowerExec(bool turnOn, MultiView& view);
bool MultiInputExec(int16_t inputCode, MultiView& view);
// False for a code outside 15 to 20 (nothing is sent).
bool MultiMuteExec(int32_t code, MultiView& view);

// lblMsg of a multi power command: 1226, with the delay line when a delay is set; 1227 off.
std::string MultiPowerMessage(bool turnOn);
