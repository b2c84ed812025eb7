/*
 * Reads, writes, lists and deletes the values and subkeys of one registry key through the ANSI
 * registry calls. Each operation builds a local OpenKey from the stored root and path, works while
 * the handle is open and lets the destructor close it. Setters create a missing key; reads,
 * enumerations and deletions only open an existing one. Failures come back as the caller's
 * default, a zero count or false, not as an error code. The root has to be set first, because a
 * root of zero opens nothing.
 */
#include "core/RegEdit.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr REGSAM kAccess = 0x3F;
// The count includes the terminating zero, so a name of up to 79 characters fits.
constexpr DWORD kNameChars = 80;
// A value with more data than this makes the query fail, so ReadString gives its default and
// GetBinary gives 0.
constexpr DWORD kStringBytes = 4096;

// Closes the key on every path out of an operation.
class OpenKey {
 public:
    OpenKey(int32_t root, const std::string& sub, REGSAM access, bool create)
    {
        // The cast through LONG_PTR extends the sign: in a 64-bit build 0x80000001 becomes
        // 0xFFFFFFFF80000001, which is the value windows.h gives HKEY_CURRENT_USER.
        HKEY rootKey = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(root));
        if (root == 0) return;
        LONG rc;
        if (create)
            rc = RegCreateKeyExA(rootKey, sub.c_str(), 0, const_cast<char*>(""), REG_OPTION_NON_VOLATILE,
                                 access, nullptr, &m_key, nullptr);
        else
            rc = RegOpenKeyExA(rootKey, sub.c_str(), 0, access, &m_key);
        // After a failure the handle must be null, since both the bool test and the destructor go
        // by it.
        if (rc != ERROR_SUCCESS) m_key = nullptr;
    }
    ~OpenKey()
    {
        if (m_key) RegCloseKey(m_key);
    }
    // A copy would close the same handle a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    explicit operator bool() const { return m_key != nullptr; }
    HKEY get() const { return m_key; }

 private:
    HKEY m_key = nullptr;
};

// Asks next for entry 0, 1, 2 and so on until it reports anything but success, and returns how
// many entries came back. With no key or no entries, names keeps its former contents, so callers
// go by the count; otherwise the first resize drops the old tail.
template <class NextName>
int32_t Walk(const OpenKey& key, std::vector<std::string>& names, NextName next)
{
    if (!key) return 0;
    int32_t count = 0;
    for (DWORD index = 0;; ++index) {
        char name[kNameChars] = {};
        // The call overwrites chars with the length of the name, so the capacity is set anew for
        // each entry.
        DWORD chars = kNameChars;
        if (next(key.get(), index, name, &chars) != ERROR_SUCCESS) break;
        names.resize(index + 1);
        names[index] = std::string(name, strnlen(name, kNameChars));
        ++count;
    }
    return count;
}

// The stored type is not asked for: whatever bytes the value has are taken as text up to the first
// zero byte.
std::string ReadString(const OpenKey& key, const std::string& name, const std::string& def)
{
    if (!key) return def;
    std::vector<char> buf(kStringBytes, 0);
    DWORD size = kStringBytes;
    if (RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buf.data()),
                         &size) != ERROR_SUCCESS)
        return def;
    // A value that fills the buffer without a zero byte is taken whole, never read past.
    return std::string(buf.data(), strnlen(buf.data(), std::min<DWORD>(size, kStringBytes)));
}

}  // namespace

int32_t clsRegEdit::EnumValueName(std::vector<std::string>& strlpEnumValueName) const
{
    OpenKey key(m_regKey, m_subKey, kAccess, false);
    return Walk(key, strlpEnumValueName, [](HKEY k, DWORD i, char* name, DWORD* chars) {
        return RegEnumValueA(k, i, name, chars, nullptr, nullptr, nullptr, nullptr);
    });
}

int32_t clsRegEdit::EnumSubKey(std::vector<std::string>& strlpEnumKey) const
{
    OpenKey key(m_regKey, m_subKey, kAccess, false);
    return Walk(key, strlpEnumKey, [](HKEY k, DWORD i, char* name, DWORD* chars) {
        FILETIME written;
        return RegEnumKeyExA(k, i, name, chars, nullptr, nullptr, nullptr, &written);
    });
}

