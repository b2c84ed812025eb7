// Marrowby against the real registry of the scratch Wine prefix.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "Marrowby.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "PeExports.h"
#include "TestPaths.h"

namespace {

// Callers bind by undecorated name at run time; so do the tests.
HMODULE Library()
{
    // Loaded on the first call and kept for the life of the process. No FreeLibrary pairs with it,
    // because the function pointers bound below must stay valid through every test.
    static HMODULE h = LoadLibraryA(BinFile("Marrowby.dll").c_str());
    return h;
}
template <typename F>
F Bind(const char* name)
{
    // The step through void* avoids a warning for casting between unrelated function pointer
    // types. The constants made by BIND are set up during static initialisation, so a throw here
    // happens outside any test and ends the whole program instead of failing one case.
    auto p = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Library(), name)));
    if (!p) throw std::runtime_error(std::string("missing export ") + name);
    return p;
}
// The type comes from the declaration in the header, while the address comes from the loaded
// library. The leading :: is required: inside mb the plain name would find the constant being
// declared, not the function.
#define BIND(fn) const auto fn = Bind<decltype(&::fn)>(#fn)
}  // namespace
namespace mb {
BIND(PJGetDeviceCount);
BIND(PJGetDeviceSetting);
BIND(PJGetActiveDeviceCount);
BIND(PJGetActiveDeviceSetting);
BIND(PJSetDeviceSettingAll);
BIND(PJSetDeviceSetting);
BIND(PJGetDeviceSettingName);
BIND(PJSetDeviceSettingName);
BIND(PJGetKroFilerSettingNumber);
BIND(PJSetKroFilerSettingNumber);
#undef BIND
}  // namespace mb
namespace {

// Relative to HKEY_CURRENT_USER, like every path in these helpers. The whole tree below it is
// deleted around each fixture test, so the suite must run under a user whose settings here may be
// lost.
const char* kKey = "Software\\Halvane\\DevSetting";

std::string Sub(const std::string& name)
{
    return std::string(kKey) + "\\" + name;
}

void DeleteStore()
{
    // The result is ignored on purpose: when the key does not exist the call fails, and that is
    // already the wanted state.
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
}

void CreateKey(const std::string& path)
{
    HKEY k;
    // Parent keys are created as needed and an existing key is just opened with its values intact.
    // A failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(k);
}

bool KeyExists(const std::string& path)
{
    HKEY k;
    // Any failure to open counts as absent, not just a missing key.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// Writes past the library, with free choice of type and byte count, so a test can store what the
// library itself would not: wrong types, short numbers, texts without a terminator. The key is
// created if it is missing.
void SetRaw(const std::string& path, const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY k;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(k);
}

void SetDword(const std::string& path, const char* name, DWORD v)
{
    SetRaw(path, name, REG_DWORD, &v, sizeof v);
}

// Raw value as stored: type, data.
struct Raw {
    // Tells a missing value from one stored with zero bytes; data is empty in both cases.
    bool exists = false;
    DWORD type = 0;
    std::vector<unsigned char> data;
};
Raw GetRaw(const std::string& path, const char* name)
{
    Raw r;
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return r;
    DWORD size = 0;
    // The first query, with no buffer, yields only type and size; the second fetches the bytes
    // into a vector of that size.
    if (RegQueryValueExA(k, name, nullptr, &r.type, nullptr, &size) == ERROR_SUCCESS) {
        r.data.resize(size);
        RegQueryValueExA(k, name, nullptr, &r.type, r.data.data(), &size);
        r.exists = true;
    }
    RegCloseKey(k);
    return r;
}
DWORD GetDword(const std::string& path, const char* name)
{
    Raw r = GetRaw(path, name);
    DWORD v = 0;
    // A missing value and one that is not 4 bytes long both come back as 0, so expecting 0 from
    // this helper would prove nothing. The tests compare it with nonzero numbers only.
    if (r.data.size() == 4) std::memcpy(&v, r.data.data(), 4);
    return v;
}

PJDeviceSetting Record(const char* name, std::uint8_t kind, std::uint8_t current)
{
    PJDeviceSetting r;
    // Clears the reserved bytes and the unused tails of the texts too. The round trip test
    // compares whole structs with memcmp, and leftover stack bytes would make it fail at random.
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.SettingName, name);
    r.SelectDevice = kind;
    r.CommPort = 3;
    r.HistCommPort = 4;
    // This and the other fixed values below differ from the defaults the library uses for missing
    // values (38400 here, 7142 for the port, "..." for the address), so a read that fell back to
    // defaults would show.
    r.HistSpeed = 9600;
    r.LanType = 1;
    std::strcpy(r.LanAddress, "192.168.0.10");
    std::strcpy(r.HostName, "projector-hall");
    r.LanPortNo = 5000;
    r.Current = current;
    r.AutoSearch = 2;
    return r;
}

class Marrowby : public ::testing::Test {
 protected:
    // Cleaning before as well as after covers leftovers of a run that was aborted. All tests share
    // one key, so two processes running them at once would disturb each other.
    void SetUp() override { DeleteStore(); }
    void TearDown() override { DeleteStore(); }
};

}  // namespace

