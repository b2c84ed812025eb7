#pragma once
// The checks before user.lst is read or written, and the file messages: plain
// boxes with the text alone and the program's name as their title.
#include <cstdint>
#include <string>

class ProfileFile;

namespace settings {

void ShowFileMessage(int32_t id, const std::string& detail = {});
std::string SystemErrorText(unsigned long code);
// Found by a directory lookup for normal files: hidden, system and folders are not.
bool FoundAsNormalFile(const std::string& path);
// "MagicCode" of "Header Info", cut at its first zero character.
std::string MagicOf(const ProfileFile& f);
// The checks before anything is written; false after the message (1422, 2569,
// 1747). `created`: the file was not there and the model now holds a new one
// with its header, which the save writes whole.
bool ReadyForWrite(const std::string& path, ProfileFile& f, bool& created);

// The file is there but could not be opened (another program holds it without
// sharing, as an editor, a backup or a virus scanner can): said as the program
// ini file's write says it, the file's name and the text, exclamation icon,
// brought to the foreground. Reading: string 1423, OK. Writing: string 1422,
// Retry and Cancel; true for Retry.
void ShowCannotRead(const std::string& path);
bool AskRetryWrite(const std::string& path);
// A save that failed with this error could not replace the file because
// another program has it open.
bool HeldElsewhere(unsigned long error);

}  // namespace settings
