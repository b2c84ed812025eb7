/*
 * Runs the image-sensor sequence on shared global state. ISensorDevOpen must succeed first, since
 * it stores the connection handle that the readiness, control and picture calls use.
 * ISensorPictureGet then collects blocks into three colour planes, ISensorPictureDraw merges them
 * into one lasting picture, and ISensorBmpSave writes that picture to a file. Stop and restart
 * requests merely set flags; the fetch loop looks at the stop flag between blocks, so a device
 * call in progress is not interrupted.
 */
#include "singlecontrol/ImageSensor.h"

#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <cstring>

#include "command/CommDev.h"
#include "command/DevCall.h"
#include "command/PjInfo.h"
#include "core/MsgBox.h"
#include "core/Paths.h"
#include "core/ResString.h"
#include "mainwindow/PjListView.h"
#include "singlecontrol/frmImageSensor.h"

int16_t ISensorFormOpen = 0;
int16_t ISensorState = 0;
VBool ISensorPicShown = kFalse;
VBool ISensorStopFlag = kFalse;
VBool ISensorRestartFlag = kFalse;
int32_t ISensorHandle = kNoHandle;
std::array<uint8_t, kSensorHeader + kSensorBlockBytes> ISensorBuf{};
std::array<uint8_t, kSensorPixels + 1> ISensorPlaneR{}, ISensorPlaneG{}, ISensorPlaneB{};
VBool ISensorSavedOnce = kFalse;

namespace {

using Picture = std::array<uint32_t, kSensorShownPixels>;

// Holds the last drawn picture for the program's lifetime; ISensorPicture hands it out only once
// ISensorPicShown is set.
Picture& DrawnPicture()
{
    static Picture p{};
    return p;
}

bool SystemFreeSpace(const std::string& folder, uint64_t& freeBytes)
{
    ULARGE_INTEGER avail{};
    if (!GetDiskFreeSpaceExA(folder.c_str(), &avail, nullptr, nullptr)) return false;
    freeBytes = avail.QuadPart;
    return true;
}

std::string SystemErrorText(DWORD error)
{
    char buf[512] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                   0, buf, sizeof buf, nullptr);
    std::string text(buf, n);
    // System messages end in a line break, which is trimmed for the message box; an error without
    // any text falls back to its number, such as "Error 5".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? "Error " + std::to_string(error) : text;
}

void SaveError(const std::string& text)
{
    core::ShowMessageBox(text, GetResString(3), MB_OK | MB_ICONSTOP | kMsgForeground);
}

// Cancel or any failure of the dialog: an empty name.
std::string AskFileName()
{
    char file[MAX_PATH] = {};
    std::string filter = GetResString(1718) + "|*.bmp|";
    // The dialog wants null-separated pairs closed by a double null. The last bar becomes one null
    // and the terminator of c_str() supplies the second.
    std::replace(filter.begin(), filter.end(), '|', '\0');
    const std::string title = GetResString(955);
    const std::string initialDir = ISensorSavedOnce ? std::string() : GetSpecialFolder(39);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = frmImageSensor.Hwnd();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = "bmp";
    ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    // The dialog would otherwise make the chosen folder the program's current one.
    ofn.Flags = OFN_CREATEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!singlecontrol::SaveDialogHook()(&ofn)) return {};
    // Only a completed dialog: after a cancel the next one starts in the picture folder again.
    ISensorSavedOnce = kTrue;
    file[sizeof file - 1] = '\0';
    return file;
}

}  // namespace

namespace singlecontrol {
SaveDialogFn& SaveDialogHook()
{
    static SaveDialogFn fn = GetSaveFileNameA;
    return fn;
}
FreeSpaceFn& FreeSpaceHook()
{
    static FreeSpaceFn fn = SystemFreeSpace;
    return fn;
}
}  // namespace singlecontrol

