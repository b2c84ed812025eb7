// Saves of user.lst that fail or meet a hand-edited file: a failed save
// leaves the old file or none, never an empty one; the sections to delete
// stay listed until a save has removed them; a section header in other letter
// case keeps its number.
#include "SettingsFixture.h"

#include <vector>

namespace {

std::string Value(const std::string& path, const std::string& section, const char* key)
{
    char buf[512] = {};
    GetPrivateProfileStringA(section.c_str(), key, "<none>", buf, sizeof buf, path.c_str());
    return buf;
}

std::string LanSection(const std::string& header, const std::string& name, const std::string& ip)
{
    return "[" + header + "]\r\nSettingName=" + name + "\r\nDeviceType=LAN\r\nLanType=IP\r\nIPAddress=" + ip +
           "\r\nLanPort=7142\r\nEnabled=True\r\n";
}

// Settings first, then the group data, written in one go as at the end of
// the program; false when the file could not be written.
bool SaveAsAtTheEnd(const std::string& path)
{
    settings::UserListSession session(path);
    WriteSettingList(path);
    GroupListDataSaveFile(path);
    return session.Commit();
}

// The first save of a new user.lst fails at its final write (its new file
// cannot be made: a folder of that name stands in the way). No empty
// user.lst may stay behind: the next run reads no file, without a message,
// and its save writes the file.
TEST_F(SettingsTest, AFailedFirstSaveLeavesNoEmptyFileAndTheNextRunSaves)
{
    const std::string blocker = m_path + ".new";
    ASSERT_TRUE(CreateDirectoryA(blocker.c_str(), nullptr));
    StoreAppend(LanRec("10.0.0.1", "Setting 001", 1), "First");
    EXPECT_FALSE(SaveAsAtTheEnd(m_path));
    EXPECT_EQ(GetFileAttributesA(m_path.c_str()), INVALID_FILE_ATTRIBUTES) << ReadAll(m_path).size();
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(BoxRecorder::Boxes()[0].text.rfind(GetResString(112), 0), 0u) << BoxTexts();
    ASSERT_TRUE(RemoveDirectoryA(blocker.c_str()));

    // The next run.
    ResetSettingsState();
    BoxRecorder::Boxes().clear();
    EXPECT_FALSE(ReadSettingList(m_path));
    EXPECT_EQ(settings::LastListRead(), settings::ListRead::NoFile);
    StoreAppend(LanRec("10.0.0.2", "Setting 001", 1), "Second");
    EXPECT_TRUE(SaveAsAtTheEnd(m_path));
    EXPECT_EQ(BoxTexts(), "");
    EXPECT_EQ(Value(m_path, "Header Info", "MagicCode"), kMagicCode);
    EXPECT_EQ(Value(m_path, "Setting 001", "SettingName"), "Second");
}

// The sections of deleted settings are listed until a save removed them: a
// save that fails keeps the list, and the next one deletes the sections.
TEST_F(SettingsTest, SectionsToDeleteStayListedUntilASaveSucceeds)
{
    const std::string text = kHead + LanSection("Setting 001", "Kept", "10.0.0.1") +
                             LanSection("Setting 002", "Deleted", "10.0.0.2");
    WriteAll(m_path, text);
    ASSERT_TRUE(ReadSettingList(m_path));
    ASSERT_EQ(DevStoreCount(), 2);
    // Setting 002 was deleted in the device-setting window and accepted.
    DevSetStoreCount = 1;
    SectionDeleteList = {"", "Setting 002"};
    {
        settings::UserListSession session(m_path);
        ASSERT_TRUE(WriteSettingList(m_path));
        // Another program holds the file open without sharing: it cannot be replaced.
        HANDLE h = CreateFileA(m_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(session.Commit());
        CloseHandle(h);
    }
    EXPECT_EQ(ReadAll(m_path), text);
    EXPECT_EQ(SectionDeleteList, (std::vector<std::string>{"", "Setting 002"}));

    ASSERT_TRUE(WriteSettingList(m_path));
    EXPECT_EQ(Value(m_path, "Setting 002", "SettingName"), "<none>");
    EXPECT_EQ(Value(m_path, "Setting 001", "SettingName"), "Kept");
    EXPECT_EQ(SectionDeleteList, (std::vector<std::string>{""}));
}

// The reader takes "[setting 001]" and "[ Setting 003 ]" as the sections 1
// and 3; new settings must not be given those numbers, or they would write
// over the old settings' keys and group lists.
TEST_F(SettingsTest, SectionHeadersInOtherFormsKeepTheirNumbers)
{
    WriteAll(m_path, kHead + LanSection("setting 001", "Lower", "10.0.0.1") +
                         LanSection(" Setting 003 ", "Spaced", "10.0.0.3") + "GroupList=1\r\n");
    ASSERT_TRUE(ReadSettingList(m_path));
    ASSERT_EQ(DevStoreCount(), 2);
    StoreAppend(LanRec("10.0.0.5", "Setting 002", 1), "NewA");
    StoreAppend(LanRec("10.0.0.6", "Setting 003", 1), "NewB");
    ASSERT_TRUE(WriteSettingList(m_path));
    EXPECT_EQ(Value(m_path, "Setting 001", "SettingName"), "Lower");
    EXPECT_EQ(Value(m_path, "Setting 001", "IPAddress"), "10.0.0.1");
    EXPECT_EQ(Value(m_path, "Setting 003", "SettingName"), "Spaced");
    EXPECT_EQ(Value(m_path, "Setting 003", "GroupList"), "1");
    EXPECT_EQ(Value(m_path, "Setting 002", "SettingName"), "NewA");
    EXPECT_EQ(Value(m_path, "Setting 004", "SettingName"), "NewB");

    std::vector<int16_t> flags;
    ASSERT_EQ(GetUsedSettingSections("Setting ", m_path, flags, 2256), 0);
    std::vector<int> used;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) used.push_back(static_cast<int>(i));
    EXPECT_EQ(used, (std::vector<int>{1, 2, 3, 4}));
}

// What the store holds of every setting read, one line each.
std::vector<std::string> StoreRows()
{
    std::vector<std::string> rows;
    for (int i = 0; i < DevStoreCount(); ++i) {
        const DevSettingRec& r = DevSetStoreRecs[static_cast<std::size_t>(i)];
        rows.push_back(RecText(r.SectoinName) + " name=" + DevSetStoreNames[static_cast<std::size_t>(i)] +
                       " device=" + std::to_string(r.DeviceSel) + " lan=" + std::to_string(r.LanType) +
                       " ip=" + RecText(r.IpAddress) + " host=" + RecText(r.HostName) +
                       " port=" + std::to_string(r.PortNo) + " enabled=" + std::to_string(r.CurrentPj) +
                       " last=" + RecText(r.PjName));
    }
    return rows;
}

// Damaged files as they come: a last line cut between its CR and its LF, zero
// bytes in values, and values ending in half a double-byte character. What the start-up read accepts, the exit save keeps,
// and the next start reads the same settings again.
TEST_F(SettingsTest, DamagedFilesReadTheSameAfterTheExitSave)
{
    const std::string head = "[Header Info]\r\nMagicCode=417-3052-893-2-6C\r\n[Setting 001]\r\n";
    const std::string lanIp = "Setting 001 name= device=1 lan=0 ip=10.0.0.1 host= port=7142 ";
    const std::string lanHost = "Setting 001 name= device=1 lan=1 ip= host=";
    const bool leadFC = IsDBCSLeadByte(0xFC) != 0;
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> read;
        std::string kept = {};  // what the saved file still holds
    };
    const std::vector<Case> cases = {
        {"cut after the address", head + "IPAddress=10.0.0.1\r", {lanIp + "enabled=0 last="}},
        {"cut after Enabled", head + "IPAddress=10.0.0.1\r\nEnabled=True\r", {lanIp + "enabled=1 last="}},
        {"no line end at all", head + "IPAddress=10.0.0.1\r\nEnabled=True", {lanIp + "enabled=1 last="}},
        {"cut after the last name",
         head + "IPAddress=10.0.0.1\r\nLastPjName=Hall\r",
         {lanIp + "enabled=0 last=Hall"}},
        // A zero byte ends the value: no host name, and a setting without one is skipped.
        {"host name starting with a zero byte",
         head + "LanType=HOST\r\nHostName=" + std::string("\0x", 2) + "\r\n",
         {}},
        {"host name with a zero byte inside",
         head + "LanType=HOST\r\nHostName=" + std::string("ab\0cd", 5) + "\r\nEnabled=True\r\n",
         {lanHost + "ab port=7142 enabled=1 last="}},
        {"host name without one",
         head + "LanType=HOST\r\nHostName=abcd\r\nEnabled=True\r\n",
         {lanHost + "abcd port=7142 enabled=1 last="}},
        {"Enabled ending at a zero byte",
         head + "IPAddress=10.0.0.1\r\nEnabled=" + std::string("True\0no", 7) + "\r\n",
         {lanIp + "enabled=1 last="}},
        // Under a double-byte code page 0xFC alone is half a character, which is
        // no character: no host name, so the setting is skipped at every start
        // and its section stays in the file as it was. Elsewhere it is a letter.
        {"host name of a single lead byte",
         head + "LanType=HOST\r\nHostName=\xFC\r\nEnabled=True\r\nLastPjName=Hall\xFC\r\n",
         leadFC ? std::vector<std::string>{}
                : std::vector<std::string>{lanHost + "\xFC port=7142 enabled=1 last=Hall\xFC"},
         "HostName=\xFC\r\n"},
        {"names ending in a single lead byte",
         head + "SettingName=Room\xFC\r\nIPAddress=10.0.0.1\r\nLastPjName=Hall\xFC\r\n",
         {leadFC ? "Setting 001 name=Room device=1 lan=0 ip=10.0.0.1 host= port=7142 enabled=0 last=Hall"
                 : "Setting 001 name=Room\xFC device=1 lan=0 ip=10.0.0.1 host= port=7142 enabled=0 "
                   "last=Hall\xFC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSettingsState();
        WriteAll(m_path, c.file);
        GroupListDataLoadFile(m_path);
        ReadSettingList(m_path);
        EXPECT_EQ(StoreRows(), c.read) << "the start-up read";
        EXPECT_TRUE(SaveAsAtTheEnd(m_path));
        EXPECT_NE(ReadAll(m_path).find(c.kept), std::string::npos) << ReadAll(m_path);
        ResetSettingsState();
        GroupListDataLoadFile(m_path);
        ReadSettingList(m_path);
        EXPECT_EQ(StoreRows(), c.read) << "the next start reads what the last one had:\n" << ReadAll(m_path);
        EXPECT_EQ(BoxTexts(), "");
    }
}

}  // namespace
