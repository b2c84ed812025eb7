#pragma once
// The picture buttons of the single-projector window: their face lists, the
// face switch between a state and its pressed form, and the arrow-key walks.
namespace ui {
class ImageList;
class PictureButtons;
}  // namespace ui

// Drawn at the first use, kept for the whole run.
const ui::ImageList& OnOffFaceList();                // ilsButtonOnOff
const ui::ImageList& InputFaceList(bool newModels);  // ilsButtonIF, ilsButtonIF2 (sub-type 6 and up)

// -1 no such button; 1 its face shows the projector's current state; 0 not.
int FaceCurrent(const ui::PictureButtons& group, int index);
// The face to its pressed form (or back): the picture first, then the tag; a
// tag without such a form changes nothing.
void SetButtonFace(ui::PictureButtons& group, int index, bool pressed);

// The button that takes the focus after an arrow key; the same index when
// the key moves nothing.
int MuteWalk(int index, int vk);
int PowerWalk(int index, int vk);
