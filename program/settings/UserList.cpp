#include "settings/UserList.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "command/PjInfoTblLink.h"
#include "core/ByteText.h"
#include "core/MsgBox.h"
#include "core/Paths.h"
#include "core/ResString.h"
#include "settings/DevSetting.h"
#include "settings/Groups.h"
#include "settings/ProfileFile.h"
#include "settings/UserListChecks.h"
#include "settings/UserListKeys.h"

using settings::FoundAsNormalFile;
using settings::MagicOf;
using settings::ShowFileMessage;
using settings::SystemErrorText;

namespace {

constexpr const char* kHeader = "Header Info";
constexpr const char* kPrefix = "Setting ";
constexpr std::size_t kGroupBuffer = 325;
constexpr int kMaxSection = 2256;

void NoProgress(int16_t) {}

void Step(int16_t step)
{
    settings::ProgressHook()(step);
}

std::unordered_set<std::string>& KnownSections()
{
    static std::unordered_set<std::string> known;
    return known;
}

// The settings write to this path stopped early: its group write is skipped.
std::string& StoppedPath()
{
    static std::string path;
    return path;
}

void Know(const std::string& section)
{
    KnownSections().insert(FoldProfileName(section));
}

int SectionNumber(const std::string& section)
{
    if (section.size() <= 8 || section.compare(0, 8, kPrefix) != 0) return -1;
    const std::string rest = section.substr(8);
    if (rest.size() > 5 ||
        !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::atoi(rest.c_str());
}

// Group flags the writer cleared in a model that is not on disk yet: a failed
// or skipped save sets them again, so the next save still writes those entries.
struct ClearedGroupFlags {
    std::vector<std::pair<int, int32_t>> slots, rows;

    void Restore()
    {
        for (const auto& [slot, flag] : slots) {
            auto& f = GroupTbl.EditFlag[static_cast<std::size_t>(slot)];
            if (f == 0) f = flag;
        }
        for (const auto& [row, flag] : rows) {
            auto& f = SettingGroupTbl[static_cast<std::size_t>(row)].ListFlag;
            if (f == 0) f = flag;
        }
        Forget();
    }
    void Forget()
    {
        slots.clear();
        rows.clear();
    }
};

}  // namespace

struct settings::UserListSession::State {
    std::string path;
    ProfileFile file;
    bool loaded = false;      // the file was there and could be read
    bool createdNew = false;  // the settings writer made the file in this model
    bool dirty = false;
    // The model no longer holds the sections of SectionDeleteList: the list is
    // emptied, and those sections forgotten, once the model is on disk.
    bool deleteListApplied = false;
    std::vector<std::string> deletedSections;  // folded names
    bool settingsStopped = false;
    ClearedGroupFlags clearedFlags;
    State* previous = nullptr;
};

namespace {

settings::UserListSession::State*& Current()
{
    static settings::UserListSession::State* current = nullptr;
    return current;
}

// A file another program holds open cannot be replaced: the user may close
// that program and retry, as often as needed, or give up.
bool SaveReported(const ProfileFile& file, const std::string& path)
{
    for (;;) {
        unsigned long error = 0;
        if (file.Save(path, &error)) return true;
        if (!settings::HeldElsewhere(error)) {
            ShowFileMessage(112, SystemErrorText(error));
            return false;
        }
        if (!settings::AskRetryWrite(path)) return false;
    }
}

using State = settings::UserListSession::State;

// The group flags cleared into the model are forgotten once it is on disk,
// and set again when the save failed. The sections to delete stay listed
// until a save has removed them from the file.
bool SaveState(State& state)
{
    const bool saved = SaveReported(state.file, state.path);
    if (saved) {
        state.clearedFlags.Forget();
        if (state.deleteListApplied && SectionDeleteList.size() > 1)
            SectionDeleteList.assign(1, std::string());
        for (const std::string& folded : state.deletedSections) KnownSections().erase(folded);
    } else {
        state.clearedFlags.Restore();
    }
    state.deleteListApplied = false;
    state.deletedSections.clear();
    return saved;
}

// The shared model of a session on that path, or a model of its own that the
// caller saves.
class Doc {
 public:
    explicit Doc(const std::string& path)
    {
        State* s = Current();
        if (s && lstrcmpiA(s->path.c_str(), path.c_str()) == 0) {
            m_state = s;
        } else {
            m_local.path = path;
            m_local.loaded = m_local.file.Load(path);
            m_state = &m_local;
        }
    }
    ~Doc() { m_local.clearedFlags.Restore(); }
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;
    ProfileFile& File() { return m_state->file; }
    State& Shared() { return *m_state; }
    // Writes now, or marks the session's model for its commit.
    bool Finish()
    {
        if (m_state != &m_local) {
            m_state->dirty = true;
            return true;
        }
        return SaveState(m_local);
    }

