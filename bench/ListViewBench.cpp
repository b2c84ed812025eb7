// The projector list's load: 500, 1000 and 2000 rows of 13 columns with an
// icon, a colour and bold per row, filled and painted, sorted by each column,
// and every row looked up by key. Next to it, the same fill and lookups on a
// plain list view that keeps its own items (LVM_INSERTITEM, LVM_FINDITEM).
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchForm.h"
#include "BenchTimes.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/ListView.h"
#include "ui/Pump.h"

namespace {

using bench::BenchForm;
using bench::Clock;
using bench::CpuMs;
using bench::MsSince;
constexpr int kColumns = 13;


// Makes a cell's text from its row and column alone, so every run and both kinds of list show the
// same data. Columns 2 and 6 have only three and four different texts, which gives the sort long
// runs of equal values.
std::string Cell(int row, int col)
{
    char buf[64];
    switch (col) {
        case 0:
            // The multiplier shares no factor with 100000, so the names are out of order yet do
            // not repeat within 100000 rows: row 1 gives PJ-07919 and row 13 gives PJ-02947.
            std::snprintf(buf, sizeof buf, "PJ-%05d", (row * 7919) % 100000);
            break;
        case 1:
            std::snprintf(buf, sizeof buf, "Projector %d", row);
            break;
        case 2:
            return row % 3 == 0 ? "Serial" : row % 3 == 1 ? "LAN" : "USB";
        case 3:
            std::snprintf(buf, sizeof buf, "10.%d.%d.%d", row / 62500, row / 250 % 250, row % 250 + 1);
            break;
        case 4:
            std::snprintf(buf, sizeof buf, "%d", 7142 + row % 50);
            break;
        case 5:
            std::snprintf(buf, sizeof buf, "Model %c%d", 'A' + row % 26, row % 9);
            break;
        case 6:
            return row % 4 == 0 ? "Standby" : row % 4 == 1 ? "Power On" : row % 4 == 2 ? "Cooling" : "Error";
        case 12:
            return row % 5 == 0 ? "Lamp cover open" : "Floor " + std::to_string(row % 10);
        default:
            // Serves columns 7 to 11, each with its own factor: row 100 in column 7 is 100 * 10 *
            // 37 = 37000, which wraps to "17000 H".
            std::snprintf(buf, sizeof buf, "%d H", (row * (col + 3) * 37) % 20000);
            break;
    }
    return buf;
}

// Times in milliseconds. fill includes paint, and sortMax and sortSum include the repaint after
// each sort, while sortData does not. PlainList sets only fill and lookups, so the rest stay 0
// there.
struct Figures {
    double fill = 0, sortMax = 0, sortSum = 0, lookups = 0, paint = 0, sortData = 0, cpu = 0;
};

constexpr int kRuns = 5;

// The member pointer lets one function serve every figure. It sorts its own copy, so the caller's
// runs keep their order, and it needs at least one run. Each figure gets its own median, so a
// printed line can mix values from different runs.
double Median(std::vector<Figures> runs, double Figures::*field)
{
    std::sort(runs.begin(), runs.end(),
              [field](const Figures& a, const Figures& b) { return a.*field < b.*field; });
    return runs[runs.size() / 2].*field;
}

// The list lives on, as the main window's does: each run empties and fills it.
Figures KeyedList(BenchForm& form, ui::ListView& list, int rows)
{
    // The texts are made before the clock starts, so the fill time holds only the list's work.
    std::vector<std::vector<std::string>> cells(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c) cells[static_cast<size_t>(r)].push_back(Cell(r, c));
    Figures f;
    const double cpu0 = CpuMs();
    auto t = Clock::now();
    list.Clear();
    list.BeginUpdate(rows);
    for (int r = 0; r < rows; ++r) {
        const auto& row = cells[static_cast<size_t>(r)];
        // The row key counts from 1 and must match the text built for FindKey below.
        const int i = list.AddRow("Setting " + std::to_string(r + 1), row[0], r);
        for (int c = 1; c < kColumns; ++c) list.SetText(i, c, row[static_cast<size_t>(c)]);
        list.SetIcon(i, r % 3 ? "PjOn" : "PjOff");
        // Rows 3, 7, 11 and so on turn red and rows 0, 7, 14 and so on bold, so some, such as row
        // 7, are both.
        if (r % 4 == 3) list.SetRowColor(i, RGB(255, 0, 0));
        if (r % 7 == 0) list.SetRowBold(i, true);
    }
    list.EndUpdate();
    auto tp = Clock::now();
    // Draws at once instead of waiting for the message loop, so the paint falls inside the
    // measured time.
    UpdateWindow(form.Hwnd());
    f.paint = MsSince(tp);
    f.fill = MsSince(t);
    const double cpu1 = CpuMs();
    for (int c = 0; c < kColumns; ++c) {
        t = Clock::now();
        // The second argument alternates from column to column, and each sort starts from the
        // order the previous one left.
        list.SortByColumn(c, c % 2 == 0);
        // Read before the repaint; the reading after UpdateWindow uses the same start and so
        // covers both.
        f.sortData = std::max(f.sortData, MsSince(t));
        UpdateWindow(form.Hwnd());
        const double ms = MsSince(t);
        f.sortSum += ms;
        if (ms > f.sortMax) f.sortMax = ms;
    }
    // This thread's processor time for the fill and one sort (the average of
    // the 13): what the work costs apart from the wait for a busy machine.
    f.cpu = (cpu1 - cpu0) + (CpuMs() - cpu1) / kColumns;
    t = Clock::now();
    long found = 0;
    // Each hit adds 1. The lookups come after the 13 sorts, so a key has to be found wherever its
    // row now stands.
    for (int r = 0; r < rows; ++r) found += list.FindKey("Setting " + std::to_string(r + 1)) >= 0;
    f.lookups = MsSince(t);
    if (found != rows) std::fprintf(stderr, "lookup failed: %ld of %d\n", found, rows);
    return f;
}

// The same rows in a list view that keeps them itself.
Figures PlainList(BenchForm& form, const ui::ImageList& images, int rows)
{
    HWND list =
        form.AddControl(WC_LISTVIEWA, 101, "", WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 1000, 700);
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images.Handle()));
    for (int c = 0; c < kColumns; ++c) {
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.cx = 70;
        col.pszText = const_cast<char*>("Column");
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    Figures f;
    auto t = Clock::now();
    // Drawing stays off until all rows are in, otherwise the control could repaint during the
    // inserts.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    // Only lets the control reserve room for the rows; it adds none.
    SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows), 0);
    for (int r = 0; r < rows; ++r) {
        std::string text = Cell(r, 0);
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
        item.iItem = r;
        item.pszText = text.data();
        item.lParam = r;
        // Image numbers follow the order in which main adds the icons: 0 for PjOn, 1 for PjOff.
        // Row 0 gets 1 and row 1 gets 0, the same pattern as in KeyedList.
        item.iImage = r % 3 ? 0 : 1;
        // The control returns the index where the row landed, and the cell texts below are set by
        // that index.
        const auto at = SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        for (int c = 1; c < kColumns; ++c) {
            std::string sub = Cell(r, c);
            LVITEMA si{};
            si.iSubItem = c;
            si.pszText = sub.data();
            SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&si));
        }
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    // Turning drawing back on does not mark the list as needing paint, so without this
    // UpdateWindow could find nothing to draw.
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(form.Hwnd());
    f.fill = MsSince(t);
    t = Clock::now();
    for (int r = 0; r < rows; ++r) {
        LVFINDINFOA find{};
        find.flags = LVFI_PARAM;
        find.lParam = r;
        // A start of -1 makes each search begin at the first item; the match is on the row number
        // stored in lParam.
        SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find));
    }
    f.lookups = MsSince(t);
    DestroyWindow(list);
    return f;
}

