// user.lst read and written through the in-memory file model, checked against
// hand-written fixtures and, where the format is at stake, against files the
// system's own profile functions wrote.
#include <algorithm>
#include <set>
#include <vector>

#include "command/PjInfo.h"
#include "SettingsFixture.h"
#include "core/ByteText.h"
#include "settings/ProfileFile.h"

namespace {

// Parses the multi-string the system returns: names one after another, each ended by a null. For
// "ab", "cd" the loop starts names at offsets 0 and 3, since each step adds the length plus the
// terminator. A set drops file order and repeats, so callers compare only which names exist.
std::set<std::string> RealSectionNames(const std::string& path)
{
    std::vector<char> buf(65536, '\0');
    const DWORD n = GetPrivateProfileSectionNamesA(buf.data(), static_cast<DWORD>(buf.size()), path.c_str());
    std::set<std::string> out;
    for (DWORD i = 0; i < n && buf[i];) {
        std::string s(&buf[i]);
        out.insert(s);
        i += static_cast<DWORD>(s.size()) + 1;
    }
    return out;
}

std::string RealValue(const std::string& path, const std::string& section, const char* key)
{
    char buf[512] = {};
    GetPrivateProfileStringA(section.c_str(), key, "<none>", buf, sizeof buf, path.c_str());
    return buf;
}

// Gives the section name of each setting in store order, not file order. A setting that has no
// section appears as "", so positions in the result match store indexes.
std::vector<std::string> StoreSections()
{
    std::vector<std::string> out;
    // Counts with DevStoreCount and not with the vector's size, because an empty store still holds
    // one element and would otherwise yield a setting that is not there.
    for (int i = 0; i < DevStoreCount(); ++i)
        out.push_back(RecText(DevSetStoreRecs[static_cast<std::size_t>(i)].SectoinName));
    return out;
}

// Group slot 0 holds a new group, and setting row 0 is a new member of it.
void PutSettingOneInANewGroup()
{
    // The group has to exist before the last call can make setting row 0 a member of it. The empty
    // list in between resets row 0, so nothing an earlier step left there counts as a membership.
    GroupTableEdit(GroupTbl, "", "Group\\New");
    GroupListDataSet("", 0);
    GroupSettingAdd(SettingGroupTbl, 0, "", "Group\\New");
}

// The order of the end of the program: settings first, group data after,
// whatever the settings write returned.
bool WriteSettingsThenGroups(const std::string& path)
{
    // The result is kept while the group save runs unconditionally. A test can therefore check
    // that the group save itself holds back after a settings write that stopped early.
    const bool reachedTheEnd = WriteSettingList(path);
    GroupListDataSaveFile(path);
    return reachedTheEnd;
}

}  // namespace

// Index use on the store: reading past the count gives -1, while setting past it grows the store
// and fills the gap.
TEST_F(SettingsTest, StoreOperationsKeepOneElementAndGrowOnSet)
{
    DevSettingRec r{};
    EXPECT_EQ(DevStoreCount(), 0);
    EXPECT_EQ(DevStoreGet(0, r), -1);
    ASSERT_EQ(DevSetStoreRecs.size(), 1u);

    DevSettingRec five = LanRec("10.0.0.5");
    ASSERT_EQ(DevStoreSet(5, five), 0);
    // Setting index 5 of an empty store makes six entries. Entry 0 is the element that was kept
    // while the store was empty, with port 7142 and the name "Setting"; entry 3, one of those
    // created to fill the gap, is zeroed and unnamed.
    EXPECT_EQ(DevStoreCount(), 6);
    ASSERT_EQ(DevStoreGet(0, r), 0);
    EXPECT_EQ(r.PortNo, 7142);
    EXPECT_EQ(DevSetStoreNames[0], "Setting");
    ASSERT_EQ(DevStoreGet(3, r), 0);
    EXPECT_EQ(r.PortNo, 0);
    EXPECT_EQ(DevSetStoreNames[3], "");
    ASSERT_EQ(DevStoreGet(5, r), 0);
    EXPECT_EQ(RecText(r.IpAddress), "10.0.0.5");
    EXPECT_EQ(DevStoreGet(6, r), -1);

    // Four bytes hold three characters and the terminator, so "abcdef" comes back as "abc".
    uint8_t small[4];
    DevSetStoreNames[5] = "abcdef";
    ASSERT_EQ(DevStoreGetName(5, small), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(small)), "abc");  // cut, terminated
    EXPECT_EQ(DevStoreGetName(-1, small), -1);

    // A count of zero with no records empties the store, yet the one element stays, as at the
    // start of the test.
    DevStoreSetAll(0, nullptr);
    EXPECT_EQ(DevStoreCount(), 0);
    EXPECT_EQ(DevSetStoreRecs.size(), 1u);
}

// Keys identify settings, while Item and Remove work with positions that start at 1.
TEST_F(SettingsTest, CollectionRefusesAKeyTwiceAndKeepsOrder)
{
    DevSettingCollection c;
    DevSetting a, b;
    a.Key = NewDevSettingKey();
    b.Key = NewDevSettingKey();
    ASSERT_NE(a.Key, b.Key);
    a.DevSettingName = "a";
    b.DevSettingName = "b";
    c.Add(a);
    c.Add(b);
    EXPECT_THROW(c.Add(a), std::invalid_argument);
    // Removing position 1 takes out "a", and "b" moves up to position 1. The removed key is then
    // no longer found.
    c.Remove(1);
    ASSERT_EQ(c.Count(), 1u);
    EXPECT_EQ(c.Item(1).DevSettingName, "b");
    EXPECT_EQ(c.Find(a.Key), nullptr);
}

