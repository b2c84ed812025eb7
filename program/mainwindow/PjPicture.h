#pragma once
// The picture pane picPjImage and its three images imgImage(0 to 2): the
// no-picture image (32 x 32 pixels), the several-projectors image (96 x 96)
// and the model picture, drawn by the pane itself. Lengths in twips.
#include <string>

namespace mainwindow {

struct ImageBox {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    bool operator==(const ImageBox&) const = default;
};

// A picture of its natural size scaled into a pane of PW x PH, aspect kept,
// never enlarged, centred where it is smaller than the pane.
ImageBox PjImageFitBox(float naturalWidth, float naturalHeight, float PW, float PH);
// The image centred in the pane; an edge that does not fit is placed at 0.
ImageBox PjImageCenterBox(const ImageBox& image, float PW, float PH);

enum PjImageIndex { kImgNoPicture = 0, kImgSeveral = 1, kImgModel = 2 };

struct PjImage {
    bool visible = false;
    ImageBox box;
};
// imgImage(i) as the pane shows it.
const PjImage& imgImage(int index);

// Draws the pane from now on (the window's load).
void PjPictureAttach();
// Hides the three images (the pane is redrawn).
void PjImagesHide();
void PjImageShow(int index, bool visible);
// Loads the model picture into imgImage(2) at its natural size; false when the
// file cannot be read or decoded, imgImage(2) then keeps what it held.
bool PjModelImageLoad(const std::string& path);

// The layout's helpers: the fixed images get their sizes, the model picture is
// fitted, the fixed images centred.
void PjImageAreaResize();
void PjImageFit();
void PjImageCenter();

}  // namespace mainwindow
