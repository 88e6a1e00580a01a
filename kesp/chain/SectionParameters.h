#pragma once

// The parameters that a ride file keeps frame by frame, written from the section's key files into the data set of
// one write (VSectionWrite.h): the frames the ride keeps, the corrupt marks, the measured values, the joints and the
// words, and the frames that short files lost marked corrupt.

#include <cstdint>

#include "kesp/chain/VSectionWrite.h"

namespace ride_file
{
// The frames of the ride file. A parameter whose lost frames the ride file can mark corrupt keeps its first
// frames, the rest marked; a parameter without corrupt marks has no way to say that a frame was not measured, so
// the ride ends at the last frame that every such parameter holds (the frames after it are dropped). Its file,
// when empty, holds no frame to keep: the parameter is left out instead.
std::uint64_t RideEnd(VSectionWrite& w);
// The corrupt mark words and the words of the PPR frames; the masks of the joints' hand-set marks with them.
void WriteCorruptArrays(VSectionWrite& w);
// The measured values, the joints, the GPS and the PPR values, in the order of their keys.
void WriteMeasuredParameters(VSectionWrite& w);
// The distance counter's words and those left out when their words are all equal.
void WriteWordParameters(VSectionWrite& w);
// The frames a short file lost are marked corrupt in the mark words that carry the parameter's flags: the ride
// file keeps a parameter's flags there.
void MarkLostFrames(VSectionWrite& w);
} // namespace ride_file
