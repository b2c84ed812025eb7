// The projector table built from the device-setting store, Marrowby's current
// setting number in the real registry, and the write-back into the store.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../core/BoxRecorder.h"
#include "command/Offline.h"
#include "command/PjInfo.h"
#include "command/PjInfoTblLink.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "settings/DevSetting.h"
#include "settings/UserList.h"

namespace {

constexpr const char* kDevKey = "Software\\Halvane\\DevSetting";

// Creates the key if it is missing, then writes the number as a DWORD. A failed ASSERT leaves only
// this helper, not the test that called it.
void SetFilerNumber(int number)
{
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kDevKey, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    const DWORD v = static_cast<DWORD>(number);
    RegSetValueExA(k, "FilerSettingNo", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    RegCloseKey(k);
}

// A missing key counts as success, since the value is then absent too. The result of the delete is
// ignored for the same reason.
void DropFilerNumber()
{
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDevKey, 0, KEY_WRITE, &k) != ERROR_SUCCESS) return;
    RegDeleteValueA(k, "FilerSettingNo");
    RegCloseKey(k);
}

// The port argument has several uses: the projector number for USB, the COM port for serial, and
// for every kind the last part of the address. The defaults are filled in first, because they
// would otherwise overwrite the fields set here.
DevSettingRec Setting(uint8_t kind, uint8_t enabled, int32_t port = 0, uint8_t lanType = 0)
{
    DevSettingRec r{};
    DevSettingDefaults(r);
    r.DeviceSel = kind;
    r.CurrentPj = enabled;
    r.LanType = lanType;
    if (kind == kDeviceUsb) r.PortNo = port;
    if (kind == kDeviceSerial) r.CommPort = static_cast<int16_t>(port);
    SetRecText(r.IpAddress, "10.0.0." + std::to_string(port));
    return r;
}

// A setting's position in the list becomes its store index, the number that SetFilerNumber refers
// to: 6 means the seventh entry.
void Store(const std::vector<std::pair<std::string, DevSettingRec>>& settings)
{
    DevSettingClear();
    for (std::size_t i = 0; i < settings.size(); ++i) {
        DevStoreSet(static_cast<int16_t>(i), settings[i].second);
        uint8_t name[257];
        SetRecText(name, settings[i].first);
        DevStoreSetName(static_cast<int16_t>(i), name);
    }
}

// The loop is bounded by PjInfoCount and not by the size of the vector, because an empty table
// still holds one placeholder record that must not be listed.
std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int i = 0; i < PjInfoCount; ++i) names.push_back(PjInfoTbl[i].SetName);
    return names;
}

// The tests share global tables and a value in the user's real registry, so both are reset before
// and after each test. A number left behind would change which record the next load makes current.
class PjInfoTable : public ::testing::Test {
 protected:
    void SetUp() override
    {
        GlobalInit();
        OffLine = kFalse;
        DemoStart = kFalse;
        UsbPjCount = 0;
        UsbPjList.clear();
        DevSettingClear();
        DropFilerNumber();
        PjInfoTblClear();
    }
    void TearDown() override
    {
        DropFilerNumber();
        DevSettingClear();
        PjInfoTblClear();
        OffLine = kFalse;
        DemoStart = kFalse;
    }
    void Usb(std::vector<VBool> listed)
    {
        // The count is taken before the vector is moved from. Entry i stands for USB projector i +
        // 1, and its flag says whether that projector is enabled.
        UsbPjCount = static_cast<int16_t>(listed.size());
        UsbPjList = std::move(listed);
    }
    BoxRecorder boxes;
};

TEST_F(PjInfoTable, ClearLeavesOnePlaceholder)
{
    // Five records are put in first, so that the clear has something to remove.
    PjInfoTbl.assign(5, PjInfo{});
    PjInfoCount = 5;
    PjInfoTblClear();
    // One record remains while the count is 0: the placeholder can be read at index 0, but it is
    // not a projector.
    ASSERT_EQ(PjInfoTbl.size(), 1u);
    EXPECT_EQ(PjInfoCount, 0);
    EXPECT_EQ(CurPjIndex, -1);
    EXPECT_EQ(PjInfoTbl[0].SetName, "Setting");
    EXPECT_EQ(PjInfoTbl[0].StoreIdx, -1);
    EXPECT_EQ(PjInfoTbl[0].CommHandle, -1);
    EXPECT_EQ(PjInfoTbl[0].CoolWaitTime, 60);
    EXPECT_EQ(PjInfoTbl[0].DevSet.PortNo, 7142);
    EXPECT_EQ(PjInfoTbl[0].DevSet.HistSpeed, 38400);

    GainItemTblInit();
    EXPECT_EQ(GainItemTbl[4].GainId, 4);
    EXPECT_EQ(GainItemTbl[4].GainResId, 1205);
    // Entries 4 and 5 lie on either side of the step from group 0 to group 1.
    EXPECT_EQ(GainItemTbl[4].GainGroup, 0);
    EXPECT_EQ(GainItemTbl[5].GainGroup, 1);
}

