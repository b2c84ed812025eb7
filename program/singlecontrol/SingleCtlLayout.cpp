/*
 * Works out the rectangles of the single-projector window as plain arithmetic in twips and touches
 * no window itself. The caller takes two steps: it gets the tab strip's rectangle, places and
 * measures the strip, then passes the measured client size to the full calculation. Later
 * rectangles there build on earlier ones, so the order of the assignments matters.
 */
#include "singlecontrol/SingleCtlLayout.h"

#include <cmath>

namespace {

double I(double v)
{
    return std::nearbyint(v);
}

// I(a) \ b: whole twips divided, truncated.
double Half(double a, int b = 2)
{
    // The cast makes this an integer division, which cuts toward zero: 181 gives 90 and -5 gives
    // -2.
    return static_cast<double>(static_cast<long long>(I(a)) / b);
}

TwipsRect Shifted(const TwipsRect& r, double dx, double dy)
{
    return {r.left + dx, r.top + dy, r.width, r.height};
}

}  // namespace

TwipsRect SingleCtlTabStripRect(const LayoutIn& in)
{
    const double m = I(12 * in.tx);
    const double mY = I(12 * in.ty);
    // At 15 twips per pixel the margin is 180: the strip starts at 90 and is 180 narrower than the
    // client area, and the 420 kept below it holds the command buttons.
    return {Half(12 * in.tx), Half(12 * in.ty), in.innerW - m, in.innerH - mY - 420};
}

