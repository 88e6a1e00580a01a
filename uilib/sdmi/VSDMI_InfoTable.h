#pragma once

// The info table of the binary data-section files of one SDMI part: ikarinfo.csv (ride comfort) or tapeinfo.csv
// (the GRK tapes), one row for each section file.

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/types/VWayCoord.h"
#include "uilib/sdmi/VSDMI_CSV.h"

struct VGpsRecord;

// The field value of the binary data-section files that stands for no value.
constexpr std::int16_t SDMI_NO_VALUE = 32767;
// The value times the scale, rounded half away from zero and kept within the 16-bit field below the no-value mark;
// a value that is not a number has none.
std::int16_t SdmiDataField(double value, double scale);
// Appends the field to the record, most significant byte first.
void PutSdmiDataField(std::string& record, std::int16_t value);

class VSDMI_InfoTable
{
public:
    // Each creates its file in the staging folder (a path ending in the separator) and writes the header; a file
    // that cannot be created throws VSimpleException "Ошибка" / "Не удалось создать файл ikarinfo.csv" (or
    // tapeinfo.csv). meanStep: the ride's mean coordinate step, m.
    void OpenIkarInfo(const std::wstring& stagingFolder, const std::wstring& direction, const std::wstring& way,
                      double meanStep);
    void OpenTapeInfo(const std::wstring& stagingFolder, const std::wstring& direction, const std::wstring& way,
                      double meanStep);
    // One row for the section file starting at the way coordinate; speed in km/h.
    void WriteIkarInfoRow(const std::wstring& fileName, const VWayCoord& start, float speed, const VGpsRecord& gps);
    void WriteTapeInfoRow(const std::wstring& fileName, const VWayCoord& start, const VGpsRecord& gps);
    // Flushes and closes the file.
    void Close() { stream.reset(); }

private:
    void Open(const std::wstring& stagingFolder, const std::wstring& fileName, const std::wstring& header,
              const std::wstring& direction, const std::wstring& way, double meanStep);
    // Direction, way, num, Km, m, sm and deltaT of the next row.
    void WriteRowStart(const VWayCoord& start);

    std::unique_ptr<VSDMI_CSV> stream;
    // Rows written so far: num of the next row.
    std::uint64_t rows = 0;
    std::wstring direction;
    std::wstring way;
    double meanStep = 0;
};