// RegDeleteKeyA removes a key together with its values but refuses one that still has subkeys, so
// a tree has to be removed from the bottom up.
bool clsRegEdit::DeleteSubKey(const std::string& strSubKey) const
{
    OpenKey key(m_regKey, m_subKey, kAccess, false);
    return key && RegDeleteKeyA(key.get(), strSubKey.c_str()) == ERROR_SUCCESS;
}

bool clsRegEdit::DeleteValueName(const std::string& strValueName) const
{
    OpenKey key(m_regKey, m_subKey, kAccess, false);
    return key && RegDeleteValueA(key.get(), strValueName.c_str()) == ERROR_SUCCESS;
}

std::string clsRegEdit::GetString(const std::string& strValueName, const std::string& strDefault) const
{
    // The temporary OpenKey lives until the end of the full expression, so the key stays open
    // while ReadString runs.
    return ReadString(OpenKey(m_regKey, m_subKey, kAccess, false), strValueName, strDefault);
}

// Differs from GetString only in asking for KEY_QUERY_VALUE alone, so it also works on a key the
// user may read but not change.
std::string clsRegEdit::GetStringReadOnly(const std::string& strValueName,
                                          const std::string& strDefault) const
{
    return ReadString(OpenKey(m_regKey, m_subKey, KEY_QUERY_VALUE, false), strValueName, strDefault);
}

bool clsRegEdit::SetString(const std::string& strValueName, const std::string& strNewValue) const
{
    OpenKey key(m_regKey, m_subKey, kAccess, true);
    // The size counts the terminating zero, as REG_SZ expects: "abc" is stored as 4 bytes.
    return key && RegSetValueExA(key.get(), strValueName.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(strNewValue.c_str()),
                                 static_cast<DWORD>(strNewValue.size() + 1)) == ERROR_SUCCESS;
}

int32_t clsRegEdit::GetDWORD(const std::string& strValueName, int32_t lngDefault) const
{
    OpenKey key(m_regKey, m_subKey, kAccess, false);
    if (!key) return lngDefault;
    uint8_t bytes[4] = {};
    DWORD size = sizeof bytes;
    // Data longer than four bytes fails here and gives the default. Shorter data leaves the upper
    // bytes zero, so stored bytes 01 02 read as 513.
    if (RegQueryValueExA(key.get(), strValueName.c_str(), nullptr, nullptr, bytes, &size) != ERROR_SUCCESS)
        return lngDefault;
    // The top byte is made unsigned before the shift, so that it does not run into the sign bit of
    // an int. Four bytes of FF give -1.
    return static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                static_cast<uint32_t>(bytes[3]) << 24);
}

bool clsRegEdit::SetDWORD(const std::string& strValueName, int32_t lngNewValue) const
{
    OpenKey key(m_regKey, m_subKey, kAccess, true);
    // The conversion keeps the bit pattern: -1 is stored as 0xFFFFFFFF, and GetDWORD turns it back
    // into -1.
    const DWORD v = static_cast<DWORD>(lngNewValue);
    return key && RegSetValueExA(key.get(), strValueName.c_str(), 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&v), sizeof v) == ERROR_SUCCESS;
}

// Returns the number of bytes read. A key that cannot be opened leaves bytValue as it was, while a
// failed query empties it.
int32_t clsRegEdit::GetBinary(const std::string& strValueName, std::vector<uint8_t>& bytValue) const
{
    OpenKey key(m_regKey, m_subKey, kAccess, false);
    if (!key) return 0;
    bytValue.assign(kStringBytes + 1, 0);
    DWORD size = kStringBytes;
    if (RegQueryValueExA(key.get(), strValueName.c_str(), nullptr, nullptr, bytValue.data(), &size) !=
        ERROR_SUCCESS) {
        bytValue.clear();
        return 0;
    }
    bytValue.resize(size);
    return static_cast<int32_t>(size);
}

bool clsRegEdit::SetBinary(const std::string& strValueName, const std::vector<uint8_t>& bytValue,
                           int64_t lngValueLen) const
{
    OpenKey key(m_regKey, m_subKey, kAccess, true);
    if (!key) return false;
    // An empty array is refused even with length 0, but length 0 with a filled array stores an
    // empty value.
    if (bytValue.empty() || lngValueLen < 0 || lngValueLen > static_cast<int64_t>(bytValue.size()))
        return false;
    return RegSetValueExA(key.get(), strValueName.c_str(), 0, REG_BINARY, bytValue.data(),
                          static_cast<DWORD>(lngValueLen)) == ERROR_SUCCESS;
}
