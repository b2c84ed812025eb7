/*
 * Builds TextTarget values that pair a small setter with the address of a form, menu, bar, list or
 * tab strip, and runs tables of them. Each factory stores its object as an untyped pointer and its
 * setter casts that pointer back to the same type, so the two must change together. Objects and
 * key strings are not copied into the target, so both have to outlive any table that holds it.
 * ApplyTexts picks each row's text, calls the setter and counts the rows that fail.
 */
#include "ui/Texts.h"

#include "ui/Bars.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/ListView.h"
#include "ui/Menu.h"

namespace ui {
namespace {

bool SetWindowTextOf(HWND hwnd, const std::string& text)
{
    // A null handle answers false, so ApplyTexts counts the row as skipped.
    return hwnd && SetWindowTextA(hwnd, text.c_str()) != FALSE;
}

// The cast is unchecked: T must be exactly the type whose address the factory put in object.
template <class T>
T& Object(const TextTarget& t)
{
    return *static_cast<T*>(t.object);
}

}  // namespace

TextTarget FormCaption(Form& form)
{
    return {[](const TextTarget& t, const std::string& text) {
                return SetWindowTextOf(Object<Form>(t).Hwnd(), text);
            },
            &form};
}

TextTarget ControlText(Form& form, int id)
{
    return {[](const TextTarget& t, const std::string& text) {
                return SetWindowTextOf(Object<Form>(t).Item(t.index), text);
            },
            &form, id};
}

TextTarget MenuCaption(Menu& menu, const char* key)
{
    return {[](const TextTarget& t, const std::string& text) {
                Object<Menu>(t).SetCaption(t.key, text);  // KeyError when unknown
                return true;
            },
            &menu, 0, key};
}

TextTarget ToolTip(Toolbar& bar, const char* key)
{
    return {[](const TextTarget& t, const std::string& text) {
                Object<Toolbar>(t).SetTip(t.key, text);
                return true;
            },
            &bar, 0, key};
}

TextTarget PanelText(StatusBar& bar, const char* key)
{
    return {[](const TextTarget& t, const std::string& text) {
                Object<StatusBar>(t).SetPanelText(t.key, text);
                return true;
            },
            &bar, 0, key};
}

TextTarget ColumnHeader(ListView& list, const char* key)
{
    return {[](const TextTarget& t, const std::string& text) {
                ListView& lv = Object<ListView>(t);
                const int col = lv.ColumnIndex(t.key);
                if (col < 0) return false;
                lv.SetColumnText(col, text);
                return true;
            },
            &list, 0, key};
}

TextTarget ColumnHeader(ListView& list, int column)
{
    return {[](const TextTarget& t, const std::string& text) {
                ListView& lv = Object<ListView>(t);
                // With 4 columns, indexes 0 to 3 pass and 4 makes the row a skipped one.
                if (!lv.Hwnd() || t.index < 0 || t.index >= lv.ColumnCount()) return false;
                lv.SetColumnText(t.index, text);
                return true;
            },
            &list, column};
}

TextTarget TabCaption(TabStrip& tabs, int index)
{
    return {[](const TextTarget& t, const std::string& text) {
                TabStrip& ts = Object<TabStrip>(t);
                if (!ts.Hwnd() || t.index < 0 || t.index >= ts.Count()) return false;
                ts.SetCaption(t.index, text);
                return true;
            },
            &tabs, index};
}

int ApplyTexts(std::span<const TextEntry> table, TextSource source)
{
    int skipped = 0;
    for (const TextEntry& e : table) {
        bool done = false;
        // The try sits inside the loop, so a throw from the lookup or a setter costs one row and
        // the next still runs.
        try {
            // A fixed text wins over the id; with neither a fixed text nor a source the text is
            // empty and is still set.
            const std::string text = e.fixed  ? std::string(e.fixed)
                                     : source ? source(e.stringId)
                                              : std::string();
            done = e.target.set && e.target.object && e.target.set(e.target, text);
        } catch (...) {
            done = false;  // a missing key or a refused value: this one only
        }
        if (!done) ++skipped;
    }
    return skipped;
}

}  // namespace ui
