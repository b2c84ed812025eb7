#include "Marrowby.h"

#include <windows.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr const char* kDevSettingKey = "Software\\Halvane\\DevSetting";
constexpr int kMaxSettings = 100;
constexpr DWORD kTextBuffer = 257;    // SettingName, HostName, DevSettingName
constexpr DWORD kAddressBuffer = 32;  // LanAddress

// Closes the key on every path out of a function.
class Key {
 public:
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key()
    {
        if (m_key) RegCloseKey(m_key);
    }
    bool OpenRead(const std::string& path)
    {
        return RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &m_key) == ERROR_SUCCESS;
    }
    bool OpenWrite(const std::string& path)
    {
        return RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                               &m_key, nullptr) == ERROR_SUCCESS;
    }
    HKEY get() const { return m_key; }

 private:
    HKEY m_key = nullptr;
};

std::string SubkeyPath(int index)
{
    return std::string(kDevSettingKey) + "\\Setting" + std::to_string(index);
}

// A value too large for the 4-byte buffer counts as missing; a shorter one is
// zero-filled, so no stale bytes leak into the number.
bool ReadNumber(HKEY key, const char* name, DWORD& out)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS)
        return false;
    out = value;
    return true;
}

DWORD NumberOr(HKEY key, const char* name, DWORD fallback)
{
    DWORD v;
    return ReadNumber(key, name, v) ? v : fallback;
}

// Copies the text (or the default) into a field of `width` bytes, cut to
// width - 1 characters; a stored text without a terminator ends at its data.
// Bytes after the terminator stay as the caller had them.
void ReadText(HKEY key, const char* name, DWORD bufferSize, char* field, std::size_t width,
              const char* fallback)
{
    char buf[kTextBuffer + 1] = {};
    DWORD size = bufferSize;
    std::size_t len;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS) {
        len = strnlen(buf, size);
    } else {
        std::strcpy(buf, fallback);
        len = std::strlen(buf);
    }
    if (len > width - 1) len = width - 1;
    std::memcpy(field, buf, len);
    field[len] = '\0';
}

bool WriteNumber(HKEY key, const char* name, DWORD value)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

// One-byte fields are stored sign-extended, as the store always has been.
bool WriteByte(HKEY key, const char* name, std::uint8_t value)
{
    return WriteNumber(key, name,
                       static_cast<DWORD>(static_cast<std::int32_t>(static_cast<std::int8_t>(value))));
}

// A text as REG_SZ of its length + 1, never reading past its field.
bool WriteText(HKEY key, const char* name, const char* field, std::size_t width)
{
    std::string text(field, strnlen(field, width - 1));
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

bool WriteField(HKEY key, const char* name, const char* field, std::size_t width)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(field),
                          static_cast<DWORD>(width)) == ERROR_SUCCESS;
}

// The stored count, or -1 when the DevSetting key is missing. A negative count
// (another writer's data) is an empty list: passed out it would read as an
// error code, and no index could be checked against it.
int ReadCount()
{
    Key key;
    if (!key.OpenRead(kDevSettingKey)) return kMarrowbyMissing;
    const int count = static_cast<int>(NumberOr(key.get(), "SettingCount", 0));
    return count < 0 ? 0 : count;
}

int ReadRecordValues(int index, PJDeviceSetting* r)
{
    Key key;
    if (!key.OpenRead(SubkeyPath(index))) return kMarrowbyMissing;
    HKEY k = key.get();
    ReadText(k, "SettingName", kTextBuffer, r->SettingName, sizeof r->SettingName, "SettingName");
    r->SelectDevice = static_cast<std::uint8_t>(NumberOr(k, "SelectDevice", 0));
    r->CommPort = static_cast<std::uint8_t>(NumberOr(k, "CommPort", 0));
    r->HistCommPort = static_cast<std::uint8_t>(NumberOr(k, "HistCommPort", 0));
    r->HistSpeed = static_cast<std::int32_t>(NumberOr(k, "HistSpeed", 38400));
    r->LanType = static_cast<std::uint8_t>(NumberOr(k, "LanType", 0));
    ReadText(k, "LanAddress", kAddressBuffer, r->LanAddress, sizeof r->LanAddress, "...");
    ReadText(k, "HostName", kTextBuffer, r->HostName, sizeof r->HostName, "");
    r->LanPortNo = static_cast<std::int32_t>(NumberOr(k, "LanPortNo", 7142));
    r->AutoSearch = static_cast<std::uint8_t>(NumberOr(k, "AutoSearch", 0));
    r->Current = static_cast<std::uint8_t>(NumberOr(k, "Current", 0));
    return kMarrowbyOk;
}