TEST(MarrowbyExports, NamesAndOrdinals)
{
    // Ordinals need a check of their own: BIND looks functions up by name, so a changed ordinal
    // would pass unnoticed in every other test.
    std::vector<PeExport> expected = {{"PJGetDeviceCount", 1},           {"PJGetDeviceSetting", 2},
                                      {"PJGetActiveDeviceCount", 3},     {"PJGetActiveDeviceSetting", 4},
                                      {"PJSetDeviceSettingAll", 5},      {"PJSetDeviceSetting", 6},
                                      {"PJGetDeviceSettingName", 7},     {"PJSetDeviceSettingName", 8},
                                      {"PJGetKroFilerSettingNumber", 9}, {"PJSetKroFilerSettingNumber", 10}};
    ExpectExportsInBothBuilds("Marrowby.dll", expected);
}

TEST(MarrowbyExports, VersionResource)
{
    ExpectVersionResource("Marrowby.dll");
}

TEST_F(Marrowby, MissingKeyAndMissingCount)
{
    // A marker value: the failed read below must leave the caller's variable untouched.
    std::int16_t number = 42;
    PJDeviceSetting r{};
    char name[257];
    EXPECT_EQ(mb::PJGetDeviceCount(), -1);
    EXPECT_EQ(mb::PJGetActiveDeviceCount(), -1);
    EXPECT_EQ(mb::PJGetKroFilerSettingNumber(&number), -1);
    EXPECT_EQ(number, 42);
    // With no key the answer is -1 even for index 0 of an empty list; the range error -9 needs a
    // key to take the count from.
    EXPECT_EQ(mb::PJGetDeviceSetting(0, &r), -1);
    EXPECT_EQ(mb::PJGetDeviceSettingName(0, name), -1);
    EXPECT_EQ(mb::PJGetActiveDeviceSetting(1, &r), -1);

    CreateKey(kKey);  // key present, no SettingCount: an empty list
    EXPECT_EQ(mb::PJGetDeviceCount(), 0);
    EXPECT_EQ(mb::PJGetActiveDeviceCount(), 0);
    EXPECT_EQ(mb::PJGetDeviceSetting(0, &r), -9);
    // Unlike the count, this number has no default, so a missing value stays an error even when
    // the key exists.
    EXPECT_EQ(mb::PJGetKroFilerSettingNumber(&number), -1);
}

// Another writer's negative count must not read as "key missing" (-1) or let
// any index through: it is an empty list.
TEST_F(Marrowby, NegativeStoredCountIsAnEmptyList)
{
    PJDeviceSetting r = Record("x", 0, 1);
    ASSERT_EQ(mb::PJSetDeviceSetting(0, &r), 0);  // a record that an index 0 would reach
    char name[257];
    // As signed 32-bit numbers these are -1, -2147483648 and -100. Read as unsigned they would be
    // huge counts, and index 0 would reach the record written above.
    for (DWORD stored : {0xFFFFFFFFu, 0x80000000u, 0xFFFFFF9Cu}) {
        SCOPED_TRACE(stored);
        SetDword(kKey, "SettingCount", stored);
        EXPECT_EQ(mb::PJGetDeviceCount(), 0);
        EXPECT_EQ(mb::PJGetActiveDeviceCount(), 0);
        EXPECT_EQ(mb::PJGetDeviceSetting(0, &r), -9);
        // The range is checked before the pointer: a null record with a bad index gives -9, not
        // the 0 that null gets with a valid index.
        EXPECT_EQ(mb::PJGetDeviceSetting(-1, nullptr), -9);
        EXPECT_EQ(mb::PJGetDeviceSettingName(0, name), -9);
        EXPECT_EQ(mb::PJGetActiveDeviceSetting(1, &r), -9);
    }
}

