#pragma once

// The re-decoding of a recorded ride: its frames go once more through the evaluation network assembled from the
// current detection options; the oversteps and kilometre results are reported into a fresh output folder under
// the spooler folder and, in save mode, stored back into the ride file with the zero lines, a history line and,
// when SAVE_POLICY_C4F asks for them, the tape images. The repair-estimate mode hands the oversteps, kilometres and
// geometry tape images to its caller; only the geometry sheet draws tape images then.
//
// It rebuilds the process-wide track situation and uses the option sets and the program log, so two re-decodings
// never run at the same time. Exceptions of the stages, the situation or the file layer reach the caller.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/types/VPicture.h"
#include "calclib/correction/BaseNameClaim.h"
#include "calclib/kmscore/VSheetStage.h"

class VAprinfo;
class VDataSet;
class VProgressInterface;

// The tape images that the sheet stage left in the subfolder "graph" of the image folder: the type letter, the
// kilometre and the image number of each, ordered by letter, then by image number.
struct VTapeImage
{
    std::wstring path;
    std::wstring letter;
    std::int32_t km = 0;
    std::int32_t number = 0;
};
std::vector<VTapeImage> ReadTapeImages(const std::wstring& imageFolder);
// The picture type of a tape letter: "G" 3, "X" 4, "E" 5, any other 0.
std::int32_t TapeImageType(const std::wstring& letter);

// "recalc.<pid>.<n>" in the temporary folder with the smallest n whose path does not exist yet; created, and held
// locked by the process until RemoveRecalcFolder, so that a later run knows it for one at work. The folders whose
// lock no run holds (those of killed runs) are removed first.
// VSimpleException "Не удалось создать папку" when that folder cannot be made.
std::wstring MakeRecalcFolderName();
// Every file below the folder, its subfolder "graph" and the folder itself; its lock goes with it.
void RemoveRecalcFolder(const std::wstring& folder);

// The output folder name: "%04i.%02i.%02i %02i.%02i.%02i %s-%s" of the local time now, the direction code and the
// way name, "(ФПО)" after it in repair-estimate mode; every character a file name cannot hold becomes "_".
std::wstring MakeRedecodeFolderName(const std::wstring& dirCode, const std::wstring& wayName, bool repairMode);
// The base name of a run's files in the output folder: a run that starts within the second of another run of the
// same way (or in a second an earlier run took, the clock set back) takes the next second from startTime on that
// nobody has used yet, so that it never writes over or appends to the other run's files. The name is claimed by its
// passport page "_aprinfo.html" (ClaimFreeBaseName), which the run's page then takes the place of.
// VSimpleException "Не удалось создать файл" when the folder refuses it.
std::wstring ClaimBaseName(const VAprinfo& aprinfo, const std::wstring& outputFolder, std::int64_t startTime);

// True when the run went through; false when ABS_COORD or CORRUPT does not load (nothing written then), when the
// requested save failed, when no kilometre was evaluated (every frame of the range corrupt in all its geometry
// channels, "Ни один километр не оценен: …"; a requested save is then not made) or when a workbook or a table of
// the output folder could not be written (after every other step; the errors are in the program log). Frames
// [firstFrame, endFrame) of the ride, end clipped to the frame count. A progress that is cancelled (its window's
// cancel, or the program asked to end) stops the run at its next frame: false, nothing stored into the ride file,
// the run's documents removed, outputFolder and imageFolder empty. The sheets come from the factory; an empty one
// runs without sheets. The kilometre scores of the run come out whatever the mode; the oversteps in repair-estimate
// mode or when they are saved.
bool RedecodeRide(bool save, bool repairMode, bool reverse, VDataSet& dataSet, VAprinfo& aprinfo,
                  VProgressInterface* progress, std::uint64_t firstFrame, std::uint64_t endFrame,
                  std::vector<VBasicOverstepPtr>& overstepsOut, std::vector<VKESPKmDataPtr>& kmResultsOut,
                  std::vector<VPicture>& tapeImagesOut, std::wstring& outputFolder, std::wstring& imageFolder,
                  const VSheetStageFactory& sheets);