// Maps positions 0 to 4 to the values 4, 3, 0, 1, 2, so the middle position gives 0. A position
// out of range also gives 0.
int16_t ISensorControlValue(int sliderPos)
{
    static constexpr int16_t kValues[] = {4, 3, 0, 1, 2};
    return sliderPos >= 0 && sliderPos < 5 ? kValues[sliderPos] : 0;
}

void ISensorStart()
{
    ISensorButtonsSet(false);
    // Cleared before the timer starts, or an earlier stop request would end the new run's picture
    // fetch after its first block.
    ISensorStopFlag = kFalse;
    ISensorState = 1;
    frmImageSensor.StartTimer();
}

void ISensorStopReq()
{
    ISensorStopFlag = kTrue;
}

void ISensorRestartReq()
{
    // Without a running sequence there is nothing to restart. Otherwise the stop flag goes up too,
    // so that a fetch under way leaves its loop early.
    if (ISensorState == 0) return;
    ISensorStopFlag = kTrue;
    ISensorRestartFlag = kTrue;
}

void ISensorPictureSave()
{
    ISensorBmpSave();
}

void ISensorButtonsSet(bool idle)
{
    if (ISensorFormOpen == 0) return;
    // A failure to update the buttons is swallowed so that it cannot break off the sequence that
    // called.
    try {
        frmImageSensor.ButtonsSet(idle);
    } catch (const std::exception&) {
    }
}

int32_t ISensorDevOpen()
{
    const int16_t index = frmImageSensor.ISensDevNo;
    // An index the table no longer holds is as good as none.
    if (index == -1 || index >= PjInfoCount || !PjIndexValid(index)) {
        ResMsgDsp(1404, MB_ICONEXCLAMATION);
        return -1;
    }
    if (!CommDevParamSet(index, kTrue)) return -1;
    if (CommDevOpen(index, 0, nullptr, kTrue, kTrue) < 0) return -1;
    // Keeps its own copy of the handle, because CurCommHandle changes when another connection
    // becomes current.
    ISensorHandle = CurCommHandle;
    mainwindow::ToolbarStateSet();
    return 0;
}

void ISensorErrShow(int32_t result)
{
    switch (result) {
        case -100:
        case -101:
            ResMsgDsp(1600, MB_ICONEXCLAMATION);
            break;
        case -1:
            ResMsgDsp(1508, MB_ICONEXCLAMATION);
            break;
        case -2:
        case -5:
            DetailMsgDsp(1407, kByHandle, ISensorHandle);
            break;
        case -3:
            DetailMsgDsp(1405, kByHandle, ISensorHandle);
            break;
        case -4:
            DetailMsgDsp(1406, kByHandle, ISensorHandle);
            break;
        default:
            ResMsgDsp(1410, MB_ICONEXCLAMATION);
            break;
    }
}

// The idle counts follow the sequence's own connection: another operation of
// the program may have made a different connection current meanwhile.
int32_t ISensorReadyCheck(int16_t showErr)
{
    const int32_t result = DevImageSensorExec(ISensorHandle);
    if (result == 0) {
        IdleTimeClear(kByHandle, ISensorHandle);
        return 0;
    }
    IdleTimeReset(kByHandle, ISensorHandle);
    // Result 1 means not ready yet and gets no message, even with showErr set; the caller still
    // receives it and can check again.
    if (showErr == 1 && result != 1) ISensorErrShow(result);
    return result;
}

int32_t ISensorControlSet(int16_t value, int16_t showErr)
{
    int32_t result = DevSetImageSensorControl(ISensorHandle, value);
    // Code -3 counts as success here, so it clears the idle count and shows no message.
    // ISensorPictureGet likewise does not treat it as a failure.
    if (result == -3) result = 0;
    if (result == 0) {
        IdleTimeClear(kByHandle, ISensorHandle);
        return 0;
    }
    IdleTimeReset(kByHandle, ISensorHandle);
    if (showErr == 1) ISensorErrShow(result);
    return result;
}