// Follows one LAN and one USB setting from the collection to the store. DevListStore and
// DevSettingApply run in that order, and only the result of both together is checked.
TEST_F(SettingsTest, ListStoreAndApplyCarryTheCollectionIntoTheStore)
{
    DevSetting d;
    d.Key = NewDevSettingKey();
    d.DevSettingName = "Hall";
    d.DeviceSel = kDeviceLan;
    d.IpAddress = "10.1.2.3";
    d.PortNo = 7142;
    d.CurrentPj = 1;
    d.bytSectionNameType = 1;
    d.SectoinName = "Setting 009";
    DevSettingItems = DevSettingCollection();
    DevSettingItems.Add(d);
    DevSetting usb;
    usb.Key = NewDevSettingKey();
    usb.DevSettingName = "PnP(USB2)";
    usb.DeviceSel = kDeviceUsb;
    usb.PortNo = 2;
    usb.CurrentPj = 0;
    DevSettingItems.Add(usb);
    // Both USB entries start as true so that a change shows. The index is the port number less
    // one: the disabled setting on port 2 clears entry 1, and entry 0, for which no setting
    // exists, keeps its value.
    UsbPjList.assign(2, kTrue);

    DevListStore();
    DevSettingApply();
    ASSERT_EQ(DevStoreCount(), 2);
    EXPECT_EQ(DevSetStoreNames[0], "Hall");
    EXPECT_EQ(RecText(DevSetStoreRecs[0].IpAddress), "10.1.2.3");
    EXPECT_EQ(RecText(DevSetStoreRecs[0].SectoinName), "Setting 009");
    EXPECT_EQ(DevSetStoreRecs[0].bytSectionNameType, 1);
    EXPECT_EQ(UsbPjList[0], kTrue);   // no setting for it: unchanged
    EXPECT_EQ(UsbPjList[1], kFalse);  // its setting is disabled
}

// Each section varies one thing, so the list of sections taken shows which defects make the reader
// skip a setting and which only make it fall back to a default.
TEST_F(SettingsTest, ReaderTakesOrSkipsSectionsAsTheirKeysAllow)
{
    const std::string longName(40, 'n');
    const std::string longHost(40, 'h');
    WriteAll(
        m_path,
        kHead +
            "[Setting 001]\r\nSettingName=Plain\r\nDeviceType=LAN\r\nLanType=IP\r\nIPAddress=192.168.0.10\r\n"
            "LanPort=7142\r\nEnabled=TRUE\r\nLastPjName=PJ-1\r\n"
            "[Setting 002]\r\nDeviceType=lan\r\nLanType=host\r\nHostName=\r\n"
            "[Setting 003]\r\nDeviceType=lan\r\nLanType=host\r\nHostName=projector.local\r\n"
            "[Setting 004]\r\nDeviceType=Serial\r\nCommPort=COM07\r\n"
            "[Setting 005]\r\nDeviceType=SERIAL\r\nCommPort=com7\r\n"
            "[Setting 006]\r\nIPAddress=10.0.0.1\r\nLanPort=70000\r\n"
            "[Setting 007]\r\nIPAddress=10.0.0.2\r\nLanPort=abc\r\n"
            "[Setting 008]\r\nDeviceType=USB\r\n"
            "[Setting 009]\r\nSettingName=" +
            longName + "\r\nLanType=HOST\r\nHostName=" + longHost +
            "\r\n"
            "[Setting 011]\r\nDeviceType=Serial\r\n"
            "[Setting 12]\r\nDeviceType=Serial\r\n"
            "[Setting 013]\r\n"
            "[Setting 014]\r\nIPAddress=999.1.1.1\r\n"
            "[Setting 015]\r\nDeviceType=Serial\r\nCommPort=COM257\r\n");
    ASSERT_TRUE(ReadSettingList(m_path));
    // Skipped are 002 (empty host), 004 (COM07, with a leading zero), 006 (port 70000), 008 (USB),
    // "Setting 12" (not three digits), 013 (no keys), 014 (not an IP address) and 015 (COM257).
    // From here on, record indexes follow this list, so r[3] is section 007.
    EXPECT_EQ(StoreSections(), (std::vector<std::string>{"Setting 001", "Setting 003", "Setting 005",
                                                         "Setting 007", "Setting 009", "Setting 011"}));
    const auto& r = DevSetStoreRecs;
    EXPECT_EQ(DevSetStoreNames[0], "Plain");
    EXPECT_EQ(r[0].DeviceSel, kDeviceLan);
    EXPECT_EQ(RecText(r[0].IpAddress), "192.168.0.10");
    EXPECT_EQ(r[0].CurrentPj, 1);
    EXPECT_EQ(RecText(r[0].PjName), "PJ-1");
    // The file has no key for this value; the reader fills it in.
    EXPECT_EQ(r[0].HistSpeed, 38400);
    EXPECT_EQ(r[1].LanType, 1);
    EXPECT_EQ(RecText(r[1].HostName), "projector.local");
    EXPECT_EQ(r[2].DeviceSel, kDeviceSerial);
    // The port is stored counting from zero, so com7 becomes 6, and the key's value is accepted in
    // lower case.
    EXPECT_EQ(r[2].CommPort, 6);
    // Text that is no number reads as port 0 and the setting stays, whereas the number 70000 in
    // section 006 lost its setting.
    EXPECT_EQ(r[3].PortNo, 0);
    // Names and host names of 40 characters are cut to 32. Section 009 has no DeviceType, and its
    // host is read all the same, so a missing type counts as LAN.
    EXPECT_EQ(DevSetStoreNames[4], longName.substr(0, 32));
    EXPECT_EQ(RecText(r[4].HostName), longHost.substr(0, 32));
    // Section 011 has neither CommPort nor Enabled: the port falls back to 0, the first one, and
    // the setting is disabled.
    EXPECT_EQ(r[5].CommPort, 0);
    EXPECT_EQ(r[5].CurrentPj, 0);
    EXPECT_TRUE(BoxRecorder::Boxes().empty());
}

