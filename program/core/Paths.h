#pragma once
// Folders, paths and the command line.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

std::string GetSpecialFolder(int32_t csidl);
std::string GetAppDataPath(const std::string& relPath);
void MakeFolderTree(const std::string& path);
void MakeFolderTreeApi(const std::string& path);
std::string PathPartGet(const std::string& path, int16_t kind);
std::string TrimCtrlLeft(const std::string& text);
std::string TrimCtrlRight(const std::string& text);
std::string TrimCtrl(const std::string& text);
std::string DelLastSlash(const std::string& path);
std::string AddLastSlash(const std::string& path);
// Throws std::out_of_range when the run leaves the buffer.
void FillBytes(std::span<uint8_t> buf, int16_t start, uint8_t value, int16_t count);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// The folder of the running program file, without a final "\".
std::string ProgramFileFolder();

// Words of the program's command line; element 0 is always empty.
std::vector<std::string> GetCommandArgs(int16_t count = 10);

namespace core {
// The splitting rule of GetCommandArgs over a given line (the text after the
// program's own name).
std::vector<std::string> SplitCommandLine(const std::string& line, int16_t count);
// The text after the program's own name in a full command line.
std::string ArgsOfCommandLine(const std::string& fullLine);
}  // namespace core
