#pragma once
// Where every element of the single-projector window stands, as arithmetic in
// twips over the twips per pixel, the tab strip's client rectangle and the
// designed sizes. Page elements are relative to the page (the tab strip's
// client rectangle); the window adds the page's origin.
#include <array>

struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct LayoutIn {
    double tx = 15, ty = 15;                  // twips per pixel
    double innerW = 0, innerH = 0;            // client area of the window
    double clientW = 0, clientH = 0;          // the tab strip's client rectangle (CW, CH)
    double powerFaceW = 30, powerFaceH = 17;  // pixels
    bool lamp2Shown = true;
    std::array<double, 4> controlCaptionW{1200, 1200, 1596, 1320};
};

struct LayoutOut {
    TwipsRect tabStrip;                           // window coordinates
    std::array<TwipsRect, 2> linBlack, linWhite;  // vertical: width 1 px
    TwipsRect linMainBlackH, linMainWhiteH;
    std::array<TwipsRect, 4> lblControl;
    std::array<TwipsRect, 2> picPower;
    std::array<TwipsRect, 3> lblMute;
    std::array<TwipsRect, 6> picMute;
    std::array<TwipsRect, 6> fraGain, lblGain, fsbGain, lblGainVal;  // the last three inside their frame
    TwipsRect lblErrorTitle, txtPjErrMsg;
    std::array<TwipsRect, 12> lblPjInfoName, lblPjInfo;
    std::array<TwipsRect, 2> linInfoBlack, linInfoWhite;
    TwipsRect cmdRefresh, cmdExit;  // window coordinates
    double inputRoom = 0;           // for the input buttons: A of the grid
    double inputArea = 0;           // S of the grid
};

// The tab strip first (the window measures its client rectangle from it).
TwipsRect SingleCtlTabStripRect(const LayoutIn& in);
LayoutOut SingleCtlLayoutCalc(const LayoutIn& in);

// Designed sizes the layout keeps (twips).
inline constexpr double kGainFrameH = 456;
inline constexpr double kGainSliderH = 264;
inline constexpr double kGainLabelH = 240;
inline constexpr double kInfoRowH = 300;
inline constexpr double kErrorTitleH = 264;
inline constexpr double kControlCaptionH = 276;
inline constexpr double kCmdW = 1200;
inline constexpr double kCmdH = 300;
inline constexpr double kBelowTabs = 420;
inline constexpr double kGainRightMargin = 340;
// The window's outer size in pixels.
inline constexpr int kWindowOuterW = 660;
inline constexpr int kWindowOuterH = 440;
