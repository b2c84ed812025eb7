#pragma once
// A window's language texts as a table of (target, string id), applied by the
// window's text routine (ProgressResSet, PcViewerResSet, ...). Each assignment
// stands on its own: a missing control, key or column is skipped and the rest
// still get their texts.
#include <cstdint>
#include <span>
#include <string>

namespace ui {

class Form;
class Menu;
class Toolbar;
class StatusBar;
class ListView;
class TabStrip;

// Keys of menu items, toolbar buttons, status panels and list columns are named
// constants in the form's header, never bare strings at the call:
//   UI_KEY(KeyPjName);  ->  inline constexpr char KeyPjName[] = "KeyPjName";
#define UI_KEY(name) inline constexpr char name[] = #name

// Where one text goes. `set` answers false when the target is not there.
struct TextTarget {
    bool (*set)(const TextTarget& target, const std::string& text) = nullptr;
    void* object = nullptr;
    int index = 0;
    const char* key = nullptr;
};

TextTarget FormCaption(Form& form);
TextTarget ControlText(Form& form, int id);  // label, button, frame, check box, option button
TextTarget MenuCaption(Menu& menu, const char* key);
TextTarget ToolTip(Toolbar& bar, const char* key);
TextTarget PanelText(StatusBar& bar, const char* key);
TextTarget ColumnHeader(ListView& list, const char* key);
TextTarget ColumnHeader(ListView& list, int column);  // 0-based
TextTarget TabCaption(TabStrip& tabs, int index);     // 0-based

// One row: the text of stringId, or `fixed` when given (texts that do not come
// from the string table, such as the dots between address boxes).
struct TextEntry {
    TextTarget target;
    int32_t stringId = 0;
    const char* fixed = nullptr;
};

// The string table lookup (GetResString in the program).
using TextSource = std::string (*)(int32_t id);

// Applies the rows in order; returns how many were skipped. Nothing is thrown.
int ApplyTexts(std::span<const TextEntry> table, TextSource source);

}  // namespace ui
