// Group names under code page 932, where the trail byte of many double-byte
// characters is 0x5C, the byte of the path separator "\".
#include <set>

#include "SettingsFixture.h"

namespace {

// Shift-JIS bytes: each of these five ends in 0x5C.
const std::string kSo = "\x83\x5C";   // katakana so
const std::string kHyo = "\x95\x5C";  // "table"
const std::string kNo = "\x94\x5C";   // "ability"
const std::string kJu = "\x8F\x5C";   // "ten"
const std::string kYo = "\x97\x5C";   // "in advance"
const std::string kFuTo = "\x83\x74\x83\x67";

// The trail byte at the start, in the middle and at the end of a name.
const std::string kSoft = kSo + kFuTo;
const std::string kMiddle = "a" + kHyo + "b";
const std::string kEnd = "x" + kNo;
// Five levels, every name holding a 0x5C trail byte.
const std::string kLevels[5] = {kJu + kYo, kSo, "a" + kHyo, kNo + "z", kYo};

std::string Levels(int count)
{
    std::string path = kLevels[0];
    for (int i = 1; i < count; ++i) path += "\\" + kLevels[i];
    return path;
}

std::string Repeat(const std::string& part, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) s += part;
    return s;
}

class JapaneseGroupNames : public SettingsTest {
 protected:
    void SetUp() override
    {
        ASSERT_EQ(GetACP(), 932u) << "run with LC_ALL=ja_JP.UTF-8";
        SettingsTest::SetUp();
    }
};

}  // namespace

