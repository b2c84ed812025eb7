// The in-memory profile file against the system's private-profile functions,
// which are the reference: the same files, the same questions, the same answers.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "settings/ProfileFile.h"

namespace {

// One input file for the comparison: what labels it in failure messages and text holds its exact
// bytes, line ends included. The flag defaults to true, so a row names it only to keep the fixture
// out of the write test.
struct Fixture {
    const char* what;
    std::string text;
    bool rewritable = true;  // the system's own rewrite drops "[]" headers: compare reads only
};

// The table is built on the first call and then shared by reference, so the read and write tests
// walk the same rows. A new row is probed only through the names in kSections and kKeys; a section
// or key with a new name has to be added there too, or its values are never asked for.
const std::vector<Fixture>& Fixtures()
{
    static const std::vector<Fixture> f = {
        {"plain", "[Sec]\r\nKey=Value\r\nOther=2\r\n"},
        {"case", "[Header Info]\r\nmagiccode=417-3052-893-2-6C\r\nRevCode=Rev.1.0\r\n"},
        {"quotes",
         "[Q]\r\nA=\"quoted\"\r\nB='single'\r\nC=\"mismatch'\r\nD=\"\r\nE=\"\"\r\nF= \" padded \" "
         "\r\nG=\"a\"b\"\r\n"},
        {"blanks", "  [S]  \r\n  key  =  value with spaces  \r\n\tTab\t=\tx\t\r\n\r\n\r\nafter=blank\r\n"},
        {"no equals", "[S]\r\nlonely\r\nk=v\r\n"},
        {"duplicate sections", "[S]\r\na=1\r\n[s]\r\na=2\r\nb=3\r\n"},
        {"duplicate keys", "[S]\r\na=1\r\nA=2\r\n"},
        {"lf only, no final newline", "[S]\nk=v\n[T]\nx=y"},
        // Cut between the CR and the LF of its last line: what is added after
        // that line must start a line of its own.
        {"lone cr at the end", "[S]\r\nk=v\r\n[T]\r\nx=y\r"},
        {"lone cr after a header", "[S]\r\nk=v\r\n[T]\r"},
        {"comments", "[S]\r\n;c=1\r\nk=v\r\n; note\r\n"},
        {"odd headers", "[S]junk\r\nk=1\r\n[T\r\nm=2\r\n[U]]\r\nn=3\r\n"},
        {"empty header", "top=1\r\n[]\r\no=4\r\n[S]\r\nk=2\r\n", false},
        {"spaced header", "[ Spaced ]\r\nk=1\r\n"},
        {"lead-in", "top=1\r\n[S]\r\nk=2\r\n"},
        {"equals in value", "[S]\r\nk=a=b\r\n=novalue\r\n"},
        {"numbers",
         "[N]\r\ndec=7142\r\nsp= "
         "42\r\nneg=-5\r\nhex=0x1F\r\nword=abc\r\nmixed=12abc\r\nempty=\r\nbig=99999999999\r\n"
         "plus=+7\r\nquoted=\"65536\"\r\nbin=0b101\r\nupperhex=0X1F\r\n"},
        {"long value", "[L]\r\nk=" + std::string(300, 'x') + "\r\n"},
        {"empty file", ""},
    };
    return f;
}

// Spellings differ from the fixtures on purpose: "HEADER INFO" asks for [Header Info], "s" for
// [S], and "U]" for what [U]] might be called. "Missing" and the empty name cover sections that a
// lookup may not find.
const char* kSections[] = {"Sec",    "HEADER INFO", "Q", "s", "T",       "U]",
                           "Spaced", " Spaced ",    "N", "L", "Missing", ""};
// These are crossed with kSections, so each fixture gets 12 x 37 = 444 pairs. Most pairs do not
// exist in a given file, which tests the default path as much as the found one.
const char* kKeys[] = {"Key",  "key",    "Other", "magiccode", "MagicCode", "A",     "B",     "C",
                       "D",    "E",      "F",     "G",         "k",         "Tab",   "after", "lonely",
                       "a",    "b",      "x",     ";c",        "m",         "n",     "o",     "top",
                       "dec",  "sp",     "neg",   "hex",       "word",      "mixed", "empty", "big",
                       "plus", "quoted", "bin",   "upperhex",  "nothing"};

// Binary mode keeps the bytes as given; text mode on Windows would turn the LF of each CR LF into
// another CR LF. The temporary stream closes at the end of its statement, so the file is complete
// before the path is returned.
std::string WriteFile(const std::string& dir, const std::string& name, const std::string& text)
{
    std::string path = dir + "\\" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Reads in binary mode, so that line ends can be compared byte for byte. A file that cannot be
// opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Asks the system with exactly the given size, because the cut depends on it; the buffer itself is
// one byte larger. The result is built from the returned count, which leaves out the terminating
// zero.
std::string RealString(const std::string& path, const char* section, const char* key, const char* def,
                       DWORD size)
{
    std::vector<char> buf(size + 1, '\0');
    DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, path.c_str());
    return std::string(buf.data(), n);
}

// Takes apart a list of zero-terminated names that ends with an empty one. For "ab", zero, "c",
// zero and n = 5, it takes "ab" at 0 and "c" at 3, then stops at 5. The callers zero-fill the
// buffer, so the last name is terminated too.
std::vector<std::string> SplitNul(const std::vector<char>& buf, DWORD n)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < n && buf[i]) {
        std::string s(&buf[i]);
        out.push_back(s);
        i += s.size() + 1;
    }
    return out;
}

