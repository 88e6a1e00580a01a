#pragma once

// The opening of a ride file by a command that goes through many files: a file that cannot be opened at all (the
// file layer's exception, logged here) is the same failure as one without its a-priori block, so the command
// reports it and goes on with the next file.

#include <string>

#include "c4flib/VMappedFile.h"

class VDataSet;

bool OpenRideFile(VDataSet& ride, const std::wstring& path, VFileOpenMode mode);