// Three outcomes to tell apart: a wrong magic code fails with a message, a good header without
// settings succeeds with none, and a missing file fails and resets the projector table.
TEST_F(SettingsTest, ReaderStopsAtAForeignHeaderAndClearsTheTableWithoutAFile)
{
    WriteAll(m_path, "[Header Info]\r\nMagicCode=something else\r\n[Setting 001]\r\nIPAddress=10.0.0.1\r\n");
    EXPECT_FALSE(ReadSettingList(m_path));
    EXPECT_EQ(DevStoreCount(), 0);
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, GetResString(1747));
    EXPECT_FALSE(GetResString(1747).empty());
    EXPECT_EQ(BoxRecorder::Boxes()[0].title, "Kestrune");

    WriteAll(m_path, kHead);
    EXPECT_TRUE(ReadSettingList(m_path));
    EXPECT_EQ(DevStoreCount(), 0);

    // Three projectors and a current index of 2 are set up first, so that the reset is visible.
    // Afterwards the count is 0, but the table keeps one element named "Setting" and no projector
    // is current.
    PjInfoTbl.assign(3, PjInfo{});
    PjInfoCount = 3;
    CurPjIndex = 2;
    EXPECT_FALSE(ReadSettingList(m_dir + "\\missing.lst"));
    EXPECT_EQ(PjInfoCount, 0);
    ASSERT_EQ(PjInfoTbl.size(), 1u);
    EXPECT_EQ(PjInfoTbl[0].SetName, "Setting");
    EXPECT_EQ(CurPjIndex, -1);
}

// The first write of a new file gives what the profile functions, called key
// by key, would have written.
TEST_F(SettingsTest, FirstWriteCreatesTheFileAsTheProfileFunctionsWould)
{
    // The four settings cover the serial, host, USB and range forms. The same content is then
    // written key by key through the system's functions, and the two files are compared as bytes.
    const std::string path = m_dir + "\\Halvane\\Communication Settings\\user.lst";
    DevSettingRec serial{};
    DevSettingDefaults(serial);
    serial.DeviceSel = kDeviceSerial;
    serial.CommPort = 2;
    // A 1 here marks the setting as new: it has no final section yet, and the write picks a number
    // for it and sets the mark back to 0.
    serial.bytSectionNameType = 1;
    StoreAppend(serial, "Serial one");
    DevSettingRec host = LanRec("");
    host.LanType = 1;
    // Both texts are longer than their fields, so the file must show 32 characters of the host
    // name and 48 of the projector name.
    SetRecText(host.HostName, std::string(40, 'h'));
    SetRecText(host.PjName, std::string(60, 'p'));
    host.bytSectionNameType = 1;
    StoreAppend(host, "Host");
    // The USB setting is not written and uses up no number. It keeps an empty section name, and
    // the setting after it becomes 003, not 004.
    DevSettingRec usb{};
    usb.DeviceSel = kDeviceUsb;
    usb.PortNo = 1;
    StoreAppend(usb, "PnP(USB1)");
    DevSettingRec range = LanRec("");
    // For this type the host name field carries the address range, and the file holds it under the
    // key Network instead of HostName.
    range.LanType = 3;
    SetRecText(range.HostName, "10.0.0.1-10.0.0.9");
    range.CurrentPj = 0;
    range.bytSectionNameType = 1;
    StoreAppend(range, "Range");

    ASSERT_TRUE(WriteSettingList(path));
    EXPECT_TRUE(BoxRecorder::Boxes().empty()) << BoxTexts();

    const std::string ref = m_dir + "\\reference.lst";
    WriteAll(ref, "");
    // The order of the rows matters: the system's functions append new sections and keys in the
    // order of the calls, and the comparison below is byte for byte. A key the writer puts
    // elsewhere needs its row moved too.
    const struct {
        const char* section;
        const char* key;
        std::string value;
    } keys[] = {
        {"Header Info", "MagicCode", "417-3052-893-2-6C"},
        {"Header Info", "RevCode", "Rev.1.0"},
        {"Setting 001", "SettingName", "Serial one"},
        {"Setting 001", "DeviceType", "Serial"},
        {"Setting 001", "CommPort", "COM3"},
        {"Setting 001", "Enabled", "False"},
        {"Setting 001", "LastPjName", ""},
        {"Setting 002", "SettingName", "Host"},
        {"Setting 002", "DeviceType", "LAN"},
        {"Setting 002", "LanType", "HOST"},
        {"Setting 002", "HostName", std::string(32, 'h')},
        {"Setting 002", "LanPort", "7142"},
        {"Setting 002", "Enabled", "True"},
        {"Setting 002", "LastPjName", std::string(48, 'p')},
        {"Setting 003", "SettingName", "Range"},
        {"Setting 003", "DeviceType", "LAN"},
        {"Setting 003", "LanType", "RANGE"},
        {"Setting 003", "Network", "10.0.0.1-10.0.0.9"},
        {"Setting 003", "LanPort", "7142"},
        {"Setting 003", "Enabled", "False"},
        {"Setting 003", "LastPjName", ""},
    };
    for (const auto& k : keys) WritePrivateProfileStringA(k.section, k.key, k.value.c_str(), ref.c_str());
    // With null for section, key and value the call asks the system to flush its cached profile
    // data, so that the reference is complete on disk before it is read back.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ref.c_str());
    EXPECT_EQ(ReadAll(path), ReadAll(ref));

    EXPECT_EQ(StoreSections(), (std::vector<std::string>{"Setting 001", "Setting 002", "", "Setting 003"}));
    EXPECT_EQ(DevSetStoreRecs[0].bytSectionNameType, 0);
}

