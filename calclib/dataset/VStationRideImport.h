#pragma once

// Import of a measurement file (.inm) of the measuring computer into a station ride file (.s4f): the frames
// whose coordinate advances plausibly become the ride, with its parameters, operator and magnetic-gap marks, a
// default a-priori description and a history line.

#include <cstdint>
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
    // The second whose name MakeStationRideFileName gave the target; -1 for a target the caller named itself.
    std::int64_t nameSecond = -1;

    // Empties the place and points the target at the user profile folder with no name; the measurement file
    // stays.
    void Clear();
    void ClearMeasurementFile();
    // Once road, station and way are known: the target goes into the folder under the first free name
    // "St" station "_" way "_" seconds-since-1970 in base 36 ".s4f" (NameAt), the name the import claims first.
    // Nothing changes while one of them is empty.
    void MakeStationRideFileName(const std::wstring& folder);
    // The name of the station ride made in the second.
    std::wstring NameAt(std::int64_t second) const;
};

// What the import returns when the program's end stopped it: no ride file was written.
inline constexpr const wchar_t* StationRideImportStoppedText = L"Импорт измерений прерван: программа завершает работу";
// What it returns when the program's end came once the ride file was saved: the file, whole, stays, and the caller
// does nothing more with it (its lists are not read again: the next start finds the file in the folder).
// "Импорт измерений прерван: программа завершает работу, файл сохранён: /rides/St2000_3_1A2B3C.s4f"
std::wstring StationRideKeptText(const std::wstring& file);

// The ride file takes a name claimed in the target's folder (ClaimFreeName, held until the file is saved whole): the
// target named by MakeStationRideFileName when nobody has taken it meanwhile, else the first free one of a later
// second, so that a second program importing into the folder at once keeps its file and this one its own; info's
// target becomes the name taken. A target the caller named itself (nameSecond -1) is written as named.
// Empty on full success; "Участки с некорректной координатой (часть измерений пропущена)" and the left-out
// sections ("a - b", one a line) when frames were dropped; otherwise the reason no ride file was written.
// Exceptions of the data set and the file layer pass through. The progress window (may be null) is shown while the
// file is read, at its first frame and then every few thousand frames of each pass; once it is cancelled (the
// program asked to end) the import stops there with StationRideImportStoppedText, before the ride file is made. The
// window is looked at once more after the save: cancelled then, the import returns StationRideKeptText (and the gaps
// after it), the file kept.
std::wstring ImportMeasurementsToS4F(VStationRideFileInfo& info, const std::wstring& carNumber,
                                    VProgressInterface* progress = nullptr);
