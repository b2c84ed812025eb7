/*
 * Decides whether the settings file may be written, and shows the messages and the retry question
 * for file trouble. ReadyForWrite is the gate: a path that is no normal file goes through
 * PrepareNewFile, an existing file must not be read-only, and either way the model must carry this
 * program's MagicCode. An existing file has to be loaded into the model beforehand, because that
 * last check reads the model and not the disk. Each refusal shows its message before false is
 * returned.
 */
#include "settings/UserListChecks.h"

#include <windows.h>

#include "core/ByteText.h"
#include "core/MsgBox.h"
#include "core/Paths.h"
#include "core/ResString.h"
#include "settings/DevSetting.h"
#include "settings/ProfileFile.h"
#include "settings/UserList.h"
#include "settings/UserListKeys.h"

namespace {

constexpr const char* kHeader = "Header Info";

}  // namespace

namespace settings {

void ShowFileMessage(int32_t id, const std::string& detail)
{
    std::string text = GetResString(id);
    if (!detail.empty()) text += "\n" + detail;
    core::ShowMessageBox(text, "Kestrune", MB_OK);
}

std::string SystemErrorText(unsigned long code)
{
    char buf[512] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                   0, buf, sizeof buf, nullptr);
    // FormatMessageA returns 0 when it has no text for the code, which gives an empty string, and
    // ShowFileMessage then adds no second line.
    std::string s(buf, n);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

bool FoundAsNormalFile(const std::string& path)
{
    const DWORD a = GetFileAttributesA(path.c_str());
    // A read-only file passes, since it can still be read; ReadyForWrite tests for that
    // separately.
    return a != INVALID_FILE_ATTRIBUTES &&
           !(a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY));
}

std::string MagicOf(const ProfileFile& f)
{
    std::string v = f.GetString(kHeader, "MagicCode", "", settings::kValueBuffer);
    // A missing key gives an empty text, which never equals kMagicCode, so such a file counts as
    // foreign.
    return v.substr(0, v.find('\0'));
}

namespace {

int FileBox(const std::string& path, int32_t id, uint32_t buttons)
{
    const std::size_t cut = core::FindLastAnsiChar(path, '\\');
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    return core::ShowMessageBox(name + " " + GetResString(id), GetResString(3),
                                buttons | MB_ICONEXCLAMATION | kMsgForeground);
}

}  // namespace

void ShowCannotRead(const std::string& path)
{
    FileBox(path, 1423, MB_OK);
}

bool AskRetryWrite(const std::string& path)
{
    return FileBox(path, 1422, MB_RETRYCANCEL) == IDRETRY;
}

bool HeldElsewhere(unsigned long error)
{
    // Both errors can pass once the other program lets go of the file, so the save offers a retry
    // for them and reports other errors at once.
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

}  // namespace settings

namespace {

using settings::ShowFileMessage;

// The checks and the creation of a file the normal lookup does not find;
// false after the message.
bool PrepareNewFile(const std::string& path, ProfileFile& file)
{
    const std::size_t cut = core::FindLastAnsiChar(path, '\\');
    // The folders must exist before the trial creation below, which would otherwise fail for want
    // of them.
    if (cut != std::string::npos) MakeFolderTree(path);
    const DWORD attr = GetFileAttributesA(path.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES) {
        // The file must be one that can be made here, but it is not left on
        // disk: an empty user.lst would refuse every later read and write. The
        // save creates it whole.
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            ShowFileMessage(1422);
            return false;
        }
        CloseHandle(h);
    } else if (attr & 95) {
        ShowFileMessage(1422);
        return false;
    }
    ULARGE_INTEGER freeBytes{};
    const std::string folder = cut == std::string::npos ? std::string(".\\") : path.substr(0, cut + 1);
    // Asks for 1024 bytes per stored setting and 1024 more: 10 settings need 11264 bytes free.
    // When the free space cannot be queried, the check is passed over.
    if (GetDiskFreeSpaceExA(folder.c_str(), &freeBytes, nullptr, nullptr) &&
        freeBytes.QuadPart < (static_cast<ULONGLONG>(DevSetStoreCount) + 1) * 1024) {
        ShowFileMessage(2569);
        return false;
    }
    file.Parse("");
    // Puts the code into the new model, so the last check in ReadyForWrite accepts it like a
    // loaded file.
    file.SetString(kHeader, "MagicCode", kMagicCode);
    return true;
}

}  // namespace

namespace settings {

bool ReadyForWrite(const std::string& path, ProfileFile& f, bool& created)
{
    if (!FoundAsNormalFile(path)) {
        if (!PrepareNewFile(path, f)) return false;
        // Set only on this path and never cleared here, so the caller must start it as false;
        // WriteSettings takes it to mean that the model is not on disk yet.
        created = true;
    } else if (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY) {
        // The profile functions would lose every write to it without a word.
        ShowFileMessage(1422);
        return false;
    }
    if (MagicOf(f) != kMagicCode) {
        ShowFileMessage(1747);
        return false;
    }
    return true;
}

}  // namespace settings
