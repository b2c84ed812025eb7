#pragma once
// Input terminals of a projector record: the terminal list of sub-type-0
// models worked out from the capability words, and the input buttons' faces,
// places and tab order as arithmetic over the list.
#include <cstdint>
#include <string>
#include <vector>

struct PjInfo;

// 1 the terminal (1..5) offers the kind, -2 only the lower bit of the kind's
// field is set, -3 not offered. Throws std::out_of_range for a terminal
// outside 1..5.
int16_t InputTerminalCheck(int16_t pjIndex, int16_t terminal, int16_t kind);
int16_t InputTerminalCheck(const PjInfo& pj, int16_t terminal, int16_t kind);
// Rewrites TermCount, TermCode and TermName from the capability words.
void SelSignalListMake(int16_t pjIndex);

// Face tag of input button i in state 0 (before the image list is asked).
std::string SelSignalFaceTag(const PjInfo& pj, int i);

// Where the input buttons go: pure arithmetic in twips of the control page.
// Every input gets a button. Where two columns of R rows do not hold them
// all, the two columns grow to rowsAll rows and the input area shows R of
// them at a time under a scroll bar: a third column would stand over the
// adjustments.
struct SelSignalGrid {
    int rows = 1;                 // R, at least 1: the rows the input area shows
    int rowsAll = 1;              // rows of the whole grid
    int gap = 0;                  // twips
    int count = 0;                // buttons: one per input
    std::vector<int> displayPos;  // per button: its place in display order
    std::vector<int> tabIndex;    // per button
    bool Scrolls() const { return rowsAll > rows; }
};
struct SelSignalArea {
    double tx = 15, ty = 15;        // twips per pixel
    double roomTwips = 0;           // from the top of the power buttons to the separator's lower end
    double areaTwips = 0;           // x of the right separator minus x of the left one
    double faceW = 62, faceH = 32;  // pixels
};
SelSignalGrid SelSignalGridMake(const PjInfo& pj, const SelSignalArea& area, int firstTab);
// Left and top of button i (twips, page-relative) from the grid, with the
// grid's row firstRow at the top of the input area.
struct TwipsPoint {
    double x = 0;
    double y = 0;
};
TwipsPoint SelSignalPlace(const SelSignalGrid& g, int i, double leftSepX, double powerTop, double buttonW,
                          double buttonH, double ty, int firstRow = 0);
// Button i stands in the rows shown from firstRow on.
bool SelSignalInView(const SelSignalGrid& g, int i, int firstRow);
// The first row to show so that button i is in view, moving as little as possible.
int SelSignalScrollTo(const SelSignalGrid& g, int i, int firstRow);

// Keyboard walk of the input buttons by tab index: the button that takes the
// focus after vk (arrows) on button i; i itself when the key moves nothing.
int SelSignalWalk(const std::vector<int>& tabIndex, const std::vector<bool>& visible, int i, int vk);
