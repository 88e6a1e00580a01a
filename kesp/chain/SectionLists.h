#pragma once

// The lists that a ride file keeps beside its frames, written from the section's files into the data set of one
// write (VSectionWrite.h): the operator's marks, the oversteps, the RFID tags, the sideways, the zero lines and the
// sheets of the tape.

#include "kesp/chain/VSectionWrite.h"

namespace ride_file
{
void WriteOperatorMarks(VSectionWrite& w);
// The oversteps found on the frames the ride keeps.
void WriteOversteps(VSectionWrite& w);
// The tags, placed by the distances of their frames.
void WriteRfidTags(VSectionWrite& w);
void WriteSideways(VSectionWrite& w);
void WriteZeroLines(VSectionWrite& w);
// The sheets that the graph-sheet stage left in the section's "graph" folder.
void WriteTapePictures(VSectionWrite& w);
} // namespace ride_file
