#pragma once
// The program's only access to the registry. Each call opens its key, does one
// thing and closes the key again; an instance never holds a key open.
#include <cstdint>
#include <string>
#include <vector>

class clsRegEdit {
 public:
    void RegKey(int32_t enmNewValue) { m_regKey = enmNewValue; }
    int32_t RegKey() const { return m_regKey; }
    void SubKey(const std::string& strNewValue) { m_subKey = strNewValue; }
    const std::string& SubKey() const { return m_subKey; }

    int32_t EnumValueName(std::vector<std::string>& strlpEnumValueName) const;
    int32_t EnumSubKey(std::vector<std::string>& strlpEnumKey) const;
    bool DeleteSubKey(const std::string& strSubKey) const;
    bool DeleteValueName(const std::string& strValueName) const;
    std::string GetString(const std::string& strValueName, const std::string& strDefault) const;
    std::string GetStringReadOnly(const std::string& strValueName, const std::string& strDefault) const;
    bool SetString(const std::string& strValueName, const std::string& strNewValue) const;
    int32_t GetDWORD(const std::string& strValueName, int32_t lngDefault) const;
    bool SetDWORD(const std::string& strValueName, int32_t lngNewValue) const;
    int32_t GetBinary(const std::string& strValueName, std::vector<uint8_t>& bytValue) const;
    // A length beyond the array writes nothing and gives false.
    bool SetBinary(const std::string& strValueName, const std::vector<uint8_t>& bytValue,
                   int64_t lngValueLen) const;

    static constexpr int32_t kCurrentUser = static_cast<int32_t>(0x80000001u);

 private:
    int32_t m_regKey = 0;
    std::string m_subKey;
};
