/*
 * Turns a table of control rows, measured in twips, into child windows of a form. Each row carries
 * a binding made by Bind: a window class name, a create function and an untyped pointer to the
 * wrapper object, null for a plain window class. CreateControls converts a row's rectangle with
 * the form's own twips per pixel and calls that function, which casts the pointer back to its real
 * type. The binding keeps only the address, so the wrapper must still exist when the table is
 * used.
 */
#include "ui/Layout.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "ui/Bars.h"
#include "ui/Controls.h"
#include "ui/ListView.h"
#include "ui/Panel.h"
#include "ui/TreeView.h"

namespace ui {
namespace {

// The hidden flag alone decides: a WS_VISIBLE given or left out in the row's style has no effect.
DWORD VisibleStyle(const ControlSpec& row)
{
    return row.hidden ? row.style & ~WS_VISIBLE : row.style | WS_VISIBLE;
}

bool CreatePlain(Form& form, void*, const ControlSpec& row, const PixelRect& at)
{
    return CreateRowWindow(form, row, at) != nullptr;
}

// The toolkit's controls make themselves visible; a hidden row hides them after.
bool Finish(const Control& c, const ControlSpec& row, bool made)
{
    if (made && row.hidden) ShowWindow(c.Hwnd(), SW_HIDE);
    // Null or empty text is skipped, so whatever Create left there stays.
    if (made && row.text && *row.text) c.SetText(row.text);
    return made;
}

}  // namespace

HWND CreateRowWindow(Form& form, const ControlSpec& row, const PixelRect& at)
{
    // A null text must become "" here, as a std::string cannot be built from a null pointer.
    return form.AddControl(row.bind.className, row.id, row.text ? row.text : "", VisibleStyle(row), at.x,
                           at.y, at.w, at.h, row.exStyle);
}

PixelRect TwipsToPixelRect(double left, double top, double width, double height, double twipsPerPixelX,
                           double twipsPerPixelY)
{
    const auto px = [](double twips, double tpp) { return static_cast<int>(std::lround(twips / tpp)); };
    PixelRect r;
    r.x = px(left, twipsPerPixelX);
    r.y = px(top, twipsPerPixelY);
    // The edges are rounded and the size is their difference, so controls that touch in twips also
    // touch in pixels. At 15 twips per pixel, left 100 and width 100 give edges 7 and 13, so w is
    // 6; rounding the width alone would give 7 and overlap a neighbour starting at 200 (pixel 13).
    r.w = px(left + width, twipsPerPixelX) - r.x;
    r.h = px(top + height, twipsPerPixelY) - r.y;
    return r;
}

ControlBinding Bind(const char* className)
{
    return {className, CreatePlain, nullptr};
}

ControlBinding Bind(ListView& list)
{
    return {WC_LISTVIEWA,
            [](Form& form, void* w, const ControlSpec& row, const PixelRect& at) {
                auto& c = *static_cast<ListView*>(w);
                return Finish(c, row, c.Create(form, row.id, at.x, at.y, at.w, at.h, row.style));
            },
            &list};
}

ControlBinding Bind(TreeView& tree)
{
    return {WC_TREEVIEWA,
            [](Form& form, void* w, const ControlSpec& row, const PixelRect& at) {
                auto& c = *static_cast<TreeView*>(w);
                // A row style of 0 picks these defaults; any other value replaces them all rather
                // than adding to them.
                const DWORD style = row.style
                                        ? row.style
                                        : TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
                return Finish(c, row, c.Create(form, row.id, at.x, at.y, at.w, at.h, style));
            },
            &tree};
}

ControlBinding Bind(Panel& panel)
{
    return {"KestrunePanel",
            [](Form& form, void* w, const ControlSpec& row, const PixelRect& at) {
                auto& c = *static_cast<Panel*>(w);
                return Finish(c, row, c.Create(form, row.id, at.x, at.y, at.w, at.h, VisibleStyle(row)));
            },
            &panel};
}

ControlBinding Bind(Toolbar& bar)
{
    // The row's rectangle and style are not used for a toolbar; only id, text and hidden count.
    return {TOOLBARCLASSNAMEA,
            [](Form& form, void* w, const ControlSpec& row, const PixelRect&) {
                auto& c = *static_cast<Toolbar*>(w);
                return Finish(c, row, c.Create(form, row.id));
            },
            &bar};
}

ControlBinding Bind(StatusBar& bar)
{
    return {STATUSCLASSNAMEA,
            [](Form& form, void* w, const ControlSpec& row, const PixelRect&) {
                auto& c = *static_cast<StatusBar*>(w);
                return Finish(c, row, c.Create(form, row.id));
            },
            &bar};
}

void CreateControls(Form& form, std::span<const ControlSpec> table)
{
    const double tppX = form.TwipsPerPixelX(), tppY = form.TwipsPerPixelY();
    for (const ControlSpec& row : table) {
        const PixelRect at = TwipsToPixelRect(row.left, row.top, row.width, row.height, tppX, tppY);
        // A binding without a create function counts as a failure. The first failure throws and
        // leaves the later rows uncreated; thrown out of OnLoad, it makes Form::Load return false.
        if (!row.bind.create || !row.bind.create(form, row.bind.wrapper, row, at))
            throw std::runtime_error("control " + std::to_string(row.id) + " cannot be created");
    }
}

void MoveControlTwips(Form& form, int id, double left, double top, double width, double height)
{
    const PixelRect at =
        TwipsToPixelRect(left, top, width, height, form.TwipsPerPixelX(), form.TwipsPerPixelY());
    // An id with no control on the form is silently ignored.
    if (HWND c = form.Item(id)) MoveWindow(c, at.x, at.y, at.w, at.h, TRUE);
}

}  // namespace ui
