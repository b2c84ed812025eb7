#pragma once
// What the single-projector window shows for a projector record: button
// faces, slider settings, the information rows and the remark text, worked
// out from the record alone. The window applies them (frmSingleCtl).
#include <array>
#include <cstdint>
#include <string>

struct PjInfo;

// A text of an information row and whether its number is red.
struct InfoText {
    std::string text;
    bool red = false;
    bool keepColour = false;  // the row's colour is left as it is
};

inline constexpr int kInfoRows = 12;

// Row 3 or 4: a lamp's remaining time of its type (0 seconds, 1 percent,
// 2 whole hours, 9 never read: "---").
InfoText LampRemainText(uint8_t type, int32_t remain, int32_t pct);
// The twelve rows of the information page; row 4 is not to be written when
// the second lamp is not known (its type 9).
std::array<InfoText, kInfoRows> InfoRowsOf(int16_t pjIndex);
// The remark text: the error lines (or "No errors occurred."), two line
// breaks, then the setting's groups but "All Projectors".
std::string RemarkTextOf(int16_t pjIndex);

// Faces of the power (2) and mute (6) buttons for the record's state.
struct OnOffFaces {
    std::array<std::string, 2> power;
    std::array<std::string, 6> mute;
};
OnOffFaces OnOffFacesOf(const PjInfo& pj);
// Input button i's tag from its current tag: lit when it is the current
// input and no test pattern is shown.
std::string InputFaceOf(const PjInfo& pj, int i, const std::string& currentTag);

// Slider settings of gain item g.
struct GainView {
    int min = 0;
    int max = 0;
    int largeChange = 1;
    int value = 0;
    bool isDefault = false;
};
GainView GainViewOf(const PjInfo& pj, int g);

// Face state switch: pressing maps state 0 to 2 and 1 to 3, releasing the
// other way; an empty text when the tag has no such state.
std::string PressedFace(const std::string& tag, bool pressed);
// The last character of the tag is 1 or 3: the face shows the current state.
bool FaceIsCurrent(const std::string& tag);
