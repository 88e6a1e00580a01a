#pragma once

// The PPR file and frame codes of every frame copied from another recording of the same run into a ride file, the
// frames of the two matched by the odometer pulse counter (DPP).

#include <cstdint>
#include <optional>
#include <string>

class VProgressInterface;

struct VPprCodeLoad
{
    // Frames whose codes were already those of the source.
    std::uint64_t matches = 0;
    // Frames that took the codes of a source frame.
    std::uint64_t loads = 0;
    // The summary added to the receiver's history and logged.
    std::wstring text;
};

// Each receiver frame takes the codes of the source frame at or beyond its counter value in the source's counter
// order; a frame whose counter lies outside the source's range keeps its codes. Refusals go to the program log at
// error level, and nothing is written: the source is the receiver ("Источник и приемник совпадают"), the source lacks
// DPP, PPR_DPP, PPR_FILE_CODE or PPR_KADR_CODE ("В источнике нет необходимых параметров"), the receiver DPP or
// PPR_DPP ("В приемнике нет необходимых параметров"). Counters of different lengths are a warning. The receiver is
// saved with the summary in its history; a ride that cannot be opened or saved is a VSimpleException. The progress
// (which may be null) counts the receiver's frames; the program's end seen at it (ProgramEndsAtStep) stops the load
// before the save with a warning, the receiver as it was.
std::optional<VPprCodeLoad> LoadPprFileCodes(const std::wstring& sourcePath, const std::wstring& receiverPath,
                                             VProgressInterface* progress);