// Index check against the stored count, then the record (a null record only checks).
int ReadRecord(int index, PJDeviceSetting* r)
{
    int count = ReadCount();
    if (count < 0) return count;
    if (index < 0 || index >= count) return kMarrowbyOutOfRange;
    if (!r) return kMarrowbyOk;
    return ReadRecordValues(index, r);
}

int WriteRecord(int index, const PJDeviceSetting* r)
{
    if (index < 0 || index >= kMaxSettings) return kMarrowbyOutOfRange;
    if (!r) return kMarrowbyOk;
    Key key;
    if (!key.OpenWrite(SubkeyPath(index))) return kMarrowbyWriteFailed;
    HKEY k = key.get();
    bool ok = WriteText(k, "SettingName", r->SettingName, sizeof r->SettingName) &&
              WriteByte(k, "SelectDevice", r->SelectDevice) && WriteByte(k, "CommPort", r->CommPort) &&
              WriteByte(k, "HistCommPort", r->HistCommPort) &&
              WriteNumber(k, "HistSpeed", static_cast<DWORD>(r->HistSpeed)) &&
              WriteByte(k, "LanType", r->LanType) &&
              WriteField(k, "LanAddress", r->LanAddress, sizeof r->LanAddress) &&
              WriteField(k, "HostName", r->HostName, sizeof r->HostName) &&
              WriteNumber(k, "LanPortNo", static_cast<DWORD>(r->LanPortNo)) &&
              WriteByte(k, "AutoSearch", r->AutoSearch) && WriteByte(k, "Current", r->Current);
    return ok ? kMarrowbyOk : kMarrowbyWriteFailed;
}

// "Setting" + leading digits (none = 0); saturates so a long run of digits
// still counts as surplus.
bool SettingNumber(const char* name, long long& number)
{
    if (std::strncmp(name, "Setting", 7) != 0) return false;
    number = 0;
    for (const char* p = name + 7; *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        if (number > INT_MAX) {
            number = INT_MAX;
            break;
        }
    }
    return true;
}

// Deletes every "Setting" subkey numbered n or above. A subkey that cannot be
// deleted is passed over, so the rewrite always ends.
void RemoveSurplus(HKEY parent, int n)
{
    std::set<std::string> undeletable;
    DWORD i = 0;
    for (;;) {
        char name[256];
        DWORD len = sizeof name;
        LONG rc = RegEnumKeyExA(parent, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) {
            ++i;  // longer than any key name we write: not ours
            continue;
        }
        if (rc != ERROR_SUCCESS) break;
        long long number;
        if (!undeletable.count(name) && SettingNumber(name, number) && number >= n) {
            if (RegDeleteTreeA(parent, name) == ERROR_SUCCESS) {
                i = 0;  // the enumeration order changed: start again
            } else {
                undeletable.insert(name);
                ++i;
            }
            continue;
        }
        ++i;
    }
}

}  // namespace