TEST_F(SettingsTest, ReadingAndWritingBackUnchangedKeepsTheFileByteForByte)
{
    // The text mixes what the reader uses with what it must carry through untouched: a comment,
    // another program's section, odd spacing, a line without an equals sign and a setting of
    // unknown type. The usable settings are spelled as the writer spells them (True, LAN, COM4),
    // so storing the same value again changes no byte.
    const std::string text =
        "; kept comment\r\n" + kHead +
        "[Setting 001]\r\nSettingName=Plain\r\nDeviceType=LAN\r\nLanType=IP\r\nIPAddress=10.0.0.1\r\n"
        "LanPort=7142\r\nEnabled=True\r\nLastPjName=PJ\r\nGroupList=1,2\r\n"
        "[Somebody Else]\r\n  odd  =  spacing  \r\nno equals\r\n\r\n"
        "[Setting 002]\r\nDeviceType=Fax\r\nweird=1\r\n"
        "[Group]\r\n001=\"A\"\r\n002=\"A\\B\\\"\r\n"
        "[Setting 003]\r\nSettingName=Com\r\nDeviceType=Serial\r\nCommPort=COM4\r\nEnabled=False\r\n"
        "LastPjName=\r\n";
    WriteAll(m_path, text);
    GroupListDataLoadFile(m_path);
    ASSERT_TRUE(ReadSettingList(m_path));
    // The Fax section is not taken into the store, but it must still be in the file after the
    // write.
    ASSERT_EQ(DevStoreCount(), 2);
    ASSERT_TRUE(WriteSettingList(m_path));
    GroupListDataSaveFile(m_path);
    EXPECT_EQ(ReadAll(m_path), text);
    EXPECT_TRUE(BoxRecorder::Boxes().empty()) << BoxTexts();
}

TEST_F(SettingsTest, NewSettingsTakeTheFirstFreeNumbers)
{
    // Numbers 1 and 3 are taken. "Setting 12" and "Setting 0004" are not written the way the
    // program writes numbers, so they block neither 12 nor 4.
    WriteAll(m_path, kHead +
                         "[Setting 001]\r\nIPAddress=10.0.0.1\r\n[Setting 003]\r\nIPAddress=10.0.0.3\r\n"
                         "[Setting 12]\r\nx=1\r\n[Setting 0004]\r\nx=1\r\n");
    ASSERT_TRUE(ReadSettingList(m_path));
    StoreAppend(LanRec("10.0.0.20", "", 1), "new one");
    StoreAppend(LanRec("10.0.0.21", "", 1), "new two");
    ASSERT_TRUE(WriteSettingList(m_path));
    // The new settings fill the gap first, 002 and then 004, while the store keeps its own order.
    EXPECT_EQ(StoreSections(),
              (std::vector<std::string>{"Setting 001", "Setting 003", "Setting 002", "Setting 004"}));
    EXPECT_EQ(RealValue(m_path, "Setting 004", "IPAddress"), "10.0.0.21");
    EXPECT_EQ(RealValue(m_path, "Setting 0004", "x"), "1");

    // Written once, the settings are no longer provisional: a second write
    // makes no further sections.
    ASSERT_TRUE(WriteSettingList(m_path));
    // Seven sections: the header, 001, 003, "Setting 12", "Setting 0004" and the new 002 and 004.
    // A repeated allocation would add two more.
    EXPECT_EQ(RealSectionNames(m_path).size(), 7u);
}

TEST_F(SettingsTest, OnlySectionsThisRunReadOrWroteAreDeleted)
{
    WriteAll(m_path, kHead +
                         "[Setting 001]\r\nIPAddress=10.0.0.1\r\n[Setting 002]\r\nDeviceType=Fax\r\n"
                         "[Setting 003]\r\nIPAddress=10.0.0.3\r\n");
    ASSERT_TRUE(ReadSettingList(m_path));
    ASSERT_EQ(DevStoreCount(), 2);
    // The window deleted setting 001 and a new setting whose provisional
    // name "Setting 002" was never written.
    DevStoreSetAll(1, &DevSetStoreRecs[1]);
    // The name is set by hand because it lives in a list of its own, beside the records.
    DevSetStoreNames[0] = "three";
    // The first element is the empty one the list keeps even when nothing is to be deleted; real
    // entries follow it.
    SectionDeleteList = {"", "Setting 001", "Setting 002"};
    ASSERT_TRUE(WriteSettingList(m_path));
    // 001 was read in this run and goes. 002 was skipped on reading and never written, so it may
    // belong to something else and stays, although the list names it.
    EXPECT_EQ(RealSectionNames(m_path), (std::set<std::string>{"Header Info", "Setting 002", "Setting 003"}));
    EXPECT_EQ(SectionDeleteList, std::vector<std::string>{""});
}

