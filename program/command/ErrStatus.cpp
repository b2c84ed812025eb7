/*
 * Turns the 12 status bytes of a projector into a list of fault texts. The bytes are split into
 * words, family and subtype pick a renderer, and the renderer walks bit tables in order, appending
 * resource texts to a shared list. Word A decides whether there is anything to report: when it is
 * zero the result is empty, whatever the other words hold. When it is nonzero but yields no entry,
 * the general text 1341 is returned.
 */
#include "command/ErrStatus.h"

#include <initializer_list>
#include <stdexcept>

#include "command/PjInfo.h"
#include "core/ResString.h"

namespace {

// Word A bit and the text it adds; a second id forms one entry "first / second".
struct BitText {
    uint32_t bit;
    int32_t id;
    int32_t id2 = 0;
};

// Byte 4 is held twice: on its own and as the low byte of wordB, so wordB bits 8-12 are bits 0-4
// of byte 5. wordC comes from bytes 8-11; bytes 6 and 7 are not read.
struct Status {
    uint32_t wordA;
    uint8_t byte4;
    uint16_t wordB;
    uint32_t wordC;
    uint8_t variant;
};

uint32_t Le32(std::span<const uint8_t, 12> b, size_t at)
{
    // The top byte is cast first because a plain uint8_t is promoted to int, where a shift by 24
    // could reach the sign bit. Bytes 01 02 00 00 give 0x201.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Collects the entries in the order they are added. Each one is followed by the separator, the
// last included, so the caller has to trim the end if it wants none.
class ErrList {
 public:
    explicit ErrList(const char* sep) : m_sep(sep) {}

    void Add(int32_t id) { m_text += GetResString(id) + m_sep; }
    void Add(const BitText& t)
    {
        if (t.id2 == 0) return Add(t.id);
        m_text += GetResString(t.id) + " / " + GetResString(t.id2) + m_sep;
    }
    // Every set bit in table order, a bit once per row.
    void Bits(uint32_t word, std::initializer_list<BitText> rows)
    {
        for (const BitText& t : rows)
            if (word & t.bit) Add(t);
    }
    std::string& Text() { return m_text; }

 private:
    std::string m_sep;
    std::string m_text;
};

// Bits without a row here, such as 0x4 and 0x10, add nothing; if no other bit is set, the caller
// falls back to text 1341.
const std::initializer_list<BitText> kText1 = {{0x1, 1301},  {0x2, 1303},  {0x8, 1304},  {0x20, 1306},
                                               {0x40, 1307}, {0x80, 1308}, {0x100, 1309}};

void ErrStsText1(ErrList& l, const Status& s)
{
    l.Bits(s.wordA, kText1);
}

void ErrStsText4Sub1(ErrList& l, const Status& s)
{
    l.Bits(s.wordA, kText1);
    if (s.variant == 1) l.Bits(s.wordA, {{0x20000, 1343}});
}

// Bits 0x2 and 0x40000 share text 1302, so a word with both set lists it twice.
void ErrStsText1Sub3(ErrList& l, const Status& s)
{
    l.Bits(s.wordA, {{0x1, 1301},
                     {0x2, 1302},
                     {0x10, 1304},
                     {0x20, 1306},
                     {0x40, 1307},
                     {0x80, 1308},
                     {0x100, 1309},
                     {0x40000, 1302},
                     {0x80000, 1351},
                     {0x100000, 1352}});
}

// The table is applied in pieces so that entries stay in bit order while the variant changes what
// a bit means. Word 0x18 gives 1311 and 1312 for variant 1, only 1311 for variant 3, and 1304 and
// 1305 for variant 4.
void ErrStsText2Sub1(ErrList& l, const Status& s)
{
    const uint8_t v = s.variant;
    l.Bits(s.wordA, {{0x1, 1301}, {0x2, 1302}, {0x4, 1303}});
    if (v == 1 || v == 2 || v == 7 || v == 8)
        l.Bits(s.wordA, {{0x8, 1311}, {0x10, 1312}});
    else if (v == 3)
        l.Bits(s.wordA, {{0x8, 1311}});
    else
        l.Bits(s.wordA, {{0x8, 1304}, {0x10, 1305}});
    l.Bits(s.wordA, {{0x20, 1306}, {0x40, 1307}, {0x80, 1308}, {0x100, 1309}});
    // Variant 3 joins the first group here, unlike above. Each group reports just one of the two
    // bits: 0x200 adds nothing for variant 1, 0x40000 nothing for variant 4.
    if (v == 1 || v == 2 || v == 3 || v == 7 || v == 8)
        l.Bits(s.wordA, {{0x40000, 1342}});
    else
        l.Bits(s.wordA, {{0x200, 1310}});
}

void ErrStsText2Sub3(ErrList& l, const Status& s)
{
    l.Bits(s.wordA, {{0x1, 1301},
                     {0x2, 1302},
                     {0x10, 1304},
                     {0x20, 1306},
                     {0x40, 1307},
                     {0x80, 1308},
                     {0x100, 1309},
                     {0x200, 1310},
                     {0x40000, 1302}});
}

void ErrStsText3(ErrList& l, const Status& s)
{
    l.Bits(s.wordA, {{0x1, 1301},
                     {0x2, 1302},
                     {0x8, 1311},
                     {0x10, 1312},
                     {0x20, 1306},
                     {0x40, 1307},
                     {0x80, 1308},
                     {0x100, 1309},
                     {0x40000, 1302}});
}

// The family-3 list plus the two lamp-housing bits.
void ErrStsText1Sub6(ErrList& l, const Status& s)
{
    ErrStsText3(l, s);
    l.Bits(s.wordA, {{0x80000, 1351}, {0x100000, 1352}});
}

// Bits 0x40, 0x80 and 0x100 have texts of their own here, where the other lists use 1307 to 1309,
// so this table cannot be merged with them.
void ErrStsText4Sub3(ErrList& l, const Status& s)
{
    l.Bits(s.wordA, {{0x1, 1301},
                     {0x2, 1302},
                     {0x10, 1304},
                     {0x20, 1306},
                     {0x40, 1314},
                     {0x80, 1353},
                     {0x100, 1354},
                     {0x400, 1315},
                     {0x20000, 1340},
                     {0x40000, 1302},
                     {0x80000, 1355},
                     {0x100000, 1356},
                     {0x400000, 1357},
                     {0x800000, 1358},
                     {0x1000000, 1359},
                     {0x2000000, 1360}});
}

void ErrStsText6(ErrList& l, const Status& s)
{
    l.Bits(s.wordA, {{0x1, 1301},
                     {0x2, 1347},
                     {0x10, 1304},
                     {0x20, 1306},
                     {0x40, 1307},
                     {0x80, 1308},
                     {0x100, 1309},
                     {0x200, 1310},
                     {0x40000, 1348},
                     {0x80000, 1351},
                     {0x100000, 1352},
                     {0x200000, 1361},
                     {0x4000000, 1362},
                     {0x8000000, 1363}});
}

// Byte 4 bits 0-7 and word B bits 8-12: the controller and download faults.
void ErrStsTextExt(ErrList& l, const Status& s)
{
    // The text ids must stay consecutive in bit order: byte 4 = 0x05 adds 1317 and 1319, and wordB
    // bit 0x200 adds 1326.
    for (int k = 0; k < 8; ++k)
        if (s.byte4 & (1u << k)) l.Add(1317 + k);
    for (int k = 0; k < 5; ++k)
        if (s.wordB & (0x100u << k)) l.Add(1325 + k);
}

// Some word A bits only open the details in other words: 0x200 opens byte 4 and word B, 0x8000 and
// 0x20000 open bits of word C. Details without their opening bit are ignored, and an opening bit
// without details adds no entry.
void ErrStsTextStd(ErrList& l, const Status& s)
{
    l.Bits(s.wordA, {{0x1, 1301},
                     {0x2, 1313},
                     {0x4, 1306},
                     {0x8, 1304},
                     {0x10, 1305, 1312},
                     {0x20, 1306},
                     {0x40, 1307},
                     {0x80, 1308},
                     {0x100, 1309}});
    if (s.wordA & 0x200) ErrStsTextExt(l, s);
    l.Bits(s.wordA, {{0x400, 1315}, {0x800, 1316}, {0x1000, 1316}});
    if ((s.wordA & 0x8000) && (s.wordC & 0x1)) l.Add(1338);
    if (s.wordA & 0x20000) l.Bits(s.wordC, {{0x4, 1339}, {0x8, 1340}});
    l.Bits(s.wordA, {{0x40000, 1342, 1345}});
    // Bits without a text of their own, reported once.
    if (s.wordA & (0x10000u | 0x80000u | 0xFFF00000u)) l.Add(1341);
}

void ErrStsText4Sub2(ErrList& l, const Status& s)
{
    ErrStsTextStd(l, s);
}

using Renderer = void (*)(ErrList&, const Status&);

// The top bit of the family is masked off, so 0x82 is treated as family 2. A null result, for
// family 4 with a subtype other than 1 to 3, means there is no bit table, and the caller then
// reports 1341.
Renderer ChooseRenderer(uint8_t family, uint8_t subType)
{
    switch (family & 0x7F) {
        case 2:
            if (subType == 1) return ErrStsText2Sub1;
            if (subType == 3 || subType >= 5) return ErrStsText2Sub3;
            return ErrStsTextStd;
        case 1:
        case 18:
            if (subType == 3) return ErrStsText1Sub3;
            if (subType >= 6) return ErrStsText1Sub6;
            return ErrStsText1;
        case 4:
            if (subType == 1) return ErrStsText4Sub1;
            if (subType == 2) return ErrStsText4Sub2;
            if (subType == 3) return ErrStsText4Sub3;
            return nullptr;
        case 6:
            return ErrStsText6;
        case 3:
            return ErrStsText3;
        default:
            return ErrStsTextStd;
    }
}

}  // namespace

std::string ErrStsTextOf(uint8_t family, uint8_t variant, uint8_t subType,
                         std::span<const uint8_t, 12> errSts, int16_t lineMode)
{
    const Status s{Le32(errSts, 0), errSts[4], static_cast<uint16_t>(errSts[4] | (errSts[5] << 8)),
                   Le32(errSts, 8), variant};
    if (s.wordA == 0) return {};
    const bool oneLine = lineMode != 0;
    // Both separators are two characters long, which the trimming below relies on. Only the
    // one-line form is trimmed; the other keeps the line break after its last entry.
    ErrList list(oneLine ? ", " : "\r\n");
    if (Renderer render = ChooseRenderer(family, subType)) render(list, s);
    std::string& text = list.Text();
    if (oneLine && !text.empty()) text.resize(text.size() - 2);
    if (text.empty()) return GetResString(1341);
    return text;
}

std::string GetErrStsText(int16_t pjIndex, int16_t lineMode)
{
    if (!PjIndexValid(pjIndex)) throw std::out_of_range("projector record index outside the table");
    const PjInfo& pj = PjInfoTbl[static_cast<size_t>(pjIndex)];
    return ErrStsTextOf(pj.SetInfo.Family, pj.SetInfo.Variant, pj.SetInfo.SubType, pj.ErrSts, lineMode);
}