std::vector<std::string> RealSectionNames(const std::string& path)
{
    std::vector<char> buf(32767, '\0');
    DWORD n = GetPrivateProfileSectionNamesA(buf.data(), 32767, path.c_str());
    return SplitNul(buf, n);
}

std::vector<std::string> RealKeyNames(const std::string& path, const char* section)
{
    std::vector<char> buf(32767, '\0');
    // A null key asks for the names of the section's keys instead of a value.
    DWORD n = GetPrivateProfileStringA(section, nullptr, "", buf.data(), 32767, path.c_str());
    return SplitNul(buf, n);
}

// Every question of the tables to the real functions and to the model.
void ExpectSameAnswers(const std::string& what, const std::string& path, const ProfileFile& model)
{
    // The empty section name is asked for strings and numbers but not for its key list.
    for (const char* s : kSections) {
        for (const char* k : kKeys) {
            // The default "dflt" tells a missing key from one with an empty value. Size 256 also
            // cuts the 300-character fixture value on both sides.
            EXPECT_EQ(model.GetString(s, k, "dflt", 256), RealString(path, s, k, "dflt", 256))
                << what << ": [" << s << "] " << k;
            // The system function returns an unsigned number; the cast brings a value such as -5
            // back to its signed form before comparing.
            EXPECT_EQ(model.GetInt(s, k, 7142),
                      static_cast<int>(GetPrivateProfileIntA(s, k, 7142, path.c_str())))
                << what << ": int [" << s << "] " << k;
        }
        if (*s) {
            EXPECT_EQ(model.KeyNames(s), RealKeyNames(path, s)) << what << ": keys of [" << s << "]";
        }
    }
    // Vector equality checks the order and the number of the names as well as their spelling.
    EXPECT_EQ(model.SectionNames(), RealSectionNames(path)) << what << ": section names";
}

// Each test gets its own SetUp and TearDown, so file names need to be unique only within one test.
// TearDown also runs after a failed ASSERT in the test body.
class ProfileFileTest : public ::testing::Test {
 protected:
    void SetUp() override { m_dir = MakeScratchDir("profile"); }
    void TearDown() override { RemoveTree(m_dir); }
    std::string m_dir;
};

}  // namespace

TEST_F(ProfileFileTest, ReadsLikeTheSystemFunctions)
{
    int n = 0;
    for (const auto& f : Fixtures()) {
        // The counter gives each fixture its own path, so the system functions never meet one path
        // with changed contents.
        std::string path = WriteFile(m_dir, "read" + std::to_string(n++) + ".lst", f.text);
        ProfileFile model;
        ASSERT_TRUE(model.Load(path));
        ExpectSameAnswers(f.what, path, model);
        EXPECT_EQ(model.Text(), f.text) << f.what << ": unchanged model writes the same bytes";
    }
}

