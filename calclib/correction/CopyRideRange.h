#pragma once

// Copying a range of a ride into a new file: a ride file of the source's kind or, for a target ending ".inm", a
// measurement file. The range is a way section, given exactly or as whole kilometres of the passport data stored
// in the source file.

#include <cstdint>
#include <string>

#include "baselib/types/VWayCoord.h"

class VDataSet;
class VProgressInterface;

// "copy_of_" and the source's file name without its extension, in the source's folder.
std::wstring ProposedCopyName(const std::wstring& sourceFile);

// From the start of the first kilometre to the end of the last, by the kilometre list of the passport data stored
// in the source file; throws, with the text of the failed load, when the file has no passport that reads.
VWaySection WholeKilometres(VDataSet& source, std::int32_t firstKm, std::int32_t lastKm);

// Empty when the target may take a copy of the source file, else "Имя копируемого файла не должно совпадать с
// именем исходного": the same text, or another name of the same existing file (a link, a relative path), which
// the copy would overwrite while it reads it.
std::wstring CheckCopyTarget(const std::wstring& sourceFile, const std::wstring& target);

// Empty on success, else the text to show: the target is the source (CheckCopyTarget), the range holds no frame
// of the ride (nothing is written then), a measurement file that cannot be written ("Указанный файл недоступен
// для записи") or the new ride's save error. The developer setting TEST_COPYPARAM copies by reading the source
// file again.
std::wstring CopyRideRange(VDataSet& source, const std::wstring& target, const VWaySection& range,
                           VProgressInterface* progress);