// A group row belongs to a section number, at index number less one. When the write gives a
// setting another number, its row has to follow.
TEST_F(SettingsTest, RenumberingMovesEachGroupRowToItsOwnSetting)
{
    WriteAll(m_path, kHead +
                         "[Group]\r\n001=\"First\"\r\n002=\"Second\"\r\n"
                         "[Setting 001]\r\nIPAddress=10.0.0.1\r\n[Setting 002]\r\nIPAddress=10.0.0.2\r\n");
    GroupListDataLoadFile(m_path);
    ASSERT_TRUE(ReadSettingList(m_path));
    // Two new settings whose provisional numbers cross: A (provisional 5)
    // becomes 3, B (provisional 3) becomes 4.
    StoreAppend(LanRec("10.0.0.50", "Setting 005", 1), "A");
    StoreAppend(LanRec("10.0.0.30", "Setting 003", 1), "B");
    // Row 4 belongs to provisional number 5 (A) and row 2 to provisional number 3 (B). A has to
    // move into row 2 while that row still holds B's groups, so moving the rows one by one without
    // care would give A's groups to B or lose B's.
    GroupListDataSet("", 4);
    GroupListDataSet("", 2);
    ASSERT_EQ(GroupSettingAdd(SettingGroupTbl, 4, "", "Group\\First"), 0);
    ASSERT_EQ(GroupSettingAdd(SettingGroupTbl, 2, "", "Group\\Second"), 0);

    ASSERT_TRUE(WriteSettingList(m_path));
    GroupListDataSaveFile(m_path);
    EXPECT_EQ(RealValue(m_path, "Setting 003", "IPAddress"), "10.0.0.50");
    // The value is the group's slot counted from 1: "First" is 1 and "Second" is 2, so swapped
    // rows would show here at once.
    EXPECT_EQ(RealValue(m_path, "Setting 003", "GroupList"), "1");
    EXPECT_EQ(RealValue(m_path, "Setting 004", "IPAddress"), "10.0.0.30");
    EXPECT_EQ(RealValue(m_path, "Setting 004", "GroupList"), "2");
    EXPECT_EQ(RealSectionNames(m_path).count("Setting 005"), 0u);
}

TEST_F(SettingsTest, ARefusedRowMoveStillWritesTheRenumberedSettingsGroups)
{
    WriteAll(m_path, kHead +
                         "[Group]\r\n001=\"Mine\"\r\n002=\"Stale\"\r\n"
                         "[Setting 001]\r\nIPAddress=10.0.0.1\r\n");
    GroupListDataLoadFile(m_path);
    ASSERT_TRUE(ReadSettingList(m_path));
    // A new setting (provisional 5) in "Mine" becomes number 2, whose row is
    // still marked for a section no setting has (left by a deleted setting).
    StoreAppend(LanRec("10.0.0.5", "Setting 005", 1), "new");
    GroupListDataSet("", 4);
    ASSERT_EQ(GroupSettingAdd(SettingGroupTbl, 4, "", "Group\\Mine"), 0);
    // Row 1 is where number 2 keeps its groups. The leftover membership in "Stale" marks it as
    // waiting to be saved, which stands in the way of moving row 4 there.
    GroupListDataSet("", 1);
    ASSERT_EQ(GroupSettingAdd(SettingGroupTbl, 1, "", "Group\\Stale"), 0);

    ASSERT_TRUE(WriteSettingsThenGroups(m_path));
    EXPECT_EQ(RealValue(m_path, "Setting 002", "IPAddress"), "10.0.0.5");
    // "1" is "Mine", the new setting's own group. A "2" would mean that it had inherited the
    // groups of the deleted setting.
    EXPECT_EQ(RealValue(m_path, "Setting 002", "GroupList"), "1");
    EXPECT_EQ(RealSectionNames(m_path).count("Setting 005"), 0u);
    EXPECT_TRUE(BoxRecorder::Boxes().empty()) << BoxTexts();
}

// Checks how a GroupList text becomes group keys, and how the keys become text again.
TEST_F(SettingsTest, GroupListValuesNameOnlyExistingSlots)
{
    WriteAll(m_path, "[Group]\r\n003=\"Three\\\"\r\n012=Twelve\r\n");
    GroupListDataLoadFile(m_path);
    // Quotes and the closing backslash are removed from the stored path, and key 003 fills index
    // 2.
    ASSERT_EQ(GroupTbl.GroupPath[2], "Three");
    // In each case the keys come out in slot order, a repeated slot counts once, and "All
    // Projectors" is added at the end. A number that is too large is dropped rather than cut down:
    // 1003 does not become slot 3. In the long list, 12 is the eleventh part and so is not looked
    // at.
    struct Case {
        const char* list;
        std::vector<std::string> keys;
    } cases[] = {
        {"12,3,3,x,300", {"Group\\Three", "Group\\Twelve", "All Projectors"}},
        {"1003", {"All Projectors"}},
        {"5", {"All Projectors"}},  // slot 5 holds no group
        {" 3 ", {"Group\\Three", "All Projectors"}},
        {"3.4", {"Group\\Three", "All Projectors"}},
        {"1,2,4,5,6,7,8,9,10,11,12", {"All Projectors"}},  // only ten parts count
        {"99999999999999999999,12", {"Group\\Twelve", "All Projectors"}},
        {"", {"All Projectors"}},
    };
    for (const auto& c : cases) {
        // The same row is used for each case, so a call that left keys of the case before would
        // fail the comparison.
        GroupListDataSet(c.list, 7);
        const auto& row = SettingGroupTbl[7];
        std::vector<std::string> got;
        for (const auto& k : row.GroupKey)
            if (!k.empty()) got.push_back(k);
        EXPECT_EQ(got, c.keys) << c.list;
        EXPECT_EQ(row.KeyCount, static_cast<int>(c.keys.size())) << c.list;
        // Filling a row from the file is not an edit, so it must not mark the row for saving.
        EXPECT_EQ(row.ListFlag, 0);
    }
    std::string list;
    GroupListDataSet("12,3", 7);
    // Two groups are counted and listed in slot order, whatever the order they were given in. "All
    // Projectors" has no slot number and is left out of both.
    EXPECT_EQ(GroupListDataGet(list, 7), 2);
    EXPECT_EQ(list, "3,12");
}