// Sends the same edits through the system and through the model, each into its own copy, then
// compares answers rather than bytes: the two files may differ in layout as long as they read the
// same.
TEST_F(ProfileFileTest, WritesLikeTheSystemFunctions)
{
    struct Op {
        const char* section;
        const char* key;  // null: delete the section
        const char* value;
    };
    // The order matters: S is deleted early and gets a key again later, which tests a write into a
    // section just removed. "sec" and "NEWKEY" test case and a new key; in many fixtures the named
    // section is absent, so the write has to create it.
    const std::vector<Op> ops = {
        {"Sec", "Key", "changed"},
        {"sec", "NEWKEY", "new"},
        {"Brand New", "k", "v"},
        {"S", nullptr, nullptr},
        {"Q", "A", "\"requoted\""},
        {"Q", "B", "  spaced  "},
        {"Header Info", "MagicCode", "x"},
        {"T", "x", "second"},
        {"N", "dec", "65536"},
        {"S", "a", "after delete"},
        {"L", "k", ""},
    };
    int n = 0;
    for (const auto& f : Fixtures()) {
        if (!f.rewritable) continue;
        std::string base = "write" + std::to_string(n++);
        std::string realPath = WriteFile(m_dir, base + "-real.lst", f.text);
        std::string modelPath = WriteFile(m_dir, base + "-model.lst", f.text);
        ProfileFile model;
        ASSERT_TRUE(model.Load(modelPath));
        for (const auto& op : ops) {
            if (op.key) {
                WritePrivateProfileStringA(op.section, op.key, op.value, realPath.c_str());
                model.SetString(op.section, op.key, op.value);
            } else {
                // With a null key the system removes the whole section, which is the counterpart
                // of DeleteSection.
                WritePrivateProfileStringA(op.section, nullptr, nullptr, realPath.c_str());
                model.DeleteSection(op.section);
            }
        }
        ASSERT_TRUE(model.Save(modelPath));
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, realPath.c_str());  // flush the system's cache
        // The model's answers match the real functions reading the real file,
        // and the real functions read the model's file the same way.
        ExpectSameAnswers(std::string(f.what) + " (after writes, real file)", realPath, model);
        ProfileFile reread;
        // This pass crosses the pair: the model parses the file the system wrote, while the system
        // reads the file the model wrote.
        ASSERT_TRUE(reread.Load(realPath));
        ExpectSameAnswers(std::string(f.what) + " (after writes, model file)", modelPath, reread);
        // And the model reads its own file as the system reads the system's.
        ProfileFile own;
        ASSERT_TRUE(own.Load(modelPath));
        ExpectSameAnswers(std::string(f.what) + " (after writes, model file read back)", realPath, own);
    }
}

TEST_F(ProfileFileTest, UntouchedSectionsKeepTheirBytes)
{
    // Mixes LF and CR LF line ends, indented and padded text, a comment and a last line without a
    // line end, so that any tidying of untouched lines shows up in the byte comparison.
    std::string text =
        "[Header Info]\nMagicCode=417-3052-893-2-6C\n\n[Setting 001]\r\n  SettingName = Hall \r\n"
        "; kept comment\r\n[Setting 002]\r\nSettingName=Lobby\r\n\r\n[Other]\r\nx=1";
    std::string path = WriteFile(m_dir, "keep.lst", text);
    ProfileFile model;
    ASSERT_TRUE(model.Load(path));
    model.SetString("Setting 002", "SettingName", "Lobby");  // same value: no change at all
    ASSERT_TRUE(model.Save(path));
    EXPECT_EQ(ReadFile(path), text);

    model.SetString("Setting 002", "Enabled", "True");
    model.DeleteSection("Setting 001");
    ASSERT_TRUE(model.Save(path));
    // The deleted section takes its comment line along. The new key goes after the last key of its
    // section and before the blank line, and the first section keeps its bare LF ends.
    EXPECT_EQ(ReadFile(path),
              "[Header Info]\nMagicCode=417-3052-893-2-6C\n\n[Setting 002]\r\nSettingName=Lobby\r\n"
              "Enabled=True\r\n\r\n[Other]\r\nx=1");
}

TEST_F(ProfileFileTest, LineBreaksInValuesNeverMakeLinesOfTheirOwn)
{
    std::string path = m_dir + "\\breaks.lst";
    ProfileFile model;
    // Written raw, this value would add a [Header Info] section with a MagicCode key. The checks
    // below want one section and one key, and the system must not find that MagicCode either.
    model.SetString("Setting 001", "LastPjName", "evil\r\n[Header Info]\r\nMagicCode=bad\nx");
    ASSERT_TRUE(model.Save(path));
    ProfileFile reread;
    ASSERT_TRUE(reread.Load(path));
    EXPECT_EQ(reread.SectionNames(), std::vector<std::string>{"Setting 001"});
    EXPECT_EQ(reread.KeyNames("Setting 001"), std::vector<std::string>{"LastPjName"});
    EXPECT_EQ(RealString(path, "Header Info", "MagicCode", "none", 256), "none");
}

