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
struct SelSignalGrid {
    int rows = 1;                 // R, at least 1
    int gap = 0;                  // twips
    int count = 0;                // buttons placed (the list bounded to two columns)
    std::vector<int> displayPos;  // per button: its place in display order
    std::vector<int> tabIndex;    // per button
};
struct SelSignalArea {
    double tx = 15, ty = 15;        // twips per pixel
    double roomTwips = 0;           // from the top of the power buttons to the separator's lower end
    double areaTwips = 0;           // x of the right separator minus x of the left one
    double faceW = 62, faceH = 32;  // pixels
};
SelSignalGrid SelSignalGridMake(const PjInfo& pj, const SelSignalArea& area, int firstTab);
// Left and top of button i (twips, page-relative) from the grid.
struct TwipsPoint {
    double x = 0;
    double y = 0;
};
TwipsPoint SelSignalPlace(const SelSignalGrid& g, int i, double leftSepX, double powerTop, double buttonW,
                          double buttonH, double ty);

// Keyboard walk of the input buttons by tab index: the button that takes the
// focus after vk (arrows) on button i; i itself when the key moves nothing.
int SelSignalWalk(const std::vector<int>& tabIndex, const std::vector<bool>& visible, int i, int vk);