TEST_F(SettingsTest, AForeignHeaderKeepsTheSettingsAndTheGroupKeysOut)
{
    // The header has a revision but no magic code, which is enough to make the file foreign.
    const std::string foreign = "[Header Info]\r\nRevCode=Rev.1.0\r\n[Setting 001]\r\nIPAddress=10.0.0.1\r\n";
    WriteAll(m_path, foreign);
    StoreAppend(LanRec("10.0.0.9", "Setting 001"), "one");
    PutSettingOneInANewGroup();
    SectionDeleteList = {"", "Setting 001"};

    EXPECT_FALSE(WriteSettingsThenGroups(m_path));
    EXPECT_EQ(BoxTexts(), GetResString(1747) + "|");
    // Nothing was deleted, so the pending entry has to survive for a later save.
    EXPECT_EQ(SectionDeleteList.size(), 2u);
    EXPECT_EQ(ReadAll(m_path), foreign);
    EXPECT_NE(GroupTbl.EditFlag[0], 0) << "still to be saved";
}

TEST_F(SettingsTest, NoFreeNumberStopsAtThatSettingAndKeepsTheGroupKeysOut)
{
    std::string text = kHead;
    // Each number up to the limit of 2256 gets a section, which leaves none for a new setting.
    for (int n = 1; n <= 2256; ++n) text += "[" + SettingSectionName(n) + "]\r\nx=1\r\n";
    WriteAll(m_path, text);
    StoreAppend(LanRec("10.0.0.1", "Setting 001"), "first");
    // Only this setting needs a number. The one before it already has a section and is written;
    // the one after it is never reached.
    StoreAppend(LanRec("10.0.0.2", "Setting 002", 1), "new");
    StoreAppend(LanRec("10.0.0.3", "Setting 003"), "after");
    PutSettingOneInANewGroup();
    SectionDeleteList = {"", "Setting 999"};

    EXPECT_TRUE(WriteSettingsThenGroups(m_path));  // the end counts as reached after 112
    EXPECT_EQ(BoxTexts(), GetResString(112) + "|");
    // The list is reset to its empty first element here, unlike after a foreign header, because
    // this stop counts as having reached the end.
    EXPECT_EQ(SectionDeleteList.size(), 1u);
    EXPECT_EQ(RealValue(m_path, "Setting 001", "IPAddress"), "10.0.0.1");
    EXPECT_EQ(RealValue(m_path, "Setting 003", "IPAddress"), "<none>");
    // The group data stays out entirely, even the GroupList of setting 001, whose own keys were
    // written.
    EXPECT_EQ(RealValue(m_path, "Group", "001"), "<none>");
    EXPECT_EQ(RealValue(m_path, "Setting 001", "GroupList"), "<none>");
}

