/*
 * Loads localised texts from the executable's string table, fills their placeholders, chooses the
 * language block and reads the version resource. LanguageChoose sets ResIdOffset, GetResString
 * adds it to an id, and GetResStringRaw fetches the text and converts it from UTF-16 to the ANSI
 * code page. DllLanguageSet maps the same offset to a number for the Quorrane library.
 * LanguageChoose therefore has to run before the first text is fetched and before DllLanguageSet.
 */
#include "core/ResString.h"

#include <windows.h>

#include <limits>

#include "core/ByteText.h"
#include "core/Globals.h"
#include "core/Quorrane.h"

namespace {

// String resources are numbered 0..65535: bundle (id / 16) + 1 must fit a WORD.
constexpr int64_t kMaxResourceId = 0xFFFF;

// The first call measures and the second fills. The length is passed explicitly, so text needs no
// terminator and none is counted in the result.
std::string WideToAnsi(const wchar_t* text, int length)
{
    if (length <= 0) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

bool IsJapanese(int32_t langId)
{
    return langId == 0x0411;
}

// Whole identifiers are compared, not just the primary language, so a region outside this list
// does not count as Chinese.
bool IsChinese(int32_t langId)
{
    switch (langId) {
        case 0x0804:
        case 0x0404:
        case 0x0C04:
        case 0x1004:
        case 0x1404:
            return true;
        default:
            return false;
    }
}

bool IsKorean(int32_t langId)
{
    return langId == 0x0412 || langId == 0x0812;
}

}  // namespace

std::string GetResStringRaw(int64_t resourceId)
{
    if (resourceId < 0 || resourceId > kMaxResourceId) return {};
    // A zero buffer length returns a pointer into the resource itself, so no
    // text is cut at a fixed buffer size.
    const wchar_t* text = nullptr;
    // The string in the resource has no terminator of its own, so the returned length is its only
    // bound.
    const int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(resourceId),
                                   reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || text == nullptr) return {};
    return WideToAnsi(text, length);
}

std::string GetResString(int32_t id)
{
    // Adding in 64 bits keeps the sum from overflowing: 2147483647 plus 4000 is seen as too large
    // and gives an empty text.
    const int64_t sum = static_cast<int64_t>(id) + ResIdOffset;
    if (sum > std::numeric_limits<int32_t>::max() || sum < std::numeric_limits<int32_t>::min()) {
        return {};
    }
    return GetResStringRaw(sum);
}

// Each call fills one placeholder, so a text with two takes two calls, in order. " Set [@] " with
// the value "A" becomes "Set A".
std::string ReplaceParam(std::string& text, const std::string& value)
{
    static const std::string kParam = "[@]";
    const size_t at = core::FindAnsi(text, kParam);
    if (at == std::string::npos) return text;
    // The result is built apart from text, which changes only at the end, so value may refer to
    // the same string.
    std::string result = text.substr(0, at) + value + text.substr(at + kParam.size());
    const size_t first = result.find_first_not_of(' ');
    // Nothing but spaces is left, for example when text was just "[@]" and value is empty.
    if (first == std::string::npos) {
        result.clear();
    } else {
        result = result.substr(first, result.find_last_not_of(' ') - first + 1);
    }
    text = result;
    return text;
}

void LanguageChoose(int32_t userLangId)
{
    UserLangId = userLangId;
    ResIdOffset = IsJapanese(userLangId) ? 0 : 4000;
    if (IsJapanese(userLangId) || IsChinese(userLangId) || IsKorean(userLangId)) {
        AsianFontUse = kTrue;
    }
}

// The numbers do not follow the offsets in order: 0 gives 1 and 4000 gives 0, so this cannot
// become a division.
int32_t DllLanguageNumber(int32_t resIdOffset)
{
    switch (resIdOffset) {
        case 0:
            return 1;
        case 4000:
            return 0;
        case 8000:
            return 2;
        case 12000:
            return 3;
        case 16000:
            return 4;
        case 20000:
            return 5;
        case 24000:
            return 6;
        default:
            return 0;
    }
}

void DllLanguageSet()
{
    try {
        quorrane::PJSetDllLanguage(DllLanguageNumber(ResIdOffset));
    } catch (const std::exception&) {
        // The language of the library's own texts is not worth a failed start.
    }
}

bool ProgramVersionGet(ProgramVersion& version)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16));
    if (info == nullptr) return false;
    HGLOBAL loaded = LoadResource(module, info);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, info);
    if (data == nullptr || size == 0) return false;
    // VerQueryValue may write into the block it is given, so it works on a copy.
    std::string copy(static_cast<const char*>(data), size);
    // Will point into copy, so copy has to live until the numbers below are read.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (!VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
        fixed == nullptr || fixedSize < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != VS_FFI_SIGNATURE) {
        return false;
    }
    version.major = HIWORD(fixed->dwFileVersionMS);
    version.minor = LOWORD(fixed->dwFileVersionMS);
    version.revision = LOWORD(fixed->dwFileVersionLS);
    return true;
}