TEST_F(JapaneseGroupNames, TableShowsNamesWhoseTrailByteIsTheSeparator)
{
    const std::vector<std::string> shown = {kSoft,
                                            kSoft + "\\" + kMiddle,
                                            kSoft + "\\" + kMiddle + "\\" + kEnd,
                                            Levels(1),
                                            Levels(2),
                                            Levels(3),
                                            Levels(4),
                                            Levels(5),
                                            Repeat(kHyo, 32)};
    const std::vector<std::string> dropped = {
        Levels(5) + "\\" + kSo,  // a sixth level
        Repeat(kHyo, 33),        // 66 bytes
        kSoft + "\\\\" + kHyo,   // an empty name
        kHyo + "\\" + kSo,       // no parent
    };
    GroupDataReset();
    int slot = 0;
    for (const auto* list : {&shown, &dropped})
        for (const auto& p : *list) GroupTbl.GroupPath[static_cast<std::size_t>(slot++)] = p;
    GroupTbl.GroupPath[static_cast<std::size_t>(slot)] = kEnd + "\\";  // a real separator at the end

    ASSERT_EQ(GroupTableCheck(GroupTbl), kTrue);
    std::set<std::string> expected(shown.begin(), shown.end());
    expected.insert(kEnd);
    const std::set<std::string> got(GroupTbl.SortPath.begin(),
                                    GroupTbl.SortPath.begin() + GroupTbl.SortCount);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(GroupTbl.SortCount, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(PathDepth(Levels(5), "\\"), 4);
    EXPECT_EQ(PathDepth(kSoft, "\\"), 0);
}

// Memberships whose keys hold 0x5C trail bytes follow a rename of the group
// above them and come back unchanged.
TEST_F(JapaneseGroupNames, RenameReachesEveryLevelBelowAndNothingElse)
{
    GroupDataReset();
    const std::string below = kSoft + "\\" + kMiddle;
    GroupTbl.GroupPath[0] = kSoft;
    GroupTbl.GroupPath[1] = below;
    GroupTbl.GroupPath[2] = kSo;  // shares the first character only
    GroupListDataSet("1,2,3", 0);
    ASSERT_TRUE(GroupTableEdit(GroupTbl, "Group\\" + kSoft, "Group\\" + kYo));
    EXPECT_EQ(GroupTbl.GroupPath[1], kYo + "\\" + kMiddle);
    EXPECT_EQ(GroupTbl.GroupPath[2], kSo);
    EXPECT_EQ(GroupTbl.EditFlag[2], 0);
    EXPECT_EQ(SettingGroupTbl[0].GroupKey[1], "Group\\" + kYo + "\\" + kMiddle);

    ASSERT_TRUE(GroupTableEdit(GroupTbl, "Group\\" + kYo, ""));
    EXPECT_EQ(GroupTbl.GroupPath[1], "");
    EXPECT_EQ(GroupTbl.GroupPath[2], kSo);
    std::string list;
    EXPECT_EQ(GroupListDataGet(list, 0), 1);
    EXPECT_EQ(list, "3");
}

TEST_F(JapaneseGroupNames, UserListWithSuchGroupsReadsAndWritesBackByteIdentical)
{
    const std::string deep = kSoft + "\\" + kMiddle + "\\" + kEnd;
    const std::string text =
        kHead + "[Setting 001]\r\nSettingName=" + kSoft + kHyo +
        "\r\nDeviceType=LAN\r\nLanType=IP\r\nIPAddress=10.0.0.1\r\nLanPort=7142\r\nEnabled=True\r\n"
        "LastPjName=" +
        kNo +
        "\r\nGroupList=1,2,3,5\r\n"
        "[Setting 002]\r\nSettingName=two\r\nDeviceType=LAN\r\nLanType=IP\r\nIPAddress=10.0.0.2\r\n"
        "LanPort=7142\r\nEnabled=False\r\nLastPjName=\r\nGroupList=4,5\r\n"
        "[Group]\r\n001=\"" +
        kSoft + "\"\r\n002=\"" + kSoft + "\\" + kMiddle + "\"\r\n003=\"" + deep + "\"\r\n004=\"" + Levels(1) +
        "\"\r\n005=\"" + Levels(5) + "\"\r\n";
    WriteAll(m_path, text);
    // Levels(2..4) are missing, so only the first four group paths are shown.
    GroupListDataLoadFile(m_path);
    ASSERT_TRUE(ReadSettingList(m_path));
    EXPECT_EQ(GroupTbl.GroupPath[2], deep);
    EXPECT_EQ(GroupTbl.GroupPath[4], Levels(5));
    EXPECT_EQ(DevSetStoreNames[0], kSoft + kHyo);
    EXPECT_EQ(SettingGroupTbl[1].GroupKey[0], "Group\\" + Levels(1));
    ASSERT_EQ(GroupTableCheck(GroupTbl), kTrue);
    EXPECT_EQ(GroupTbl.SortCount, 4);

    // Rename the top group away and back: every slot and list below it is written again.
    ASSERT_TRUE(GroupTableEdit(GroupTbl, "Group\\" + kSoft, "Group\\tmp"));
    ASSERT_TRUE(GroupTableEdit(GroupTbl, "Group\\tmp", "Group\\" + kSoft));
    ASSERT_EQ(GroupTbl.EditFlag[2], 2);
    ASSERT_EQ(SettingGroupTbl[0].ListFlag, 2);
    // And every other slot and row too.
    GroupTbl.EditFlag[3] = GroupTbl.EditFlag[4] = 2;
    SettingGroupTbl[1].ListFlag = 2;
    ASSERT_TRUE(WriteSettingList(m_path));
    GroupListDataSaveFile(m_path);
    EXPECT_EQ(ReadAll(m_path), text);
    EXPECT_TRUE(BoxRecorder::Boxes().empty()) << BoxTexts();
}

TEST_F(JapaneseGroupNames, AGroupValueLosesOnlyAWholeTrailingSeparator)
{
    WriteAll(m_path,
             "[Group]\r\n001=\"" + kEnd + "\"\r\n002=" + kHyo + "\\\r\n003=" + kSoft + "\\" + kYo + "\r\n");
    GroupListDataLoadFile(m_path);
    EXPECT_EQ(GroupTbl.GroupPath[0], kEnd);
    EXPECT_EQ(GroupTbl.GroupPath[1], kHyo);
    EXPECT_EQ(GroupTbl.GroupPath[2], kSoft + "\\" + kYo);
}