// Disabled settings and LAN types 2 and 3 are dropped, the rest keep their store order, and USB
// settings move behind them. Of seven settings that leaves "serial", "host" and "ip" at records 0
// to 2, then the two projectors.
TEST_F(PjInfoTable, EnabledSettingsInStoreOrderThenUsbProjectors)
{
    Store({{"serial", Setting(kDeviceSerial, 1, 3)},
           {"usb setting", Setting(kDeviceUsb, 1, 1)},
           {"network", Setting(kDeviceLan, 1, 5, 2)},
           {"range", Setting(kDeviceLan, 1, 6, 3)},
           {"off", Setting(kDeviceLan, 0, 7)},
           {"host", Setting(kDeviceLan, 1, 8, 1)},
           {"ip", Setting(kDeviceLan, 1, 9, 0)}});
    Usb({kTrue, kTrue});
    SetFilerNumber(6);
    PjInfoTblLoad();

    EXPECT_EQ(Names(), (std::vector<std::string>{"serial", "host", "ip", "PnP(USB1)", "PnP(USB2)"}));
    // Dropped settings shift the records, so the registry number must be translated: store index 6
    // is "ip", the third record kept.
    EXPECT_EQ(CurPjIndex, 2) << "the record of store index 6";
    EXPECT_EQ(PjInfoTbl[3].StoreIdx, 1) << "the noted USB setting keeps its store index";
    EXPECT_EQ(PjInfoTbl[4].StoreIdx, 7) << "a projector without a setting gets n + 0";
    EXPECT_TRUE(PjInfoTbl[4].UsbFlg);
    EXPECT_EQ(PjInfoTbl[4].DevSet.PortNo, 2);
    ASSERT_EQ(DevStoreCount(), 8) << "and a new store record";
    uint8_t name[257];
    ASSERT_EQ(DevStoreGetName(7, name), 0);
    EXPECT_EQ(RecText(name), "PnP(USB2)");
    for (int i = 0; i < PjInfoCount; ++i) EXPECT_EQ(PjInfoTbl[i].UsbFlg, PjInfoTbl[i].DevSet.DeviceSel == 2);
}

// Projector 2 has a setting, projector 1 (plugged in since) has none: each is
// listed once, projector 1 under a new store record.
TEST_F(PjInfoTable, EveryConnectedUsbProjectorOnce)
{
    // The projector with a setting comes before the one without, whatever their port numbers, so
    // USB2 is listed ahead of USB1. The new one takes store index 2, just past the two existing
    // settings.
    Store({{"lan", Setting(kDeviceLan, 1, 1)}, {"usb2", Setting(kDeviceUsb, 1, 2)}});
    Usb({kTrue, kTrue});
    SetFilerNumber(1);
    PjInfoTblLoad();
    ASSERT_EQ(Names(), (std::vector<std::string>{"lan", "PnP(USB2)", "PnP(USB1)"}));
    EXPECT_EQ(PjInfoTbl[1].StoreIdx, 1);
    EXPECT_EQ(PjInfoTbl[2].StoreIdx, 2);
    EXPECT_EQ(PjInfoTbl[2].DevSet.PortNo, 1);
    EXPECT_EQ(CurPjIndex, 1) << "the current setting's projector";
    uint8_t name[257];
    ASSERT_EQ(DevStoreGetName(2, name), 0);
    EXPECT_EQ(RecText(name), "PnP(USB1)");
}