// The device-setting list's "All Delete": a check-box list emptied from the
// top, each row selected and then removed.
double DeleteAll(BenchForm& form, int rows)
{
    ui::ListView list;
    list.Create(form, 102, 0, 0, 1000, 700, 0, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    list.AddColumn("SetName", "Name", 150);
    list.BeginUpdate(rows);
    for (int r = 0; r < rows; ++r) list.AddRow("Setting " + std::to_string(r + 1), Cell(r, 1));
    list.EndUpdate();
    // The full list is drawn before the clock starts, so the time covers only the removal and the
    // final repaint.
    UpdateWindow(form.Hwnd());
    const auto t = Clock::now();
    list.BeginUpdate();
    // Row 0 is always the next one, since the rows behind it move up after each removal.
    while (list.Count() > 0) {
        list.SelectOnly(0);
        list.RemoveRow(0);
    }
    list.EndUpdate();
    UpdateWindow(form.Hwnd());
    const double ms = MsSince(t);
    DestroyWindow(list.Hwnd());
    return ms;
}

// Makes a 16 by 16 icon of one colour. A COLORREF keeps red in its low byte while a 32-bit bitmap
// keeps blue there, so the channels are swapped: RGB(255, 0, 0) is 0x0000FF and becomes 0xFF0000.
HICON Square(COLORREF color)
{
    std::vector<DWORD> bits(256, (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color));
    // One bit per pixel, 2 bytes for each of 16 rows; zero bits make every pixel opaque.
    std::vector<BYTE> mask(32, 0);
    ICONINFO ii{TRUE, 0, 0, CreateBitmap(16, 16, 1, 1, mask.data()),
                CreateBitmap(16, 16, 1, 32, bits.data())};
    HICON icon = CreateIconIndirect(&ii);
    // CreateIconIndirect copies both bitmaps, so they can be freed here while the icon lives on.
    DeleteObject(ii.hbmMask);
    DeleteObject(ii.hbmColor);
    return icon;
}

}  // namespace