int32_t ISensorPictureGet()
{
    // Empties the planes first, so blocks that are skipped or not reached show black instead of
    // remains of the previous picture.
    ISensorBuf.fill(0);
    ISensorPlaneR.fill(0);
    ISensorPlaneG.fill(0);
    ISensorPlaneB.fill(0);
    for (int block = 0; block < kSensorBlocks; ++block) {
        const int32_t result = DevGetImageSensorPicture(ISensorHandle, block, 0, 0, ISensorBuf);
        if (result == 0) {
            // Each block has its fixed place: a skipped one leaves its own rows black.
            int k = block * kSensorBlockBytes;
            for (int j = 0; j < kSensorBlockBytes; ++j, ++k) {
                const uint8_t b = ISensorBuf[static_cast<std::size_t>(kSensorHeader + j)];
                // k is the byte's place in the whole picture, in red, green, blue order. Block 1
                // starts at k = 960, which is red of pixel 320, the start of row 2. A block size
                // divisible by 3 keeps each block starting on red.
                auto& plane = k % 3 == 0 ? ISensorPlaneR : k % 3 == 1 ? ISensorPlaneG : ISensorPlaneB;
                plane[static_cast<std::size_t>(k / 3)] = b;
            }
            if (!ISensorStopFlag) IdleTimeClear(kByHandle, ISensorHandle);
        } else if (result != -3 && result != -110) {
            ISensorRestartFlag = kTrue;
            break;
        }
        // A skipped block can take a whole time-out: Stop counts after it too.
        if (ISensorStopFlag) break;
    }
    return 0;
}

void ISensorPictureDraw()
{
    Picture& pic = DrawnPicture();
    // Covers the 23,040 shown pixels of the 23,360 fetched. The last two rows, which are block 72,
    // stay in the planes and are not drawn.
    for (std::size_t p = 0; p < pic.size(); ++p)
        pic[p] = static_cast<uint32_t>(ISensorPlaneR[p]) << 16 |
                 static_cast<uint32_t>(ISensorPlaneG[p]) << 8 | ISensorPlaneB[p];
    // Set before the refresh, so that a repaint reading ISensorPicture gets the new picture and
    // not the placeholder.
    ISensorPicShown = kTrue;
    if (ISensorFormOpen != 0) frmImageSensor.PictureRefresh();
}

const std::array<uint32_t, kSensorShownPixels>& ISensorPicture()
{
    return ISensorPicShown ? DrawnPicture() : ISensorPlaceholder();
}

const std::array<uint32_t, kSensorShownPixels>& ISensorPlaceholder()
{
    // A grey field with a dark lens in the middle.
    static const Picture placeholder = [] {
        Picture p{};
        for (int y = 0; y < kSensorShownRows; ++y)
            for (int x = 0; x < kSensorWidth; ++x) {
                const int dx = x - kSensorWidth / 2, dy = y - kSensorShownRows / 2;
                // Squared distance from the centre (80, 72) picks the grey: below radius 8 a
                // highlight, to 22 the dark lens, to 30 its rim. Outside, the field darkens from
                // 0xB0 at the top to 0x8D in the bottom row.
                const int d2 = dx * dx + dy * dy;
                uint32_t g = static_cast<uint32_t>(0xB0 - y / 4);
                if (d2 < 30 * 30) g = d2 < 22 * 22 ? (d2 < 8 * 8 ? 0x90 : 0x40) : 0x70;
                p[static_cast<std::size_t>(y * kSensorWidth + x)] = g << 16 | g << 8 | g;
            }
        return p;
    }();
    return placeholder;
}

