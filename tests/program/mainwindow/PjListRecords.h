/*
 * Builds projector records and sets up the program's globals so that list tests can drive the real
 * main window. Lan and Usb start from Serial's record and override the device fields, and TableSet
 * moves finished records into the global table. MainWindowGlobals clears the links, so a test
 * places its own after calling it.
 */
#pragma once
// Projector records of every kind and state for the list tests.
#include <cstring>
#include <string>

#include "command/PjInfo.h"
#include "core/ByteText.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/Main.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/Groups.h"
#include "ui/Form.h"
#include "ui/Pump.h"

namespace pjlist_test {

template <size_t N>
inline void Put(uint8_t (&field)[N], const std::string& text)
{
    // Clearing all N bytes first keeps the tail of a longer earlier text out of the field.
    std::memset(field, 0, N);
    StrToByteArray(std::span<uint8_t>(field, N), text);
}

// commPort counts from zero: 3 means COM4.
inline PjInfo Serial(int16_t storeIdx, const std::string& name, int32_t speed, int16_t commPort)
{
    PjInfo pj;
    pj.StoreIdx = storeIdx;
    pj.SetName = "Set" + std::to_string(storeIdx);
    Put(pj.DevSet.PjName, name);
    pj.DevSet.DeviceSel = 0;
    pj.DevSet.HistSpeed = speed;
    pj.DevSet.CommPort = commPort;
    // Read finished, succeeded and was not stopped; {true, false, false} makes a failed row
    // instead.
    pj.AcqFlg = {true, true, false};
    pj.TimeInfo.LampRemainType = 0;
    // Held in seconds: 360000 shows as 100 hours, while 3599 shows as 0.
    pj.TimeInfo.LampRemain = 100 * 3600;
    pj.TimeInfo.Lamp2RemainType = 9;
    pj.TimeInfo.FilterLimit = 200 * 3600;
    return pj;
}

inline PjInfo Lan(int16_t storeIdx, const std::string& name, const std::string& ip, const std::string& host,
                  int32_t port)
{
    PjInfo pj = Serial(storeIdx, name, 0, 0);
    pj.DevSet.DeviceSel = 1;
    Put(pj.DevSet.IpAddress, ip);
    Put(pj.DevSet.HostName, host);
    // The IP address is stored in either case; only an empty host gives type 0.
    pj.DevSet.LanType = host.empty() ? 0 : 1;
    pj.DevSet.PortNo = port;
    return pj;
}

inline PjInfo Usb(int16_t storeIdx, const std::string& name, int32_t usbNo)
{
    PjInfo pj = Serial(storeIdx, name, 0, 0);
    pj.UsbFlg = true;
    pj.DevSet.DeviceSel = 2;
    // The USB number shares the field that holds the TCP port in a LAN record.
    pj.DevSet.PortNo = usbNo;
    return pj;
}

// The program's globals as a main-window test starts them, in the language of
// resIdOffset (0 Japanese with its fonts, 4000 English); no link placed.
inline void MainWindowGlobals(int32_t resIdOffset)
{
    core::ProgramEndHook() = [](unsigned) {};
    mainwindow::Links() = {};
    GlobalInit();
    ResIdOffset = resIdOffset;
    AsianFontUse = resIdOffset == 0 ? kTrue : kFalse;
    TwipsPerPixelX = ui::ScreenTwipsPerPixelX();
    TwipsPerPixelY = ui::ScreenTwipsPerPixelY();
    ResFontInit();
    // Setting n sits at index n - 1.
    SettingGroupTbl.assign(2257, {});
    ManegerListSortCol = -1;
}

inline void TableSet(std::vector<PjInfo> records)
{
    // Counted before the filler below: an empty list gives count 0 but a table of one default
    // record, so index 0 still exists.
    PjInfoCount = static_cast<int16_t>(records.size());
    if (records.empty()) records.emplace_back();
    PjInfoTbl = std::move(records);
}

// The main window loaded with its top tree node selected; false when it did not load.
inline bool MainWindowOpen()
{
    frmPcViewer.Create();
    if (!frmPcViewer.IsLoaded()) return false;
    frmPcViewer.tvwMngTree.Add("", ui::TreeView::Relation::Last, "KeyAll", kAllProjectors);
    frmPcViewer.tvwMngTree.Select(frmPcViewer.tvwMngTree.Root());
    ui::PumpPending();
    return true;
}

inline void MainWindowClose()
{
    // Also works after a failed open, when there is no window to unload.
    if (frmPcViewer.IsLoaded()) frmPcViewer.Unload();
    mainwindow::Links() = {};
    TableSet({});
}

}  // namespace pjlist_test