TEST_F(Marrowby, RecordRoundTripAndStoredForm)
{
    // 200 does not fit a signed byte: 0xC8 reads as -56, which is the number expected in the
    // registry below, yet the reader must turn it back into 200.
    PJDeviceSetting in[3] = {Record("Hall", 200, 1), Record("Lobby", 1, 0), Record("Room 3", 2, 1)};
    in[0].HistSpeed = -5;
    ASSERT_EQ(mb::PJSetDeviceSettingAll(3, in), 0);
    EXPECT_EQ(mb::PJGetDeviceCount(), 3);

    for (int i = 0; i < 3; ++i) {
        PJDeviceSetting out;
        // Reading leaves the gaps alone, so they must start as zero here, as they do in Record,
        // for memcmp to match.
        std::memset(&out, 0, sizeof out);
        ASSERT_EQ(mb::PJGetDeviceSetting(i, &out), 0);
        EXPECT_EQ(std::memcmp(&in[i], &out, sizeof out), 0) << "record " << i;
    }
    // Bytes are stored sign-extended; texts of fixed width whole.
    EXPECT_EQ(static_cast<std::int32_t>(GetDword(Sub("Setting0"), "SelectDevice")), -56);
    EXPECT_EQ(GetRaw(Sub("Setting0"), "LanAddress").data.size(), 31u);
    EXPECT_EQ(GetRaw(Sub("Setting0"), "HostName").data.size(), 257u);
    EXPECT_EQ(GetRaw(Sub("Setting0"), "SettingName").data.size(), 5u);
    EXPECT_EQ(GetRaw(Sub("Setting0"), "Current").type, static_cast<DWORD>(REG_DWORD));
}

TEST_F(Marrowby, ReadingKeepsGapsAndBytesAfterTerminators)
{
    PJDeviceSetting in = Record("A", 0, 1);
    ASSERT_EQ(mb::PJSetDeviceSettingAll(1, &in), 0);
    PJDeviceSetting out;
    std::memset(&out, 0xCC, sizeof out);
    ASSERT_EQ(mb::PJGetDeviceSetting(0, &out), 0);
    EXPECT_STREQ(out.SettingName, "A");
    // "A" fills byte 0 and its terminator byte 1, so byte 2 is the first one the read must not
    // touch.
    EXPECT_EQ(static_cast<unsigned char>(out.SettingName[2]), 0xCC);
    for (auto b : out.reserved1) EXPECT_EQ(b, 0xCC);
    for (auto b : out.reserved2) EXPECT_EQ(b, 0xCC);
}

TEST_F(Marrowby, EmptySubkeyReadsDefaults)
{
    // The count is set by hand because creating the subkey alone would leave the list empty and
    // index 0 out of range.
    SetDword(kKey, "SettingCount", 1);
    CreateKey(Sub("Setting0"));
    PJDeviceSetting r;
    // A nonzero fill, so that the zeros expected below can come only from the defaults.
    std::memset(&r, 0x5A, sizeof r);
    ASSERT_EQ(mb::PJGetDeviceSetting(0, &r), 0);
    EXPECT_STREQ(r.SettingName, "SettingName");
    EXPECT_EQ(r.SelectDevice, 0);
    EXPECT_EQ(r.CommPort, 0);
    EXPECT_EQ(r.HistCommPort, 0);
    EXPECT_EQ(r.HistSpeed, 38400);
    EXPECT_EQ(r.LanType, 0);
    EXPECT_STREQ(r.LanAddress, "...");
    EXPECT_STREQ(r.HostName, "");
    EXPECT_EQ(r.LanPortNo, 7142);
    EXPECT_EQ(r.AutoSearch, 0);
    EXPECT_EQ(r.Current, 0);
    char name[257];
    ASSERT_EQ(mb::PJGetDeviceSettingName(0, name), 0);
    // The display name has its own default, different from the "SettingName" used for the field in
    // the record.
    EXPECT_STREQ(name, "Setting");
}