extern "C" {

int __stdcall PJGetDeviceCount()
{
    return ReadCount();
}

int __stdcall PJGetDeviceSetting(int index, PJDeviceSetting* record)
{
    return ReadRecord(static_cast<std::int16_t>(index), record);
}

int __stdcall PJGetActiveDeviceCount()
{
    int count = ReadCount();
    if (count < 0) return count;
    int enabled = 0;
    for (int i = 0; i < count; ++i) {
        PJDeviceSetting r{};
        int rc = ReadRecordValues(i, &r);
        if (rc != kMarrowbyOk) return rc;
        if (r.Current == 1) ++enabled;
    }
    return enabled;
}

int __stdcall PJGetActiveDeviceSetting(int countArg, PJDeviceSetting* records)
{
    int n = static_cast<std::int16_t>(countArg);
    if (n < 1 || n > kMaxSettings) return kMarrowbyOutOfRange;
    int count = ReadCount();
    if (count < 0) return count;
    if (n > count) return kMarrowbyOutOfRange;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        PJDeviceSetting r{};
        if (ReadRecordValues(i, &r) != kMarrowbyOk) return kMarrowbyMissing;
        if (r.Current != 1) continue;
        if (found < n && records) records[found] = r;
        ++found;
    }
    return found == n ? kMarrowbyOk : kMarrowbyOutOfRange;
}

int __stdcall PJSetDeviceSettingAll(int countArg, const PJDeviceSetting* records)
{
    int n = static_cast<std::int16_t>(countArg);
    if (n < 0 || n > kMaxSettings) return kMarrowbyOutOfRange;
    if (!records) return kMarrowbyOk;
    {
        Key key;
        if (!key.OpenWrite(kDevSettingKey)) return kMarrowbyWriteFailed;
        if (!WriteNumber(key.get(), "SettingCount", static_cast<DWORD>(n))) return kMarrowbyWriteFailed;
        RemoveSurplus(key.get(), n);
    }
    for (int i = 0; i < n; ++i) {
        int rc = WriteRecord(i, &records[i]);
        if (rc != kMarrowbyOk) return rc;
    }
    return kMarrowbyOk;
}

int __stdcall PJSetDeviceSetting(int index, const PJDeviceSetting* record)
{
    return WriteRecord(static_cast<std::int16_t>(index), record);
}

int __stdcall PJGetDeviceSettingName(int indexArg, char* name)
{
    int index = static_cast<std::int16_t>(indexArg);
    int rc = ReadRecord(index, nullptr);
    if (rc != kMarrowbyOk || !name) return rc;
    Key key;
    if (!key.OpenRead(SubkeyPath(index))) return kMarrowbyMissing;
    ReadText(key.get(), "DevSettingName", kTextBuffer, name, kTextBuffer, "Setting");
    return kMarrowbyOk;
}

int __stdcall PJSetDeviceSettingName(int indexArg, const char* name)
{
    int index = static_cast<std::int16_t>(indexArg);
    if (index < 0 || index >= kMaxSettings || !name) return kMarrowbyOutOfRange;
    // A name the reader's 257-byte buffer cannot hold would be stored but never
    // read back: refuse it instead of reporting success.
    if (strnlen(name, kTextBuffer) > kTextBuffer - 1) return kMarrowbyOutOfRange;
    Key key;
    if (!key.OpenWrite(SubkeyPath(index))) return kMarrowbyWriteFailed;
    return WriteText(key.get(), "DevSettingName", name, kTextBuffer) ? kMarrowbyOk : kMarrowbyWriteFailed;
}

int __stdcall PJGetKroFilerSettingNumber(std::int16_t* number)
{
    Key key;
    if (!key.OpenRead(kDevSettingKey)) return kMarrowbyMissing;
    DWORD v;
    if (!ReadNumber(key.get(), "FilerSettingNo", v)) return kMarrowbyMissing;
    if (number) *number = static_cast<std::int16_t>(v & 0xFFFF);
    return kMarrowbyOk;
}

int __stdcall PJSetKroFilerSettingNumber(int numberArg)
{
    int number = static_cast<std::int16_t>(numberArg);
    if (number < -1 || number > 99) return kMarrowbyOutOfRange;
    Key key;
    if (!key.OpenWrite(kDevSettingKey)) return kMarrowbyWriteFailed;
    return WriteNumber(key.get(), "FilerSettingNo", static_cast<DWORD>(static_cast<std::int32_t>(number)))
               ? kMarrowbyOk
               : kMarrowbyWriteFailed;
}

}  // extern "C"
