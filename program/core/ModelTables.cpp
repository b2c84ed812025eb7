/*
 * Reads two model tables from an ini file and answers lookups in them. One maps a model name, or a
 * family and subtype for a series, to a picture file; the other lists the three-byte codes of
 * models to be treated as power-off models. Results stay in globals that the Build functions clear
 * and refill, so the lookups reflect the latest build.
 */
#include "core/ModelTables.h"

#include "core/ByteText.h"
#include "core/IniFile.h"

std::vector<PjModelRec> ModelImageTbl;
std::vector<PjModelCode> PowerOffModelTbl;
int32_t PowerOffModelCount = 0;

namespace core {
namespace {

// The maker's series codes and the model family each stands for.
struct SeriesCode {
    const char* code;
    uint8_t family;
};
const SeriesCode kSeriesCodes[8] = {{"VA", 0}, {"VB", 1}, {"VC", 2}, {"VD", 3},
                                    {"VE", 4}, {"VF", 5}, {"VG", 6}, {"VR", 18}};

// Strips spaces only, not tabs; a text of nothing but spaces becomes empty.
std::string TrimBlanks(const std::string& s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Reads up to two characters from the position, skipping blanks: "1A" gives 26. Text that ends
// early is no error, and a pair ParseHex rejects gives 0.
uint8_t HexPair(const std::string& value, size_t at)
{
    std::string pair;
    for (size_t i = at; i < at + 2 && i < value.size(); ++i)
        if (value[i] != ' ') pair += value[i];
    uint32_t v = 0;
    return ParseHex(pair, v) ? static_cast<uint8_t>(v) : 0;
}

}  // namespace

uint8_t SeriesFamilyOf(const std::string& code)
{
    for (const SeriesCode& s : kSeriesCodes)
        if (code == s.code) return s.family;
    return 255;
}

void BuildModelImageTable(const std::string& iniPath)
{
    ModelImageTbl.clear();
    // Keys run PJ1, PJ2 and so on; the first missing model key ends the table, so a gap hides the
    // entries after it.
    for (int n = 1;; ++n) {
        const std::string key = "PJ" + std::to_string(n);
        const IniValue model = IniRead(iniPath, "Projector Models", key);
        if (!model.present) return;
        PjModelRec rec;
        rec.ModelText = TrimBlanks(model.text);
        const std::string& t = rec.ModelText;
        // A name in brackets stands for a series: "(VA2001)" gives family 0 from "VA" and subtype
        // 2001 - 1999 = 2.
        if (!t.empty() && t.front() == '(' && t.back() == ')') {
            rec.IsSeries = true;
            rec.SeriesFamily = SeriesFamilyOf(Upper(t.substr(1, 2)));
            const double number = LeadingNumber(t.size() > 3 ? t.substr(3) : std::string());
            // The upper limit keeps the rounded result within a byte: 2253.6 becomes 254.6, then
            // 255. Outside the range the subtype stays 0.
            if (number >= 1999 && number < 2254)
                rec.SeriesSubType = static_cast<uint8_t>(RoundHalfEven(number - 1999));
        }
        ModelImageTbl.push_back(rec);
        const IniValue image = IniRead(iniPath, "Model Images", key);
        // The entry is already stored, so a model without an image key stays in the table with no
        // picture, as its last row.
        if (!image.present) return;
        ModelImageTbl.back().ImageFile = TrimBlanks(image.text);
    }
}

void BuildPowerOffModelList(const std::string& iniPath)
{
    PowerOffModelTbl.clear();
    PowerOffModelCount = 0;
    const IniValue count = IniRead(iniPath, "Power Off Timeout", "COUNT", "0");
    int16_t n = 0;
    if (!count.present || !ParseInt16(count.text, n) || n <= 0) return;
    PowerOffModelCount = n;
    for (int i = 0; i < n; ++i) {
        const IniValue v = IniRead(iniPath, "Power Off Timeout", "PJ" + std::to_string(i + 1));
        if (!v.present) {
            // One missing key voids the whole list: rows already read remain, but a count of 0
            // keeps IsPowerOffModel from looking at them.
            PowerOffModelCount = 0;
            return;
        }
        // Two hex digits per field: "010A02" gives family 1, variant 10, subtype 2.
        PowerOffModelTbl.push_back({HexPair(v.text, 0), HexPair(v.text, 2), HexPair(v.text, 4)});
    }
}

std::string ModelImageFile(const std::string& modelName, uint8_t family, uint8_t subType)
{
    for (const PjModelRec& rec : ModelImageTbl) {
        // Series entries compare numbers and ignore the name; the others need the exact name, case
        // included.
        const bool match = rec.IsSeries ? rec.SeriesFamily == family && rec.SeriesSubType == subType
                                        : rec.ModelText == modelName;
        if (match) return rec.ImageFile;
    }
    return modelName + ".jpg";
}

bool IsPowerOffModel(uint8_t family, uint8_t variant, uint8_t subType)
{
    for (int32_t i = 0; i < PowerOffModelCount && i < static_cast<int32_t>(PowerOffModelTbl.size()); ++i) {
        const PjModelCode& c = PowerOffModelTbl[i];
        if (c.Family == family && c.Variant == variant && c.SubType == subType) return true;
    }
    return false;
}

}  // namespace core