TEST_F(Marrowby, ReadsNeverRunPastAField)
{
    SetDword(kKey, "SettingCount", 1);
    std::string s0 = Sub("Setting0");
    std::vector<char> longText(257, 'A');  // fills the buffer, no terminator
    SetRaw(s0, "SettingName", REG_BINARY, longText.data(), 257);
    // Exactly as long as the field, so the last byte must give way to a terminator: 31 stored
    // bytes read as 30 characters, just as 257 read as 256 for the name.
    SetRaw(s0, "LanAddress", REG_BINARY, longText.data(), 31);
    std::vector<char> tooLong(300, 'B');  // does not fit the buffer: default
    SetRaw(s0, "HostName", REG_SZ, tooLong.data(), 300);
    // Little-endian, so 34 12 reads as 0x1234. The two missing upper bytes must become zero and
    // not keep the 0x7F fill, and the binary type does not matter.
    unsigned char shortNumber[2] = {0x34, 0x12};
    SetRaw(s0, "HistSpeed", REG_BINARY, shortNumber, 2);
    // One byte more than a 32-bit number holds: the value is dropped as a whole and the default
    // 7142 is used, not the first four bytes.
    unsigned char longNumber[5] = {1, 2, 3, 4, 5};
    SetRaw(s0, "LanPortNo", REG_BINARY, longNumber, 5);

    PJDeviceSetting r;
    std::memset(&r, 0x7F, sizeof r);
    ASSERT_EQ(mb::PJGetDeviceSetting(0, &r), 0);
    EXPECT_EQ(std::string(r.SettingName), std::string(256, 'A'));
    EXPECT_EQ(std::string(r.LanAddress), std::string(30, 'A'));
    EXPECT_STREQ(r.HostName, "");
    EXPECT_EQ(r.HistSpeed, 0x1234);
    EXPECT_EQ(r.LanPortNo, 7142);
}

TEST_F(Marrowby, SurplusSubkeysAreRemovedOnRewrite)
{
    PJDeviceSetting five[5] = {Record("a", 0, 1), Record("b", 0, 1), Record("c", 0, 1), Record("d", 0, 1),
                               Record("e", 0, 1)};
    ASSERT_EQ(mb::PJSetDeviceSettingAll(5, five), 0);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(mb::PJSetDeviceSettingName(i, ("Shown " + std::to_string(i)).c_str()), 0);
    // The digits are read as a number, so this is 7 despite the leading zero, and surplus once the
    // list has two records.
    CreateKey(Sub("Setting07"));
    CreateKey(Sub("Options"));
    CreateKey(Sub("settings9"));  // case differs: not ours
    CreateKey(Sub("SettingX"));   // no digits: number 0, kept
    SetDword(kKey, "AutoTimeOut", 1);

    PJDeviceSetting two[2] = {Record("new a", 1, 1), Record("new b", 1, 0)};
    // With n = 2, subkeys numbered 2 and up go, while 0 and 1 are overwritten in place. That is
    // why their display names, written by a separate call, survive.
    ASSERT_EQ(mb::PJSetDeviceSettingAll(2, two), 0);
    EXPECT_EQ(mb::PJGetDeviceCount(), 2);
    for (const char* gone : {"Setting2", "Setting3", "Setting4", "Setting07"})
        EXPECT_FALSE(KeyExists(Sub(gone))) << gone;
    for (const char* kept : {"Setting0", "Setting1", "Options", "settings9", "SettingX"})
        EXPECT_TRUE(KeyExists(Sub(kept))) << kept;
    EXPECT_EQ(GetDword(kKey, "AutoTimeOut"), 1u);
    char name[257];
    ASSERT_EQ(mb::PJGetDeviceSettingName(1, name), 0);
    EXPECT_STREQ(name, "Shown 1");  // display names of kept subkeys stay
    PJDeviceSetting r{};
    ASSERT_EQ(mb::PJGetDeviceSetting(0, &r), 0);
    EXPECT_STREQ(r.SettingName, "new a");

    EXPECT_EQ(mb::PJSetDeviceSettingAll(0, nullptr), 0);  // changes nothing
    EXPECT_EQ(mb::PJGetDeviceCount(), 2);
    // The pointer decides what n = 0 means: null was a no-op above, while any non-null array
    // empties the list.
    ASSERT_EQ(mb::PJSetDeviceSettingAll(0, two), 0);
    EXPECT_EQ(mb::PJGetDeviceCount(), 0);
    EXPECT_FALSE(KeyExists(Sub("Setting0")));
    EXPECT_FALSE(KeyExists(Sub("Setting1")));
    EXPECT_FALSE(KeyExists(Sub("SettingX"))) << "no digits count as 0: surplus when n = 0";
}