TEST_F(SettingsTest, AReadOnlyFileIsReportedAndLeftAsItWas)
{
    const std::string text = kHead + "[Setting 001]\r\nIPAddress=10.0.0.1\r\n";
    WriteAll(m_path, text);
    ASSERT_TRUE(ReadSettingList(m_path));
    // The new name gives the save a real change to make; without one, an unchanged file would
    // prove little.
    DevSetStoreNames[0] = "renamed";
    ASSERT_TRUE(SetFileAttributesA(m_path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(WriteSettingList(m_path));
    EXPECT_EQ(ReadAll(m_path), text);
    EXPECT_EQ(BoxTexts(), GetResString(1422) + "|");

    // A hidden file is not found as a normal file and fails the attribute check.
    ASSERT_TRUE(SetFileAttributesA(m_path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_FALSE(WriteSettingList(m_path));
    EXPECT_EQ(ReadAll(m_path), text);
    EXPECT_EQ(BoxTexts(), GetResString(1422) + "|" + GetResString(1422) + "|");
}

// A save that fails leaves the old file as it was and says why: a file that
// another program holds open without sharing is in use, and the user may
// retry (here Cancel); any other failure is 112 with the system's reason.
TEST_F(SettingsTest, AFailedSaveIsReportedAndTheOldFileStays)
{
    const std::string text = kHead + "[Setting 001]\r\nIPAddress=10.0.0.1\r\n";
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held by another program" : "no new file can be made beside it");
        ResetSettingsState();
        BoxRecorder::Boxes().clear();
        // The answer to the box is set beforehand. Cancel ends the attempt, so exactly one box is
        // expected below.
        BoxRecorder::Answers().assign({IDCANCEL});
        WriteAll(m_path, text);
        // While the session is open, the write works on the content in memory and succeeds. The
        // file itself is touched at Commit, which is where the failure has to appear.
        settings::UserListSession session(m_path);
        ASSERT_TRUE(ReadSettingList(m_path));
        DevSetStoreNames[0] = "renamed";
        ASSERT_TRUE(WriteSettingList(m_path));
        // Two ways to make the save fail: a handle opened with share mode 0 keeps others from
        // opening the file, and a directory with the name of the new file prevents a file of that
        // name from being created.
        HANDLE h = INVALID_HANDLE_VALUE;
        if (held)
            h = CreateFileA(m_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        else
            ASSERT_TRUE(CreateDirectoryA((m_path + ".new").c_str(), nullptr));
        EXPECT_FALSE(session.Commit());
        // The handle has to be closed before the file is read back, since it also shuts out this
        // test's own reading.
        if (held) CloseHandle(h);
        RemoveDirectoryA((m_path + ".new").c_str());
        EXPECT_EQ(ReadAll(m_path), text);
        ASSERT_EQ(BoxRecorder::Boxes().size(), 1u) << BoxTexts();
        const RecordedBox& box = BoxRecorder::Boxes()[0];
        if (held) {
            EXPECT_EQ(box.text, "user.lst " + GetResString(1422));
            // The low four bits of the style hold the kind of buttons; icon and other flags are
            // masked out.
            EXPECT_EQ(box.style & 0xF, static_cast<uint32_t>(MB_RETRYCANCEL));
        } else {
            // Finding the text at position 0 means that the message starts with it. The next check
            // asks for more than that text and the line break, so some reason must follow.
            EXPECT_EQ(box.text.rfind(GetResString(112) + "\n", 0), 0u) << BoxTexts();
            EXPECT_GT(box.text.size(), GetResString(112).size() + 1) << "no reason given";
        }
    }
}

TEST_F(SettingsTest, AFailedSaveKeepsTheGroupChangesForTheNextSave)
{
    const std::string text = kHead + "[Setting 001]\r\nIPAddress=10.0.0.1\r\n";
    WriteAll(m_path, text);
    ASSERT_TRUE(ReadSettingList(m_path));
    PutSettingOneInANewGroup();
    // Both marks count: the one on the group and the one on the setting's membership. Losing
    // either would leave that part out of the next save.
    const auto stillMarked = [] { return GroupTbl.EditFlag[0] != 0 && SettingGroupTbl[0].ListFlag != 0; };
    {
        // Settings and groups in one write, as at the end of the program.
        settings::UserListSession session(m_path);
        ASSERT_TRUE(WriteSettingsThenGroups(m_path));
        // The file becomes read-only only after both writes went into the session, so it is Commit
        // that fails. Marks cleared at the time of those writes would be lost here.
        ASSERT_TRUE(SetFileAttributesA(m_path.c_str(), FILE_ATTRIBUTE_READONLY));
        EXPECT_FALSE(session.Commit());
    }
    EXPECT_EQ(ReadAll(m_path), text);
    EXPECT_TRUE(stillMarked());

    // The group data written on its own fails the same way.
    GroupListDataSaveFile(m_path);
    EXPECT_EQ(ReadAll(m_path), text);
    EXPECT_TRUE(stillMarked());
    // One box for the failed Commit and one for the separate group save.
    EXPECT_EQ(BoxRecorder::Boxes().size(), 2u) << BoxTexts();

    ASSERT_TRUE(SetFileAttributesA(m_path.c_str(), FILE_ATTRIBUTE_NORMAL));
    // With the file writable again, the same call succeeds without any new edit, which shows that
    // the changes were still pending. Only now are the marks cleared.
    ASSERT_TRUE(WriteSettingsThenGroups(m_path));
    EXPECT_EQ(RealValue(m_path, "Group", "001"), "New");
    EXPECT_EQ(RealValue(m_path, "Setting 001", "GroupList"), "1");
    EXPECT_FALSE(stillMarked());
}

TEST_F(SettingsTest, LineBreaksInNamesNeverMakeLinesOfTheirOwn)
{
    DevSettingRec r = LanRec("10.0.0.1", "", 1);
    // Carriage return and line feed each become one blank, so the value read back has two blanks
    // before the bracket and "[Evil]" stays part of it.
    SetRecText(r.PjName, "PJ\r\n[Evil]");
    StoreAppend(r, "Name\nLanPort=1\r\n[Other]");
    ASSERT_TRUE(WriteSettingList(m_path));
    EXPECT_EQ(RealSectionNames(m_path), (std::set<std::string>{"Header Info", "Setting 001"}));
    // The name contains "LanPort=1" after a line break. Reading 7142 shows that it did not become
    // a key of its own.
    EXPECT_EQ(RealValue(m_path, "Setting 001", "LanPort"), "7142");
    EXPECT_EQ(RealValue(m_path, "Setting 001", "LastPjName"), "PJ  [Evil]");

    // The store is emptied first, so that the name checked below comes from the file and not from
    // memory.
    ResetSettingsState();
    ASSERT_TRUE(ReadSettingList(m_path));
    ASSERT_EQ(DevStoreCount(), 1);
    EXPECT_EQ(DevSetStoreNames[0].find('\n'), std::string::npos);
}

TEST_F(SettingsTest, BeyondTwoThousandSettingsTheRestStaysInTheFile)
{
    std::string text = kHead;
    // The last two address parts are built to stay in range: n = 249 gives 0.250, n = 250 gives
    // 1.1 and n = 2100 gives 8.101, so no setting is skipped for its address.
    for (int n = 1; n <= 2100; ++n)
        text += "[" + SettingSectionName(n) + "]\r\nSettingName=S" + std::to_string(n) +
                "\r\nDeviceType=LAN\r\nLanType=IP\r\nIPAddress=10.0." + std::to_string(n / 250) + "." +
                std::to_string(n % 250 + 1) + "\r\nLanPort=7142\r\nEnabled=True\r\nLastPjName=\r\n";
    WriteAll(m_path, text);
    ASSERT_TRUE(ReadSettingList(m_path));
    ASSERT_EQ(DevStoreCount(), 2000);
    EXPECT_EQ(DevSetStoreNames[1999], "S2000");
    // One changed name makes the write alter the file near its start, so the comparison of the
    // tail covers a real rewrite.
    DevSetStoreNames[0] = "changed";
    ASSERT_TRUE(WriteSettingList(m_path));
    const std::string after = ReadAll(m_path);
    const std::size_t tail = text.find("[Setting 2001]");
    ASSERT_NE(tail, std::string::npos);
    // Compares everything from section 2001 to the end of the file. The 100 settings that did not
    // fit into the store must be neither changed nor taken for deleted ones.
    EXPECT_EQ(after.substr(after.find("[Setting 2001]")), text.substr(tail));
    EXPECT_EQ(RealValue(m_path, "Setting 001", "SettingName"), "changed");
}

TEST_F(SettingsTest, UsedNumbersCountOnlyExactThreeDigitNames)
{
    WriteAll(m_path,
             kHead +
                 "[Setting 012]\r\n[Setting 12]\r\n[Setting 0013]\r\n[setting 014]\r\n[Setting 1234]\r\n"
                 "[Setting 000]\r\n[Setting 2300]\r\n");
    std::vector<int16_t> flags;
    ASSERT_EQ(GetUsedSettingSections("Setting ", m_path, flags, 2256), 0);
    std::vector<int> used;
    // The flags are indexed by section number, so the position of each set flag is the number in
    // use.
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) used.push_back(static_cast<int>(i));
    // A name counts when it is the number padded to at least three digits: 012 does, 12 and 0013
    // do not, and 1234 needs no padding. 000 and 2300 lie outside 1 to 2256.
    EXPECT_EQ(used, (std::vector<int>{12, 14, 1234}))
        << "a header in other letter case is read, so it counts";
}

// A generated user.lst with the variations users' files show (key case,
// blanks, quotes, repeated keys, missing keys): every value the reader asks
// for is the same through the file model as through the profile functions.
TEST_F(SettingsTest, GeneratedFileReadsTheSameThroughTheModelAndTheProfileFunctions)
{
    const char* keyForms[] = {"SettingName", "settingname", " SettingName ", "SETTINGNAME"};
    const char* valueForms[] = {"Name %d", "\"Name %d\"", "  Name %d  ", "'Name %d'", "\"Name %d'", ""};
    std::string text = kHead + "[Group]\r\n001=\"A\\\"\r\n002=B\r\n";
    char buf[128];
    const int count = 150;
    // The remainders by 4, 5, 6 and 7 mix key forms, header blanks, value forms and repeated keys
    // in changing combinations, while the remainder by 3 chooses serial, IP or host. Section 35,
    // for example, has blanks on both sides of its name.
    for (int n = 1; n <= count; ++n) {
        text += (n % 7 == 0 ? "[ " : "[") + SettingSectionName(n) + (n % 5 == 0 ? " ]\r\n" : "]\r\n");
        std::snprintf(buf, sizeof buf, valueForms[n % 6], n);
        text += std::string(keyForms[n % 4]) + "=" + buf + "\r\n";
        if (n % 3 == 0) text += "DeviceType = serial\r\nCommPort=COM" + std::to_string(n % 260) + "\r\n";
        if (n % 3 == 1)
            text += "devicetype=LAN\r\nLanType=ip\r\nIPAddress=10.0.0." + std::to_string(n) + "\r\n";
        if (n % 3 == 2)
            text += "LanType=Host\r\nHostName=\"host" + std::to_string(n) + "\"\r\nLanPort=0x1F\r\n";
        // A second SettingName in the same section: both readers must choose the same one of the
        // two.
        if (n % 4 == 0) text += "SettingName=second\r\n";
        text += "Enabled=" + std::string(n % 2 ? "true" : "False") + "\r\nGroupList= 1,2 \r\n";
    }
    WriteAll(m_path, text);

    ProfileFile model;
    ASSERT_TRUE(model.Load(m_path));
    const char* keys[] = {"SettingName", "DeviceType", "CommPort", "LanType",    "IPAddress", "HostName",
                          "Network",     "LanPort",    "Enabled",  "LastPjName", "GroupList"};
    for (int n = 1; n <= count; ++n) {
        const std::string section = SettingSectionName(n);
        for (const char* key : keys) {
            // Both readers are given the same limit of 256, and the buffer is larger than that.
            // The marker "<default>" keeps a missing key apart from an empty one.
            char real[325] = {};
            GetPrivateProfileStringA(section.c_str(), key, "<default>", real, 256, m_path.c_str());
            EXPECT_EQ(model.GetString(section, key, "<default>", 256), real) << section << " " << key;
        }
        EXPECT_EQ(model.GetInt(section, "LanPort", 7142),
                  static_cast<int>(GetPrivateProfileIntA(section.c_str(), "LanPort", 7142, m_path.c_str())))
            << section;
    }
    // And the reader takes what those values allow.
    ASSERT_TRUE(ReadSettingList(m_path));
    // The variations are meant to be harmless, so none of the 150 sections may be skipped, and
    // section n is found at index n - 1.
    ASSERT_EQ(DevStoreCount(), count);
    EXPECT_EQ(DevSetStoreNames[0], "Name 1");
    EXPECT_EQ(DevSetStoreRecs[2].DeviceSel, kDeviceSerial);
    // Section 3 has COM3, stored as 2. Below, section 2 shows quotes removed from the host name
    // and the port 0x1F read as hexadecimal, 31.
    EXPECT_EQ(DevSetStoreRecs[2].CommPort, 2);
    EXPECT_EQ(RecText(DevSetStoreRecs[1].HostName), "host2");
    EXPECT_EQ(DevSetStoreRecs[1].PortNo, 31);
}