LayoutOut SingleCtlLayoutCalc(const LayoutIn& in)
{
    LayoutOut o;
    const double tx = in.tx, ty = in.ty;
    const double mX = I(12 * tx), mY = I(12 * ty);
    const double cw = in.clientW, ch = in.clientH;
    o.tabStrip = SingleCtlTabStripRect(in);

    const double sepTop = mY + I(4 * ty);
    const double sepBottom = ch - mY;
    for (int i = 0; i < 2; ++i) {
        o.linBlack[i] = {(i == 0 ? 170 : 340) * tx, sepTop, tx, sepBottom - sepTop};
        o.linWhite[i] = Shifted(o.linBlack[i], tx, ty);
    }
    const double x0 = o.linBlack[0].left, x1 = o.linBlack[1].left;

    const auto& w = in.controlCaptionW;
    o.lblControl[0] = {mX + Half(170 * tx - mX - w[0]), sepTop, w[0], kControlCaptionH};
    o.lblControl[2] = {x0 + Half(170 * tx - w[2]), sepTop, w[2], kControlCaptionH};
    o.lblControl[3] = {x1 + Half(I(cw - 340 * tx) - mX - w[3]), sepTop, w[3], kControlCaptionH};

    const double pw = in.powerFaceW * tx, ph = in.powerFaceH * ty;
    // Centres the two buttons and their 8-pixel gap: with 30-pixel faces at 15 twips, 2550 - 180 -
    // 900 - 120 = 1350, so 675 on either side.
    const double m = Half(170 * tx - mX - 2 * pw - 8 * tx);
    const double powerTop = o.lblControl[0].top + kControlCaptionH + 16 * ty;
    o.picPower[0] = {mX + m, powerTop, pw, ph};
    o.picPower[1] = {o.picPower[0].left + (in.powerFaceW + 8) * tx, powerTop, pw, ph};

    const double sepY = powerTop + ph + 24 * ty;
    o.linMainBlackH = {mX, sepY, x0 - mX - mX, ty};
    o.linMainWhiteH = Shifted(o.linMainBlackH, tx, ty);
    o.lblControl[1] = {o.lblControl[0].left, sepY + 16 * ty, w[1], kControlCaptionH};

    for (int j = 0; j < 3; ++j) {
        o.lblMute[j] = {tx, o.lblControl[1].top + kControlCaptionH + 16 * ty + 36 * ty * j, Half(170 * tx),
                        18 * ty};
        o.picMute[2 * j] = {o.lblMute[j].left + o.lblMute[j].width + tx, o.lblMute[j].top, pw, ph};
        o.picMute[2 * j + 1] = {o.picMute[2 * j].left + pw + 8 * tx, o.lblMute[j].top, pw, ph};
    }
    o.inputRoom = I(sepBottom - powerTop);
    o.inputArea = I(x1 - x0);

    // Volume (the sound group) stands 16 px below the five picture items.
    const double frameW = I(cw - 340 * tx) - kGainRightMargin - mX;
    const double f = I(frameW);
    for (int j = 0; j < 6; ++j) {
        const int g = j == 5 ? 1 : 0;
        o.fraGain[j] = {x1 + mX, j * kGainFrameH + powerTop + 16 * ty * g, frameW, kGainFrameH};
        o.lblGain[j] = {0, Half(kGainSliderH - kGainLabelH), Half(f) - 38 * tx - 2 * tx, kGainLabelH};
        o.fsbGain[j] = {2 * tx + o.lblGain[j].width + tx, 0, Half(f) - 5 * tx, kGainSliderH};
        // The parts fill the frame: with h for Half(f), the slider starts at h - 37 pixels and
        // ends at 2h - 42, and the number runs from 2h - 38 to 2h.
        o.lblGainVal[j] = {o.fsbGain[j].left + o.fsbGain[j].width + 4 * tx, o.lblGain[j].top, 38 * tx,
                           kGainLabelH};
    }

    const double rw = Half(cw - 3 * mX) - 2 * mX;
    o.lblErrorTitle = {cw - mX - rw, mY, rw, kErrorTitleH};
    const double txtLeft = o.lblErrorTitle.left;
    o.txtPjErrMsg = {txtLeft, mY + kErrorTitleH, cw - txtLeft - Half(mX), I(ch - 2 * mY - kErrorTitleH)};

    const double c = Half(cw - txtLeft - 4 * tx);
    const double labelW = c + mX;
    double prevName = 0, prevValue = 0;
    for (int i = 0; i < 12; ++i) {
        // Rows step by their height less two pixels: 300 - 30 = 270 twips at 15 per pixel, so the
        // tops run 444, 714, and then 1164 where row 2 adds the margin.
        double top = i == 0 ? kErrorTitleH + mY : I(prevName + kInfoRowH - 2 * ty);
        double vtop = i == 0 ? top : I(prevValue + kInfoRowH - 2 * ty);
        if (i == 2 || i == 7) {
            top += mY;
            vtop += mY;
        }
        o.lblPjInfoName[i] = {17 * tx, top, labelW, kInfoRowH};
        o.lblPjInfo[i] = {17 * tx + labelW, vtop, labelW, kInfoRowH};
        // A hidden lamp-2 row gives its place to the rows below it.
        if (i == 4 && !in.lamp2Shown) continue;
        // Skipped for a hidden row 4, so row 5 is counted from row 3 and gets the same top as row
        // 4.
        prevName = top;
        prevValue = vtop;
    }
    for (int k = 0; k < 2; ++k) {
        const int row = k == 0 ? 2 : 7;
        const double left = 17 * tx - Half(mX);
        o.linInfoBlack[k] = {left, o.lblPjInfo[row].top - Half(mY) - 6 * ty, txtLeft - mX - left, ty};
        o.linInfoWhite[k] = Shifted(o.linInfoBlack[k], tx, ty);
    }

    const TwipsRect& t = o.tabStrip;
    // Centred in the space below the strip: at 15 twips, 510 remain under it, less 300 for the
    // button, so it stands 105 lower.
    o.cmdExit = {t.left + t.width - kCmdW - mX, t.top + t.height + Half(in.innerH - t.top - t.height - kCmdH),
                 kCmdW, kCmdH};
    o.cmdRefresh = {o.cmdExit.left - kCmdW - mX, o.cmdExit.top, kCmdW, kCmdH};
    return o;
}