TEST_F(Marrowby, IndexBoundaries)
{
    PJDeviceSetting r = Record("x", 0, 1);
    struct Case {
        const char* what;
        int result;
        int expected;
    };
    ASSERT_EQ(mb::PJSetDeviceSettingAll(1, &r), 0);
    char name[257];
    // The name buffer has 257 bytes. 256 characters plus terminator just fit, 257 do not, so these
    // two strings sit on either side of the limit.
    std::vector<char> name257(257, 'N');
    name257.push_back('\0');
    std::string name256(256, 'M');
    // The calls run while the array is filled, from top to bottom, so later cases see what earlier
    // ones stored. The refused call for 101 records passes a single record, so it must fail before
    // reading the array.
    const Case cases[] = {
        {"set 99", mb::PJSetDeviceSetting(99, &r), 0},
        {"set 100", mb::PJSetDeviceSetting(100, &r), -9},
        {"set -1", mb::PJSetDeviceSetting(-1, &r), -9},
        {"set null", mb::PJSetDeviceSetting(5, nullptr), 0},
        {"get 1 of 1", mb::PJGetDeviceSetting(1, &r), -9},
        {"get -1", mb::PJGetDeviceSetting(-1, &r), -9},
        {"get null", mb::PJGetDeviceSetting(0, nullptr), 0},
        {"get null out of range", mb::PJGetDeviceSetting(3, nullptr), -9},
        {"only low 16 bits count", mb::PJGetDeviceSetting(0x10000, &r), 0},
        {"name 100", mb::PJSetDeviceSettingName(100, "n"), -9},
        {"name null", mb::PJSetDeviceSettingName(0, nullptr), -9},
        {"name too long to read back", mb::PJSetDeviceSettingName(0, name257.data()), -9},
        {"name 256", mb::PJSetDeviceSettingName(0, name256.c_str()), 0},
        {"get name 1 of 1", mb::PJGetDeviceSettingName(1, name), -9},
        {"set all 101", mb::PJSetDeviceSettingAll(101, &r), -9},
        {"set all -1", mb::PJSetDeviceSettingAll(-1, &r), -9},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    EXPECT_EQ(mb::PJGetDeviceCount(), 1) << "writing one record never changes the count";
    // The record is stored although the count is 1, so it stays out of reach for reading until the
    // count covers it.
    EXPECT_TRUE(KeyExists(Sub("Setting99")));
    ASSERT_EQ(mb::PJGetDeviceSettingName(0, name), 0);
    EXPECT_EQ(std::string(name), name256);
}

TEST_F(Marrowby, EnabledRecords)
{
    PJDeviceSetting list[4] = {Record("on1", 0, 1), Record("off", 0, 0), Record("on2", 1, 1),
                               Record("two", 0, 2)};
    ASSERT_EQ(mb::PJSetDeviceSettingAll(4, list), 0);
    EXPECT_EQ(mb::PJGetActiveDeviceCount(), 2);  // Current 2 is not enabled

    PJDeviceSetting out[3];
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(mb::PJGetActiveDeviceSetting(2, out), 0);
    EXPECT_STREQ(out[0].SettingName, "on1");
    EXPECT_STREQ(out[1].SettingName, "on2");
    // The number asked for must equal the number enabled: 3 fails with two enabled, and further
    // down 2 fails with three enabled.
    EXPECT_EQ(mb::PJGetActiveDeviceSetting(3, out), -9);  // fewer enabled than asked
    EXPECT_EQ(mb::PJGetActiveDeviceSetting(0, out), -9);
    EXPECT_EQ(mb::PJGetActiveDeviceSetting(5, out), -9);  // above the count

    list[1].Current = 1;  // three enabled now, ask for two
    ASSERT_EQ(mb::PJSetDeviceSetting(1, &list[1]), 0);
    std::memset(out, 0, sizeof out);
    // An error does not mean untouched output: the first two enabled records, in list order, are
    // already written when the third is found.
    EXPECT_EQ(mb::PJGetActiveDeviceSetting(2, out), -9);
    EXPECT_STREQ(out[0].SettingName, "on1");
    EXPECT_STREQ(out[1].SettingName, "off");
    EXPECT_STREQ(out[2].SettingName, "") << "never more than n records stored";

    // The count is still 4, so the scan runs into the missing subkey. That yields -1 even for a
    // request that would otherwise end in -9.
    RegDeleteTreeA(HKEY_CURRENT_USER, Sub("Setting3").c_str());  // an unreadable record
    EXPECT_EQ(mb::PJGetActiveDeviceCount(), -1);
    EXPECT_EQ(mb::PJGetActiveDeviceSetting(2, out), -1);
}

TEST_F(Marrowby, FilerSettingNumber)
{
    std::int16_t n = 0;
    EXPECT_EQ(mb::PJSetKroFilerSettingNumber(100), -9);
    EXPECT_EQ(mb::PJSetKroFilerSettingNumber(-2), -9);
    ASSERT_EQ(mb::PJSetKroFilerSettingNumber(-1), 0);
    // -1 is the one negative number accepted, and it is stored sign-extended to 32 bits.
    EXPECT_EQ(GetDword(kKey, "FilerSettingNo"), 0xFFFFFFFFu);
    ASSERT_EQ(mb::PJGetKroFilerSettingNumber(&n), 0);
    EXPECT_EQ(n, -1);
    ASSERT_EQ(mb::PJSetKroFilerSettingNumber(99), 0);
    ASSERT_EQ(mb::PJGetKroFilerSettingNumber(&n), 0);
    EXPECT_EQ(n, 99);
    SetDword(kKey, "FilerSettingNo", 0x00012345);  // any stored number: low 16 bits
    ASSERT_EQ(mb::PJGetKroFilerSettingNumber(&n), 0);
    // 0x2345 is 9029, far above 99: the range is enforced when setting, not when reading.
    EXPECT_EQ(n, 0x2345);
    EXPECT_EQ(mb::PJGetKroFilerSettingNumber(nullptr), 0);
}

// A surplus subkey that cannot be deleted is passed over: the rewrite still
// ends and the other surplus subkeys go.
TEST_F(Marrowby, UndeletableSurplusSubkeyIsPassedOver)
{
    PJDeviceSetting three[3] = {Record("a", 0, 1), Record("b", 0, 1), Record("c", 0, 1)};
    ASSERT_EQ(mb::PJSetDeviceSettingAll(3, three), 0);
    // A child key makes the removal of Setting1 depend on removing the child first, which the
    // access list below denies.
    CreateKey(Sub("Setting1\\Locked"));
    PSECURITY_DESCRIPTOR sd = nullptr;
    // The first entry denies the delete right to everyone, the second grants all other key access.
    // The deny comes first because entries are evaluated in order.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(D;;SD;;;WD)(A;;KA;;;WD)",
                                                                     SDDL_REVISION_1, &sd, nullptr));
    HKEY k;
    // WRITE_DAC is the right needed to replace the access list.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, Sub("Setting1\\Locked").c_str(), 0, WRITE_DAC, &k),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeySecurity(k, DACL_SECURITY_INFORMATION, sd), ERROR_SUCCESS);
    RegCloseKey(k);
    LocalFree(sd);
    // Tries the very deletion the test relies on failing. If it succeeds, the key is gone and
    // there is nothing left to observe.
    if (RegDeleteKeyA(HKEY_CURRENT_USER, Sub("Setting1\\Locked").c_str()) == ERROR_SUCCESS)
        GTEST_SKIP() << "this registry does not enforce key security";

    PJDeviceSetting one = Record("only", 0, 1);
    EXPECT_EQ(mb::PJSetDeviceSettingAll(1, &one), 0);
    // Setting1 stays but does not count as a record, since the length of the list comes from the
    // stored count and not from the subkeys present.
    EXPECT_TRUE(KeyExists(Sub("Setting1")));
    EXPECT_FALSE(KeyExists(Sub("Setting2")));
    EXPECT_EQ(mb::PJGetDeviceCount(), 1);
}