 private:
    State m_local;
    State* m_state = nullptr;
};

}  // namespace

settings::ProgressFn& settings::ProgressHook()
{
    static ProgressFn hook = NoProgress;
    return hook;
}

settings::UserListSession::UserListSession(const std::string& path) : m_state(std::make_unique<State>())
{
    m_state->path = path;
    m_state->loaded = m_state->file.Load(path);
    m_state->previous = Current();
    Current() = m_state.get();
}

settings::UserListSession::~UserListSession()
{
    // Never committed: what the group writer cleared did not reach the file.
    m_state->clearedFlags.Restore();
    Current() = m_state->previous;
}

bool settings::UserListSession::Commit()
{
    if (!m_state->dirty) return true;
    m_state->dirty = false;
    return SaveState(*m_state);
}

void settings::ForgetKnownSections()
{
    KnownSections().clear();
}

std::string SettingSectionName(int number)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%03d", kPrefix, number);
    return buf;
}

std::string UserListPath()
{
    return GetAppDataPath("Halvane\\Communication Settings\\user.lst");
}

void SaveUserListFile()
{
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    WriteSettingList(UserListPath());
    SetCursor(old);
}

void LoadUserListFile()
{
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ReadSettingList(UserListPath());
    SetCursor(old);
}

namespace {

// A number is used when the file has a section that the reader would take for
// it: names are compared as the profile functions compare them (letter case
// and surrounding blanks aside), or a new setting would take over that section.
int16_t UsedSections(const ProfileFile& file, const std::string& prefix, std::vector<int16_t>& flags,
                     int16_t max)
{
    if (file.SectionNamesLength(32767) == 32765) return -1;
    flags.assign(static_cast<std::size_t>(std::max<int16_t>(max, 0)) + 1, 0);
    char number[16];
    for (int m = 1; m <= max; ++m) {
        std::snprintf(number, sizeof number, "%03d", m);
        if (file.HasSection(prefix + number)) flags[static_cast<std::size_t>(m)] = -1;
    }
    return 0;
}

// Moves the group rows of renumbered settings after every new number is
// known, reading from a snapshot so that one move cannot feed another.
void MoveGroupRows(const std::vector<std::pair<int, int>>& moves)
{
    if (moves.empty()) return;
    const std::vector<SettingGroup> before = SettingGroupTbl;
    std::unordered_set<int> sources, targets;
    for (const auto& [from, to] : moves) sources.insert(from);
    for (const auto& [from, to] : moves) {
        // The new number was free in the file, so marks left on its row (by a
        // setting that is gone) describe no setting there: the renumbered
        // setting's memberships take the row, or they would be lost.
        SettingGroupTbl[static_cast<std::size_t>(to)] = before[static_cast<std::size_t>(from)];
        targets.insert(to);
    }
    for (int from : sources)
        if (!targets.count(from)) SettingGroupTbl[static_cast<std::size_t>(from)].ListFlag = 0;
}

void DeleteListedSections(State& state)
{
    for (std::size_t i = 1; i < SectionDeleteList.size(); ++i) {
        const std::string& s = SectionDeleteList[i];
        // A section this run never read or wrote is not the program's to remove.
        if (!s.empty() && KnownSections().count(FoldProfileName(s))) {
            state.file.DeleteSection(s);
            state.deletedSections.push_back(FoldProfileName(s));
        }
    }
    state.deleteListApplied = true;
}

// Section numbers for provisional settings: the smallest one the file does not
// use, the used ones collected at the first request.
class FreeSectionNumbers {
 public:
    explicit FreeSectionNumbers(const ProfileFile& f) : m_file(f) {}
    // 0 after message 112.
    int Take()
    {
        if (m_flags.empty()) {
            if (UsedSections(m_file, kPrefix, m_flags, kMaxSection) == -1) {
                m_flags.clear();
                ShowFileMessage(112);
                return 0;
            }
            m_flags[0] = 1;
        }
        // Numbers are only ever taken, so the search goes on from the last one.
        while (m_next <= kMaxSection && m_flags[static_cast<std::size_t>(m_next)] != 0) ++m_next;
        if (m_next > kMaxSection) {
            ShowFileMessage(112);
            return 0;
        }
        m_flags[static_cast<std::size_t>(m_next)] = -1;
        return m_next;
    }

