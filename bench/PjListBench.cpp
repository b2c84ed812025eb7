// The projector list of the main window with 2000 projectors: the fill from
// the projector table through the display strings, then the table sorted by
// each column both ways and the list rebuilt in the new order, then the work
// of one selection change (the selection's enable state and picture path).
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>
#include <cstring>
#include <string>

#include "BenchForm.h"
#include "BenchTimes.h"
#include "command/PjInfo.h"
#include "core/ByteText.h"
#include "core/Globals.h"
#include "mainwindow/ListSort.h"
#include "mainwindow/PjListRows.h"
#include "mainwindow/PjPicture.h"
#include "mainwindow/ToolbarState.h"
#include "settings/Groups.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/ListView.h"
#include "ui/Pump.h"

namespace {

using bench::Clock;
using bench::MsSince;


// N is deduced from the array, so the span handed on can't exceed the field. The memset clears the
// bytes a shorter new text would otherwise leave behind.
template <size_t N>
void Put(uint8_t (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    StrToByteArray(std::span<uint8_t>(field, N), text);
}

// Every value is computed from the index, so runs of the same size sort the same data. The
// multipliers scatter the names: rows 0, 1 and 2 become "Setting 0", "Setting 7919" and "Setting
// 5831" (15838 - 10007), so the table doesn't start in name order. Small moduli, such as i % 3,
// instead give many equal values, so sorts also meet ties.
void FleetMake(int n)
{
    PjInfoTbl.assign(n, PjInfo{});
    for (int i = 0; i < n; ++i) {
        PjInfo& pj = PjInfoTbl[i];
        pj.StoreIdx = static_cast<int16_t>(i);
        pj.SetName = "Setting " + std::to_string((i * 7919) % 10007);
        Put(pj.DevSet.PjName, "PJ-" + std::to_string((i * 104729) % 100003));
        pj.DevSet.DeviceSel = static_cast<uint8_t>(i % 3);
        pj.DevSet.CommPort = static_cast<int16_t>(i % 16);
        pj.DevSet.HistSpeed = 38400;
        Put(pj.DevSet.IpAddress, "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250));
        pj.DevSet.PortNo = 7142 + i % 40;
        Put(pj.DevSet.SectoinName, "Setting " + std::to_string(i + 1));
        pj.SetInfo.Family = static_cast<uint8_t>(i % 7);
        pj.SetInfo.SubType = static_cast<uint8_t>(i % 3);
        pj.AcqFlg = {true, i % 17 != 0, false};
        pj.Sts.Power = static_cast<uint8_t>(i % 2);
        pj.Sts.InputNo = 1;
        pj.Sts.InputKind = 1;
        pj.TimeInfo.LampRemainType = static_cast<uint8_t>(i % 3);
        pj.TimeInfo.LampRemain = (i * 3571) % 7200000;
        pj.TimeInfo.LampRemainPct = i % 101;
        pj.TimeInfo.Lamp2RemainType = 9;
        pj.TimeInfo.FilterLimit = 3600 * 2000;
        // Wraps once the product passes 7200000: row 1170 holds 7196670 and row 1171 holds 2821,
        // so this value isn't simply rising with the index.
        pj.TimeInfo.FilterUsed = (i * 6151) % (3600 * 2000);
        pj.TimeInfo.PjUsage = i * 977;
        pj.ErrSts[0] = static_cast<uint8_t>(i % 11 == 0);
    }
    // Must match the table just built, since the fill loops run to this count rather than to the
    // table's size. The 16-bit type limits n to 32767.
    PjInfoCount = static_cast<int16_t>(n);
}

// Reads the table in its present order, so calling it again after a sort shows the new order.
// Painting isn't waited for here; the caller pumps messages when the paint is to be part of its
// time.
void Fill(ui::ListView& list)
{
    list.BeginUpdate(PjInfoCount);
    list.Clear();
    for (int16_t i = 0; i < PjInfoCount; ++i) mainwindow::PjListItemAdd(list, kAllProjectors, i);
    list.EndUpdate();
}

// The anchor: a plain (not owner-data) report list view of 13 columns, the
// same texts inserted row by row with its redraw off, then painted.
double PlainListFill(HWND parent)
{
    HWND plain = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 980, 660, parent,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.cx = 70;
    for (int col = 0; col < 13; ++col) {
        c.pszText = const_cast<char*>(mainwindow::kPjListColumnKeys[col]);
        SendMessageA(plain, LVM_INSERTCOLUMNA, col, reinterpret_cast<LPARAM>(&c));
    }
    // The clock starts after the window and its columns exist, so only making the texts, inserting
    // and painting are measured.
    const auto t = Clock::now();
    SendMessageA(plain, WM_SETREDRAW, FALSE, 0);
    for (int16_t i = 0; i < PjInfoCount; ++i) {
        // The item's text pointers lead into this object, so it has to live until the last column
        // of the row is set.
        const mainwindow::PjListCells cells = mainwindow::PjListCellsMake(i, kAllProjectors);
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<char*>(cells.text[0].c_str());
        const int row = static_cast<int>(SendMessageA(plain, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        for (int col = 1; col < 13; ++col) {
            item.iSubItem = col;
            item.pszText = const_cast<char*>(cells.text[static_cast<size_t>(col)].c_str());
            SendMessageA(plain, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
        }
    }
    // Redraw has to be back on before the invalidate; UpdateWindow then paints at once instead of
    // leaving it to a later message, which keeps the paint inside the measured time.
    SendMessageA(plain, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(plain, nullptr, TRUE);
    UpdateWindow(plain);
    ui::PumpPending();
    const double ms = MsSince(t);
    DestroyWindow(plain);
    return ms;
}

}  // namespace

int main()
{
    GlobalInit();
    ResIdOffset = 4000;
    SettingGroupTbl.assign(2257, {});
    bench::BenchForm form{"KestrunePjListBench"};
    if (!form.Open()) return 1;
    ui::ListView list;
    if (!list.Create(form, 100, 0, 0, 980, 660)) return 1;
    for (const char* key : mainwindow::kPjListColumnKeys) list.AddColumn(key, key, 70);
    ui::ImageList images;
    images.Create(16, 16);
    for (const char* key : {"KeyConnectOK", "KeyConnectErr", "KeyErr"}) {
        HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
        images.Add(key, icon);
    }
    list.SetImageList(&images);
    // The list has to be visible before the first fill, or the pumping below would have no paint
    // to measure.
    form.Show();
    std::printf("projector list (PjListBench), ms\n");
    for (int n : {500, 1000, 2000}) {
        FleetMake(n);
        auto t = Clock::now();
        // Makes the texts and drops them, which separates their cost from that of the list itself.
        for (int16_t i = 0; i < PjInfoCount; ++i) mainwindow::PjListCellsMake(i, kAllProjectors);
        const double cells = MsSince(t);
        t = Clock::now();
        Fill(list);
        const double fillNoPaint = MsSince(t);
        ui::PumpPending();
        // Still counted from the start of the fill, so this figure includes fillNoPaint and adds
        // the pending paint.
        const double fill = MsSince(t);
        std::printf("n=%4d  fill before paint %6.1f\n", n, fillNoPaint);
        double sortMax = 0, sortSum = 0;
        std::vector<double> sorts;
        // 13 columns in two directions make the 26 runs that the average below divides by. Each
        // sort starts from the order the previous one left, so a descending run gets the table
        // already ascending by the same column.
        for (int16_t col = 0; col < 13; ++col) {
            for (bool desc : {false, true}) {
                t = Clock::now();
                mainwindow::PjInfoTblSort(col, desc);
                Fill(list);
                ui::PumpPending();
                const double ms = MsSince(t);
                sortMax = std::max(sortMax, ms);
                sorts.push_back(ms);
                sortSum += ms;
            }
        }
        // One selection change's own work: the enable state and the picture path.
        list.SelectOnly(n / 2);
        t = Clock::now();
        const int reps = 100;
        for (int r = 0; r < reps; ++r) {
            const auto facts = mainwindow::SelectionFactsOf(list, true);
            // The volatile stores here and below keep the results in use, so the optimiser can't
            // drop them as unused.
            volatile bool on = mainwindow::SelectStateGet(facts).control;
            (void)on;
            volatile size_t len = mainwindow::PjModelImageGet(static_cast<int16_t>(n / 2), "C:\\prog").size();
            (void)len;
        }
        const double sel = MsSince(t) / reps;
        std::printf("n=%4d  cells alone %6.1f\n", n, cells);
        std::printf("n=%4d  fill %7.1f  sort+refill max %7.1f avg %7.1f  selection state %6.3f\n", n, fill,
                    sortMax, sortSum / 26, sel);
        if (n == 2000) {
            // The plain list view takes the same place and size in the form, so the real list is
            // hidden while it is timed and shown again afterwards.
            ShowWindow(list.Hwnd(), SW_HIDE);
            const double plain = PlainListFill(form.Hwnd());
            ShowWindow(list.Hwnd(), SW_SHOW);
            std::printf("n=%4d  a plain list view, the same texts inserted and painted %7.1f\n", n, plain);
#if defined(_WIN64)
            const char* build = "x86_64";
#else
            const char* build = "i686";
#endif
            std::printf("ROW|main list fill at 2000 rows with its paint (%s build)|%.0f ms|< 150 ms|"
                        "plain list view %.0f ms\n",
                        build, fill, plain);
            std::sort(sorts.begin(), sorts.end());
            // With 26 sorted times the median printed is element 13, the upper of the two middle
            // ones.
            std::printf("ROW|main list sort + refill at 2000 rows, worst of 26 (%s build)|%.0f ms (median %.0f)|"
                        "< 150 ms|plain list view fill %.0f ms\n",
                        build, sortMax, sorts[sorts.size() / 2], plain);
        }
    }
    // The model picture a single selection loads: a 400 x 300 JPEG read and decoded.
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string picture(exe);
    // Keeps the folder with its trailing backslash. Without any backslash, npos + 1 wraps to 0 and
    // the bare file name is left.
    picture = picture.substr(0, picture.find_last_of('\\') + 1) + "PjModelPicture.jpg";
    // This first load is not timed; it only decides whether to measure. If it fails, the line is
    // left out and the exit code stays 0.
    if (mainwindow::PjModelImageLoad(picture)) {
        const auto t = Clock::now();
        const int reps = 20;
        for (int r = 0; r < reps; ++r) mainwindow::PjModelImageLoad(picture);
        std::printf("model picture load (400 x 300 JPEG) %6.2f\n", MsSince(t) / reps);
    }
    return 0;
}