int main()
{
    BenchForm form{"KestruneListViewBench", true};
    if (!form.Open()) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    form.Show();
    ui::ImageList images;
    images.Create(16, 16);
    images.Add("PjOn", Square(RGB(0, 160, 0)));
    images.Add("PjOff", Square(RGB(128, 128, 128)));
    ui::ListView list;
    list.Create(form, 100, 0, 0, 1000, 700, 0, LVS_EX_FULLROWSELECT);
    list.SetImageList(&images);
    for (int c = 0; c < kColumns; ++c)
        list.AddColumn("Key" + std::to_string(c), "Column " + std::to_string(c), 70);
    // Handles the messages left from creating the windows, so they do not fall into the first
    // run's time.
    ui::PumpPending();

    std::printf(
        "List view, 13 columns, icon, colour and bold per row, filled and painted; median of %d runs in ms\n"
        "(sort data: the slowest column without its paint; cpu: this thread's time for the fill and one "
        "sort; targets at 2000 rows: fill + one sort < 150, "
        "2000 key lookups < 5)\n",
        kRuns);
    std::printf("%6s | %8s %8s %9s %9s %10s %10s %6s %8s | %10s %13s\n", "rows", "fill", "paint", "sort max",
                "sort avg", "sort data", "fill+sort", "cpu", "lookups", "plain fill", "plain lookups");
    bool ok = true;
    for (int rows : {500, 1000, 2000}) {
        std::vector<Figures> keyed, plain;
        // The two lists take turns within each run, so a slow spell of the machine tends to touch
        // both.
        for (int run = 0; run < kRuns; ++run) {
            list.SetVisible(true);
            keyed.push_back(KeyedList(form, list, rows));
            list.SetVisible(false);  // the other lists take its place
            plain.push_back(PlainList(form, images, rows));
            ui::PumpPending();
        }
        const double fill = Median(keyed, &Figures::fill), sortMax = Median(keyed, &Figures::sortMax);
        const double lookups = Median(keyed, &Figures::lookups);
        // fill+sort adds two separate medians, the fill and the slowest column's sort; sort avg is
        // the sum over all columns divided by 13.
        std::printf("%6d | %8.1f %8.1f %9.1f %9.1f %10.1f %10.1f %6.0f %8.3f | %10.1f %13.1f\n", rows, fill,
                    Median(keyed, &Figures::paint), sortMax, Median(keyed, &Figures::sortSum) / kColumns,
                    Median(keyed, &Figures::sortData), fill + sortMax, Median(keyed, &Figures::cpu), lookups,
                    Median(plain, &Figures::fill), Median(plain, &Figures::lookups));
        // Only the largest size decides: a fill of 90 and a sort of 40 make 130, under 150, and
        // pass if the lookups also stay under 5.
        if (rows == 2000) ok = fill + sortMax < 150 && lookups < 5;
    }
    for (int rows : {500, 1000, 2000})
        std::printf("check-box list of %d rows emptied row by row from the top: %.1f ms\n", rows,
                    DeleteAll(form, rows));
    std::printf("%s\n", ok ? "targets met" : "TARGETS MISSED");
    // The verdict is only in the printed text; the exit code is 1 just when the window could not
    // be opened.
    return 0;
}
