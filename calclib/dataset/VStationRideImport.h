#pragma once

// Import of a measurement file (.inm) of the measuring computer into a station ride file (.s4f): the frames
// whose coordinate advances plausibly become the ride, with its parameters, operator and magnetic-gap marks, a
// default a-priori description and a history line.

#include <string>

#include "baselib/folders/VFileName.h"

class VProgressInterface;

// What the import dialog has chosen: where the new file goes, the station place and the measurement file.
struct VStationRideFileInfo
{
    VFileName targetFile;
    std::wstring roadCode;
    std::wstring stationCode;
    std::wstring stationName;
    std::wstring park;
    std::wstring way;
    VFileName measurementFile;

    // Empties the place and points the target at the user profile folder with no name; the measurement file
    // stays.
    void Clear();
    void ClearMeasurementFile();
    // Once road, station and way are known: the target goes into the folder under the first free name
    // "St" station "_" way "_" seconds-since-1970 in base 36 ".s4f". Nothing changes while one of them is empty.
    void MakeStationRideFileName(const std::wstring& folder);
};

// What the import returns when the program's end stopped it: no ride file was written.
inline constexpr const wchar_t* StationRideImportStoppedText = L"Импорт измерений прерван: программа завершает работу";

// Empty on full success; "Участки с некорректной координатой (часть измерений пропущена)" and the left-out
// sections ("a - b", one a line) when frames were dropped; otherwise the reason no ride file was written.
// Exceptions of the data set and the file layer pass through. The progress window (may be null) is shown while the
// file is read, at its first frame and then every few thousand frames of each pass; once it is cancelled (the
// program asked to end) the import stops there with StationRideImportStoppedText, before the ride file is made.
std::wstring ImportMeasurementsToS4F(const VStationRideFileInfo& info, const std::wstring& carNumber,
                                    VProgressInterface* progress = nullptr);