std::vector<uint8_t> ISensorBmpBytes(const std::array<uint32_t, kSensorShownPixels>& picture)
{
    constexpr uint32_t rowBytes = kSensorWidth * 3;  // 480: already a multiple of 4
    constexpr uint32_t dataBytes = rowBytes * kSensorShownRows;
    // The headers take 14 + 40 = 54 bytes and the pixels 480 x 144 = 69,120, so the file has
    // 69,174 bytes.
    constexpr uint32_t offset = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    std::vector<uint8_t> out(offset + dataBytes);
    BITMAPFILEHEADER fh{};
    // The letters "BM" in little-endian order.
    fh.bfType = 0x4D42;
    fh.bfSize = offset + dataBytes;
    fh.bfOffBits = offset;
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof ih;
    ih.biWidth = kSensorWidth;
    ih.biHeight = kSensorShownRows;  // bottom-up
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biCompression = BI_RGB;
    ih.biSizeImage = dataBytes;
    std::memcpy(out.data(), &fh, sizeof fh);
    std::memcpy(out.data() + sizeof fh, &ih, sizeof ih);
    uint8_t* d = out.data() + offset;
    // A positive height means the bottom row comes first in the file; within a pixel the order is
    // blue, green, red.
    for (int y = kSensorShownRows - 1; y >= 0; --y)
        for (int x = 0; x < kSensorWidth; ++x) {
            const uint32_t c = picture[static_cast<std::size_t>(y * kSensorWidth + x)];
            *d++ = static_cast<uint8_t>(c);
            *d++ = static_cast<uint8_t>(c >> 8);
            *d++ = static_cast<uint8_t>(c >> 16);
        }
    return out;
}

std::string ISensorSaveFolder(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

bool ISensorWriteReplace(const std::string& path, const std::vector<uint8_t>& bytes, DWORD& error)
{
    // Windows refuses to replace a read-only file; Wine's MoveFileEx does not.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    char temp[MAX_PATH] = {};
    // The temporary file is created in the target's own folder, so the later move stays on one
    // volume and is a rename, not a copy.
    if (!GetTempFileNameA(ISensorSaveFolder(path).c_str(), "ksi", 0, temp)) {
        error = GetLastError();
        return false;
    }
    HANDLE h = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = h != INVALID_HANDLE_VALUE;
    if (ok) {
        DWORD written = 0;
        // Flushed before the move, so the old file is not replaced by one whose data is still in
        // the cache.
        ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size() && FlushFileBuffers(h);
        // Read before CloseHandle, which could change the last error. The handle must also be
        // closed before the move, as it was opened without sharing.
        if (!ok) error = GetLastError();
        CloseHandle(h);
    } else {
        error = GetLastError();
    }
    if (ok && !MoveFileExA(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
        ok = false;
    }
    // After a failed write the existing file at path has not been touched; only the temporary one
    // is removed.
    if (!ok) DeleteFileA(temp);
    return ok;
}

void ISensorBmpSave()
{
    // Before any picture the area shows the placeholder, which is never saved.
    if (!ISensorPicShown) return;
    const std::string path = AskFileName();
    if (path.empty()) return;
    if (FileExists(path)) {
        std::string text = GetResString(14);
        ReplaceParam(text, path);
        // No is the default button, so pressing Enter does not overwrite the file.
        if (core::ShowMessageBox(text, GetResString(3), MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION) !=
            IDYES)
            return;
    }
    const std::string folder = ISensorSaveFolder(path);
    uint64_t freeBytes = 0;
    if (folder.empty() || !singlecontrol::FreeSpaceHook()(folder, freeBytes)) {
        SaveError(SystemErrorText(GetLastError()));
        return;
    }
    // Checked before anything is written; the limit is about ten times the size of the bitmap.
    if (freeBytes < kSensorSaveMinFree) {
        SaveError(GetResString(2569));
        return;
    }
    DWORD error = 0;
    if (ISensorWriteReplace(path, ISensorBmpBytes(ISensorPicture()), error)) return;
    // A read-only or locked target gets the program's own message, other errors the system's text.
    // ISensorWriteReplace reports a read-only file as ERROR_ACCESS_DENIED, so it ends up here as
    // well.
    SaveError(error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? GetResString(2789)
                                                                               : SystemErrorText(error));
}