 private:
    const ProfileFile& m_file;
    std::vector<int16_t> m_flags;
    int m_next = 1;
};

// The section of a STORE record; a provisional one gets a free number now and
// its group row is noted for the move. False after message 112.
bool SectionOf(DevSettingRec& r, FreeSectionNumbers& numbers, std::vector<std::pair<int, int>>& moves,
               std::string& section)
{
    if (r.bytSectionNameType != 1) {
        section = ByteArrayToStr(r.SectoinName, 16);
        return true;
    }
    const int n = numbers.Take();
    if (n == 0) return false;
    section = SettingSectionName(n);
    const int old = SectionNumber(ByteArrayToStr(r.SectoinName, 16));
    if (old >= 1 && old <= kMaxSection && old != n) moves.emplace_back(old - 1, n - 1);
    SetRecText(r.SectoinName, section);
    r.bytSectionNameType = 0;
    return true;
}

// Every STORE setting but the USB ones; false when message 112 stopped it.
bool WriteStoreSettings(ProfileFile& f)
{
    const int32_t count = DevSetStoreCount;
    const int32_t k = static_cast<int32_t>(core::RoundHalfEven(count * 25.0 / kMaxSection));
    int32_t counter = 0;
    FreeSectionNumbers numbers(f);
    std::vector<std::pair<int, int>> moves;
    bool complete = true;
    std::string section;
    for (int32_t i = 0; i < count; ++i) {
        if (++counter >= k) {
            Step(225);
            counter = 0;
        }
        DevSettingRec& r = DevSetStoreRecs[static_cast<std::size_t>(i)];
        if (r.DeviceSel == kDeviceUsb) continue;
        if (!SectionOf(r, numbers, moves, section)) {
            complete = false;
            break;
        }
        settings::WriteSettingKeys(f, section, DevSetStoreNames[static_cast<std::size_t>(i)], r);
        Know(section);
        SetRecText(r.SectoinName, section);
    }
    MoveGroupRows(moves);
    return complete;
}

// `stopped`: the write ended before the last setting (a message was shown),
// so the group data must stay out of that file too; a group list written
// while its settings were not would describe settings the file lacks.
bool WriteSettings(Doc& doc, const std::string& path, bool& touched, bool& stopped)
{
    ProfileFile& f = doc.File();
    stopped = true;
    // The file is there but could not be read (another program holds it):
    // nothing is written until it can be, and its contents merged, or the user
    // gives up. The model holds nothing of the run yet.
    State& state = doc.Shared();
    while (!state.loaded && FoundAsNormalFile(path)) {
        if (!settings::AskRetryWrite(path)) return false;
        state.loaded = f.Load(path);
    }
    if (!settings::ReadyForWrite(path, f, touched)) return false;
    // Not on disk until the save: the group write goes into this model too.
    doc.Shared().createdNew = touched;
    stopped = false;
    touched = true;
    f.SetString(kHeader, "RevCode", f.GetString(kHeader, "RevCode", "Rev.1.0", settings::kValueBuffer));
    DeleteListedSections(doc.Shared());
    stopped = !WriteStoreSettings(f);
    // The end counts as reached also after 112 (the settings before it are written).
    return true;
}

}  // namespace

bool WriteSettingList(const std::string& path)
{
    Doc doc(path);
    bool complete = false;
    bool touched = false;
    bool stopped = true;
    try {
        complete = WriteSettings(doc, path, touched, stopped);
    } catch (const std::exception&) {
        complete = false;
        stopped = true;
    }
    // Whatever got into the model before a stop is written, as the profile
    // functions would have written it key by key.
    const bool saved = !touched || doc.Finish();
    const bool keepGroupsOut = stopped || !saved;
    doc.Shared().settingsStopped = keepGroupsOut;
    StoppedPath() = keepGroupsOut ? path : std::string();
    return complete && saved;
}

int16_t GetUsedSettingSections(const std::string& prefix, const std::string& path,
                               std::vector<int16_t>& flags, int16_t max)
{
    try {
        Doc doc(path);
        return UsedSections(doc.File(), prefix, flags, max);
    } catch (const std::exception&) {
        return -1;
    }
}

static settings::ListRead& LastRead()
{
    static settings::ListRead read = settings::ListRead::None;
    return read;
}

settings::ListRead settings::LastListRead()
{
    return LastRead();
}

bool settings::UserListMayBeSaved()
{
    // A file that could not be read (or a run that never read it) is never
    // written over. One that was read and refused is refused again by the
    // writer, with its message.
    const settings::ListRead r = LastRead();
    return r == settings::ListRead::Read || r == settings::ListRead::NoFile ||
           r == settings::ListRead::NotNormal || r == settings::ListRead::Foreign;
}