TEST_F(PjInfoTable, CurrentIndexRules)
{
    // The number in the registry is a store index, the wanted value a table index. With "b"
    // disabled the records are "a" at 0 and "c" at 1, then the USB projectors, so number 1 falls
    // on "c" and number 3 on USB1 at record 2.
    struct Case {
        int filer;  // -1: no value in the registry
        std::vector<VBool> usb;
        int16_t want;
        const char* why;
    } cases[] = {
        {-1, {}, 0, "no current setting number: record 0"},
        {1, {}, 1, "a disabled setting: the record holding its slot"},
        {9, {}, 0, "beyond the kept records: record 0"},
        {3, {kTrue, kTrue}, 2, "a USB setting: that projector's record"},
    };
    for (const Case& c : cases) {
        // The store is filled afresh in every round, because a load may add records for projectors
        // that have no setting.
        Store({{"a", Setting(kDeviceLan, 1, 1)},
               {"b", Setting(kDeviceLan, 0, 2)},
               {"c", Setting(kDeviceLan, 1, 3)},
               {"u", Setting(kDeviceUsb, 1, 1)}});
        Usb(c.usb);
        if (c.filer < 0)
            DropFilerNumber();
        else
            SetFilerNumber(c.filer);
        PjInfoTblLoad();
        EXPECT_EQ(CurPjIndex, c.want) << c.why;
        // The index is checked before it is used below; a bad one ends the test instead of reading
        // outside the table.
        ASSERT_TRUE(PjIndexValid(CurPjIndex)) << c.why;
        EXPECT_EQ(PjInfoTbl[CurPjIndex].DevSet.CurrentPj, 1) << c.why;
    }
}

TEST_F(PjInfoTable, EmptyOrDisabledStore)
{
    PjInfoTblLoad();
    EXPECT_EQ(PjInfoCount, 0);
    EXPECT_EQ(CurPjIndex, -1);
    EXPECT_EQ(Names(), std::vector<std::string>{});
    EXPECT_EQ(PjInfoTbl.at(0).SetName, "Setting");

    Store({{"a", Setting(kDeviceLan, 0, 1)}, {"b", Setting(kDeviceSerial, 0, 1)}});
    PjInfoTblLoad();
    EXPECT_EQ(PjInfoCount, 0);
    // An empty store gives -1, but a store with only disabled settings gives 0 although no record
    // is listed. Code that relies on CurPjIndex alone would take the placeholder for a projector.
    EXPECT_EQ(CurPjIndex, 0);
    EXPECT_EQ(PjInfoTbl.at(0).SetName, "Setting");

    // Without settings every connected projector is listed, the disabled ones too.
    DevSettingClear();
    Usb({kTrue, kFalse, kTrue});
    PjInfoTblLoad();
    EXPECT_EQ(Names(), (std::vector<std::string>{"PnP(USB1)", "PnP(USB2)", "PnP(USB3)"}));
    // The second projector was passed as kFalse: it is still listed, with CurrentPj 0.
    EXPECT_EQ(PjInfoTbl[1].DevSet.CurrentPj, 0);
    EXPECT_EQ(PjInfoTbl[2].DevSet.CurrentPj, 1);
    EXPECT_EQ(CurPjIndex, 0);
    EXPECT_EQ(DevStoreCount(), 0) << "no store record for them";
}

// The current setting a USB one whose projector is gone, with nothing else to
// list: no record is current, and the table is as a clear leaves it.
TEST_F(PjInfoTable, CurrentUsbSettingWithoutItsProjector)
{
    Store({{"u1", Setting(kDeviceUsb, 1, 1)}, {"u2", Setting(kDeviceUsb, 1, 2)}});
    SetFilerNumber(1);
    // Offline with DEMO on, a sample projector could be added. Both are switched on to show that
    // this case returns before that happens.
    OffLine = kTrue;
    DemoStart = kTrue;
    PjInfoTblLoad();
    EXPECT_EQ(PjInfoCount, 0) << "not even the sample projector";
    EXPECT_EQ(CurPjIndex, -1);
    ASSERT_EQ(PjInfoTbl.size(), 1u);
    EXPECT_EQ(PjInfoTbl[0].SetName, "Setting");
}

// The sample projector of DEMO must not share a row key with any listed
// record, new USB records included.
TEST_F(PjInfoTable, EveryRecordHasItsOwnRowKey)
{
    OffLine = kTrue;
    DemoStart = kTrue;
    const std::vector<std::vector<std::pair<std::string, DevSettingRec>>> stores{
        {}, {{"a", Setting(kDeviceLan, 1, 1)}, {"b", Setting(kDeviceSerial, 1, 1)}}};
    for (const auto& store : stores) {
        Store(store);
        Usb({kTrue, kTrue});
        PjInfoTblLoad();
        // Three records come on top of the settings: two USB projectors and the sample, so 3 for
        // the empty store and 5 for the one with two settings.
        ASSERT_EQ(PjInfoCount, static_cast<int16_t>(store.size() + 3));
        EXPECT_EQ(PjInfoTbl[PjInfoCount - 1].SetName, "PnP(USB1)");
        // The sample has the same name as the first real USB projector, and port 80 tells it
        // apart. Names therefore cannot serve as row keys; StoreIdx has to be unique.
        EXPECT_EQ(PjInfoTbl[PjInfoCount - 1].DevSet.PortNo, 80);
        std::set<int16_t> keys;
        for (int i = 0; i < PjInfoCount; ++i) keys.insert(PjInfoTbl[i].StoreIdx);
        // A set drops duplicates, so its size equals the count only if no two records share a key.
        EXPECT_EQ(keys.size(), static_cast<std::size_t>(PjInfoCount)) << store.size() << " settings";
    }
}

