#pragma once
// Model tables of the ini file: the picture of each model and the models whose
// power-off is waited for.
#include <cstdint>
#include <string>
#include <vector>

struct PjModelRec {
    std::string ImageFile;
    std::string ModelText;
    bool IsSeries = false;
    uint8_t SeriesFamily = 255;
    uint8_t SeriesSubType = 0;
};

struct PjModelCode {
    uint8_t Family = 0;
    uint8_t Variant = 0;
    uint8_t SubType = 0;
};

extern std::vector<PjModelRec> ModelImageTbl;
extern std::vector<PjModelCode> PowerOffModelTbl;
extern int32_t PowerOffModelCount;

namespace core {

void BuildModelImageTable(const std::string& iniPath);
void BuildPowerOffModelList(const std::string& iniPath);

// Family number of a two-letter series code (upper case); 255 when unknown.
uint8_t SeriesFamilyOf(const std::string& code);

// Picture file name of a projector: the first matching entry, else the model
// name with ".jpg".
std::string ModelImageFile(const std::string& modelName, uint8_t family, uint8_t subType);
bool IsPowerOffModel(uint8_t family, uint8_t variant, uint8_t subType);

}  // namespace core
