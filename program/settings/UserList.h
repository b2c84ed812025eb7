#pragma once
// user.lst: the connection settings and the group data in one profile file.
// Each read and each write works on one in-memory model of the file; within a
// UserListSession every reader and writer shares that model and the file is
// written once, when the session commits.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ProfileFile;

inline constexpr const char* kMagicCode = "417-3052-893-2-6C";

std::string UserListPath();
void SaveUserListFile();
void LoadUserListFile();
// True when the end of the settings was reached, also after message 112; false
// when it stopped earlier. After any stop with a message (1422, 2569, 1747,
// 112) or a failed save the group data stays out of that file too.
bool WriteSettingList(const std::string& path);
int16_t GetUsedSettingSections(const std::string& prefix, const std::string& path,
                               std::vector<int16_t>& flags, int16_t max);
bool ReadSettingList(const std::string& path);
void GroupListDataLoadFile(const std::string& path);
void GroupListDataSaveFile(const std::string& path);
// "Setting " and the number with at least three digits.
std::string SettingSectionName(int number);

namespace settings {
// The progress bar the readers and writers advance (the progress window sets it).
using ProgressFn = void (*)(int16_t step);
ProgressFn& ProgressHook();

class UserListSession {
 public:
    // Loads the file once; every reader and writer of that path uses it.
    explicit UserListSession(const std::string& path);
    ~UserListSession();
    UserListSession(const UserListSession&) = delete;
    UserListSession& operator=(const UserListSession&) = delete;
    // Writes the file when something changed; false (after the message) when
    // that failed, the old file then being as it was.
    bool Commit();

    struct State;

 private:
    std::unique_ptr<State> m_state;
};

// Sections this run read from or wrote to the file: only these may be deleted.
void ForgetKnownSections();

// How the last read of the settings ended: NoFile, Read; NotNormal (a hidden
// or system file, or a folder), Foreign (read, without this program's
// MagicCode), Refused (there, but it could not be read).
enum class ListRead { None, NoFile, Read, Refused, NotNormal, Foreign };
ListRead LastListRead();
// Whether the end of the program may run the writer on user.lst: not without
// a read, nor after one that could not read the file, which the writer could
// then overwrite. After NotNormal or Foreign the writer refuses the file with
// 1422 or 1747.
bool UserListMayBeSaved();
}  // namespace settings
