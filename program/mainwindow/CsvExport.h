#pragma once
// The projector list as comma-separated, quoted lines (CR LF), written whole
// or not at all.
#include <string>
#include <vector>

namespace mainwindow {

// One field in double quotes, inner quotes doubled. A text a spreadsheet would
// run as a formula (leading = + - @, tab or CR) gets a leading apostrophe;
// plain numbers (also with " %") and "---" stay as they are.
std::string CsvField(const std::string& text);
std::string CsvText(const std::vector<std::vector<std::string>>& lines);
// Writes text to a new file beside path and moves it into place; false (and
// path untouched) on any failure.
bool CsvFileWrite(const std::string& path, const std::string& text);

}  // namespace mainwindow