TEST_F(ProfileFileTest, SaveFailureLeavesTheOldFile)
{
    std::string path = WriteFile(m_dir, "ro.lst", "[S]\r\nk=old\r\n");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    ProfileFile model;
    ASSERT_TRUE(model.Load(path));
    model.SetString("S", "k", "new");
    unsigned long error = 0;
    EXPECT_FALSE(model.Save(path, &error));
    EXPECT_NE(error, 0u);
    // The attribute is cleared before TearDown, since Windows does not delete a read-only file.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFile(path), "[S]\r\nk=old\r\n");
    EXPECT_EQ(GetFileAttributesA((path + ".new").c_str()), INVALID_FILE_ATTRIBUTES)
        << "no temporary file left";

    // The variable still holds the code of the first failure, so the check below wants the exact
    // new code, not just a nonzero one.
    EXPECT_FALSE(model.Save(m_dir + "\\no such folder\\user.lst", &error));
    EXPECT_EQ(error, static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
}

TEST_F(ProfileFileTest, ValuesAreCutToTheBuffer)
{
    std::string path =
        WriteFile(m_dir, "cut.lst", "[L]\r\nk=" + std::string(300, 'x') + "\r\nq=\"abcdef\"\r\n");
    ProfileFile model;
    ASSERT_TRUE(model.Load(path));
    // The sizes lie on both sides of the 300-character value: 325 holds it whole, 5 leaves room
    // for four characters and 1 only for the terminating zero. The quoted value shows how removing
    // quotes and cutting combine.
    for (DWORD size : {256u, 325u, 5u, 2u, 1u}) {
        EXPECT_EQ(model.GetString("L", "k", "", size), RealString(path, "L", "k", "", size)) << size;
        EXPECT_EQ(model.GetString("L", "q", "", size), RealString(path, "L", "q", "", size)) << size;
    }
    // Pins the limit itself: 256 bytes are 255 characters and the terminating zero.
    EXPECT_EQ(model.GetString("L", "k", "", 256).size(), 255u);
}

// A zero byte ends a value, as the system's functions hand it over: a value
// that starts with one reads as empty (a number as its default).
TEST_F(ProfileFileTest, ValuesEndAtTheirFirstZeroByte)
{
    struct Row {
        const char* what;
        std::string value;
        std::string read;
        int number;
    };
    // Lengths are given because a plain literal would end at its first zero byte. The number row
    // splits its literal because "\034" would be read as one octal character. Where the value
    // reads as empty, the string is "" and not the default, since the key exists, while the number
    // is the default 7142.
    const std::vector<Row> rows = {
        {"at the start", std::string("\0x", 2), "", 7142},
        {"after a blank", std::string(" \0x", 3), "", 7142},
        {"in the middle", std::string("ab\0cd", 5), "ab", 0},
        {"in a number",
         std::string("12\0"
                     "34",
                     5),
         "12", 12},
        {"inside quotes", std::string("\"q\0\"", 4), "\"q", 0},
        {"none", "abcd", "abcd", 0},
    };
    std::string text = "[Z]\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += "k" + std::to_string(i) + "=" + rows[i].value + "\r\n";
    const std::string path = WriteFile(m_dir, "zero.lst", text);
    ProfileFile model;
    ASSERT_TRUE(model.Load(path));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string key = "k" + std::to_string(i);
        // The fixed expectation and the system's answer are both checked, so a row fails if either
        // of them differs from the model.
        EXPECT_EQ(model.GetString("Z", key, "dflt", 256), rows[i].read) << rows[i].what;
        EXPECT_EQ(model.GetString("Z", key, "dflt", 256), RealString(path, "Z", key.c_str(), "dflt", 256))
            << rows[i].what;
        EXPECT_EQ(model.GetInt("Z", key, 7142), rows[i].number) << rows[i].what;
        EXPECT_EQ(model.GetInt("Z", key, 7142),
                  static_cast<int>(GetPrivateProfileIntA("Z", key.c_str(), 7142, path.c_str())))
            << rows[i].what;
    }
    EXPECT_EQ(model.Text(), text) << "read only: the bytes stay";
}

TEST_F(ProfileFileTest, SectionNameListOverflowIsReportedLikeTheSystem)
{
    std::string text;
    // Counting from 1001 to 4000 keeps each name at 12 characters, 13 with its zero, so the list
    // needs 3000 x 13 = 39000 bytes and does not fit into 32767.
    for (int i = 1; i <= 3000; ++i) text += "[Setting " + std::to_string(1000 + i) + "]\r\nk=1\r\n";
    std::string path = WriteFile(m_dir, "many.lst", text);
    ProfileFile model;
    ASSERT_TRUE(model.Load(path));
    std::vector<char> buf(32767);
    DWORD real = GetPrivateProfileSectionNamesA(buf.data(), 32767, path.c_str());
    EXPECT_EQ(model.SectionNamesLength(32767), real);
    // On overflow the system reports the size less two, here 32765; with 1 << 20 bytes the list
    // fits and the true length of 39000 comes back.
    EXPECT_EQ(model.SectionNamesLength(32767), 32765u);
    EXPECT_EQ(model.SectionNamesLength(1 << 20), 3000u * 13u);
}