TEST_F(PjInfoTable, OfflineTableFollowsTheBuild)
{
    // The sizes are picked around the two special entries: record 1 has input 6 and record 6 is
    // powered off. A table of 1 has neither, a table of 2 only the first, a table of 7 both.
    for (int count : {1, 2, 7}) {
        std::vector<std::pair<std::string, DevSettingRec>> store;
        for (int i = 0; i < count; ++i)
            store.push_back({"s" + std::to_string(i), Setting(kDeviceLan, 1, i + 1)});
        Store(store);
        PjInfoTblLoad();
        ASSERT_EQ(DemoPjInfoTbl.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(DemoPjInfoTbl[i].Name, "PJ Name");
            EXPECT_EQ(DemoPjInfoTbl[i].Input, i == 1 ? 6 : 1) << count << " " << i;
            EXPECT_EQ(DemoPjInfoTbl[i].Power != 0, i != 6) << count << " " << i;
        }
    }
}

TEST_F(PjInfoTable, TwoThousandSettingsLeaveNoRoomForUsbOrTheSample)
{
    // The store is filled to 2000 in one call. One USB projector and the sample are then on offer,
    // and neither may push the count past that number.
    std::vector<DevSettingRec> recs(2000, Setting(kDeviceLan, 1, 1));
    DevSettingClear();
    DevStoreSetAll(2000, recs.data());
    Usb({kTrue});
    OffLine = kTrue;
    DemoStart = kTrue;
    PjInfoTblLoad();
    EXPECT_EQ(PjInfoCount, 2000);
    EXPECT_FALSE(PjInfoTbl.back().UsbFlg);
}

TEST_F(PjInfoTable, WriteBackOfLearnedValues)
{
    const std::string file = GetAppDataPath("Halvane\\Communication Settings\\user.lst");
    // The file is removed first, so that finding it later proves this test's save wrote it.
    DeleteFileA(file.c_str());
    Store({{"serial", Setting(kDeviceSerial, 1, 1)}, {"lan", Setting(kDeviceLan, 1, 2)}});
    PjInfoTblLoad();
    ASSERT_EQ(PjInfoCount, 2);
    PjInfoTbl[0].DevSet.HistSpeed = 9600;
    PjInfoTbl[1].DevSet.HistSpeed = 4800;  // not a serial record: not a change
    PjInfoTblStore(0);
    PjInfoTblStore(1);
    DevSettingRec r{};
    ASSERT_EQ(DevStoreGet(0, r), 0);
    EXPECT_EQ(r.HistSpeed, 9600);
    ASSERT_EQ(DevStoreGet(1, r), 0);
    // The speed learned for the LAN record is not a reason to write by itself, so the store keeps
    // the default of 38400.
    EXPECT_EQ(r.HistSpeed, 38400);
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES) << "one index never writes the file";

    // A changed name makes the LAN record count as changed, and the 4800 set earlier then goes
    // into the store along with it.
    SetRecText(PjInfoTbl[1].DevSet.PjName, "Hall");
    PjInfoTblLinks().storeAll();  // the shutdown save's way in: every record, then the file
    ASSERT_EQ(DevStoreGet(1, r), 0);
    EXPECT_EQ(RecText(r.PjName), "Hall");
    EXPECT_EQ(r.HistSpeed, 4800) << "a changed record is written whole";
    EXPECT_NE(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileA(file.c_str());
}

TEST_F(PjInfoTable, MultiListStartsNotConnected)
{
    // The rows are given out of order and must stay so: the third entry is row 7. The handle
    // starts at 0, unlike a cleared table record, whose handle is -1.
    MultiPjListMake({3, 1, 7});
    ASSERT_EQ(MultiPjCount, 3);
    EXPECT_EQ(MultiPjList[2].ListRow, 7);
    EXPECT_EQ(MultiPjList[0].MultiSts, kMultiNotConnected);
    EXPECT_EQ(MultiPjList[0].CommHandle, 0);
    EXPECT_TRUE(MultiPjList[1].MultiMsg.empty());
}

}  // namespace
