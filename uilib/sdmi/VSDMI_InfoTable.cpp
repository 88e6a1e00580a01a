/*
 * Writes the semicolon-separated index of a part's section files and encodes the 16-bit fields of
 * those files' records. Opening fixes the column set and the direction, way and step that each row
 * repeats; rows then go through the stream it made, so a row method needs a successful opening
 * before it, and the one of the same table.
 */
#include "uilib/sdmi/VSDMI_InfoTable.h"

#include <algorithm>
#include <cmath>

#include "calclib/dataset/VDataSet.h"

void VSDMI_InfoTable::Open(const std::wstring& stagingFolder, const std::wstring& fileName, const std::wstring& header,
                           const std::wstring& directionText, const std::wstring& wayText, double step)
{
    // The earlier table is closed first, and the new stream is kept only after its check, so a
    // throw leaves no table open.
    stream.reset();
    auto created = std::make_unique<VSDMI_CSV>(stagingFolder + fileName);
    CheckSdmiFileCreated(*created, fileName);
    stream = std::move(created);
    rows = 0;
    direction = directionText;
    way = wayText;
    meanStep = step;
    *stream << header << L"\n";
}

void VSDMI_InfoTable::OpenIkarInfo(const std::wstring& stagingFolder, const std::wstring& directionText,
                                   const std::wstring& wayText, double step)
{
    Open(stagingFolder, L"ikarinfo.csv", L"Direction;Way;num;Km;m;sm;deltaT;Spd_n;nextnum;ndat;fname;Lat;Lon;Alt",
         directionText, wayText, step);
}

void VSDMI_InfoTable::OpenTapeInfo(const std::wstring& stagingFolder, const std::wstring& directionText,
                                   const std::wstring& wayText, double step)
{
    Open(stagingFolder, L"tapeinfo.csv", L"Direction;Way;num;Km;m;sm;deltaT;normw;iscoord;nextnum;fname;Lat;Lon;Alt",
         directionText, wayText, step);
}

void VSDMI_InfoTable::WriteRowStart(const VWayCoord& start)
{
    *stream << direction << L";" << way << L";" << rows << L";" << start.km << L";" << FormatSdmi("%0.0f", start.m)
            << L";0;" << FormatSdmi("%0.1f", meanStep * 100) << L";";
}

void VSDMI_InfoTable::WriteIkarInfoRow(const std::wstring& fileName, const VWayCoord& start, float speed,
                                       const VGpsRecord& gps)
{
    WriteRowStart(start);
    *stream << FormatSdmi("%0.2f", speed) << L";" << rows + 1 << L";0;" << fileName << L";"
            << FormatLatLonAlt(gps, false) << L"\n";
    ++rows;
}

void VSDMI_InfoTable::WriteTapeInfoRow(const std::wstring& fileName, const VWayCoord& start, const VGpsRecord& gps)
{
    WriteRowStart(start);
    *stream << L"1520;;" << rows + 1 << L";" << fileName << L";" << FormatLatLonAlt(gps, false) << L"\n";
    ++rows;
}

std::int16_t SdmiDataField(double value, double scale)
{
    const double scaled = std::round(value * scale);
    // std::clamp would let NaN through, and casting that to an integer is undefined.
    if (std::isnan(scaled))
        return SDMI_NO_VALUE;
    // The upper limit is 32766, so a huge value never reads as the no-value mark: 40000 gives
    // 32766.
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, static_cast<double>(SDMI_NO_VALUE - 1)));
}

void PutSdmiDataField(std::string& record, std::int16_t value)
{
    // Unsigned bits keep the shift free of the sign: -2 is 0xFFFE, stored as FF FE.
    const auto bits = static_cast<std::uint16_t>(value);
    record.push_back(static_cast<char>(bits >> 8));
    record.push_back(static_cast<char>(bits & 0xFF));
}
