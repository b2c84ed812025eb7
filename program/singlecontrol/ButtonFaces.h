#pragma once
// The face pictures of the single-projector window's buttons, drawn once at
// the first opening: power and mute faces (30 x 17 px) and the input faces of
// the two model generations (62 x 32 px), keyed by face tag.
#include <string>
#include <vector>

namespace ui {
class ImageList;
}

// The keys each list holds, in order.
std::vector<std::string> OnOffFaceKeys();
std::vector<std::string> InputFaceKeys(bool newModels);  // ilsButtonIF2 when true

// Fills the list with a drawn face per key; false when the system refuses.
bool DrawFaces(ui::ImageList& list, const std::vector<std::string>& keys, int w, int h);