bool ReadSettingList(const std::string& path)
{
    LastRead() = settings::ListRead::Refused;
    if (!FoundAsNormalFile(path)) {
        LastRead() = GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES
                         ? settings::ListRead::NoFile
                         : settings::ListRead::NotNormal;
        PjInfoTblLinks().clear();
        return false;
    }
    try {
        Doc doc(path);
        const ProfileFile& f = doc.File();
        if (!doc.Shared().loaded) {
            // Not corrupted: closed to us, mostly by another program holding it.
            settings::ShowCannotRead(path);
            return false;
        }
        if (MagicOf(f) != kMagicCode) {
            LastRead() = settings::ListRead::Foreign;
            ShowFileMessage(1747);
            return false;
        }
        int32_t count = 0;
        DevSettingRec r{};
        std::string name;
        for (int n = 1; n <= kMaxSection; ++n) {
            if (n % 25 == 0) Step(25);
            const std::string section = SettingSectionName(n);
            if (!f.HasKeys(section)) continue;
            if (!settings::ReadSettingKeys(f, section, r, name)) continue;
            if (++count > kMaxSettings) {
                LastRead() = settings::ListRead::Read;
                return true;
            }
            DevSetStoreRecs.resize(static_cast<std::size_t>(count));
            DevSetStoreNames.resize(static_cast<std::size_t>(count));
            DevSetStoreRecs[static_cast<std::size_t>(count - 1)] = r;
            DevSetStoreNames[static_cast<std::size_t>(count - 1)] = name;
            DevSetStoreCount = count;
            Know(section);
        }
        LastRead() = settings::ListRead::Read;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void GroupListDataLoadFile(const std::string& path)
{
    Doc doc(path);
    const ProfileFile& f = doc.File();
    GroupDataReset();
    int counter = 0;
    char key[8];
    for (int slot = 0; slot < kGroupSlots; ++slot) {
        if (++counter % 25 == 0) Step(25);
        std::snprintf(key, sizeof key, "%03d", slot + 1);
        std::string v = f.GetString(kGroupRoot, key, "", kGroupBuffer);
        if (core::EndsWithAnsiChar(v, '\\')) v.pop_back();
        GroupTbl.GroupPath[static_cast<std::size_t>(slot)] = v;
    }
    for (int row = 0; row < kSettingRows; ++row) {
        if (++counter % 25 == 0) Step(25);
        SettingGroupTbl[static_cast<std::size_t>(row)].KeyCount = 0;
        GroupListDataSet(f.GetString(SettingSectionName(row + 1), "GroupList", "", kGroupBuffer),
                         static_cast<int16_t>(row));
    }
}

void GroupListDataSaveFile(const std::string& path)
{
    Doc doc(path);
    const bool stopped = doc.Shared().settingsStopped || lstrcmpiA(StoppedPath().c_str(), path.c_str()) == 0;
    StoppedPath().clear();
    if (stopped) return;
    ProfileFile& f = doc.File();
    // A file that is not ours (or not there) gets no group keys.
    if ((!doc.Shared().createdNew && !FoundAsNormalFile(path)) || MagicOf(f) != kMagicCode) return;
    int counter = 0;
    bool changed = false;
    char key[8];
    for (int slot = 0; slot < kGroupSlots; ++slot) {
        if (++counter % 25 == 0) Step(25);
        auto& flag = GroupTbl.EditFlag[static_cast<std::size_t>(slot)];
        if (flag == 0) continue;
        std::snprintf(key, sizeof key, "%03d", slot + 1);
        f.SetString(kGroupRoot, key, "\"" + GroupTbl.GroupPath[static_cast<std::size_t>(slot)] + "\"");
        doc.Shared().clearedFlags.slots.emplace_back(slot, flag);
        flag = 0;
        changed = true;
    }
    const auto index = settings::GroupKeyIndex();
    std::string list;
    for (int row = 0; row < kSettingRows; ++row) {
        if (++counter % 25 == 0) Step(25);
        auto& g = SettingGroupTbl[static_cast<std::size_t>(row)];
        if (g.ListFlag == 0) continue;
        settings::GroupListDataGet(list, static_cast<int16_t>(row), &index);
        f.SetString(SettingSectionName(row + 1), "GroupList", list);
        doc.Shared().clearedFlags.rows.emplace_back(row, g.ListFlag);
        g.ListFlag = 0;
        changed = true;
    }
    if (changed) doc.Finish();
}
