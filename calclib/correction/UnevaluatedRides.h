#pragma once

// The recovered rides whose evaluation has not finished: a ride file written on board, at the start, from a section
// that a killed run left never got the evaluation of a finished ride. Each is marked in the folder (the private root
// of the ride directories) before the section it was written from goes, and unmarked once its evaluation has ended
// otherwise than cancelled, or a re-decoding has stored the results of the whole ride into the file, so that the
// start after one cut short (the program's end, the operator's cancel, a crash) evaluates it again and no start
// evaluates it once more after. A mark is a file of its own in the subfolder "unevaluated", written whole, that holds
// the ride file's path.

#include <filesystem>
#include <string>
#include <vector>

void MarkUnevaluatedRide(const std::filesystem::path& root, const std::wstring& rideFile);
// Removes the marks of the ride file, named by its path or by another path to the same file.
void UnmarkUnevaluatedRide(const std::filesystem::path& root, const std::wstring& rideFile);
// The ride files of the marks, in the order of the marks' names.
std::vector<std::wstring> UnevaluatedRides(const std::filesystem::path& root);
// The root of the marks: the program's temporary folder.
std::filesystem::path UnevaluatedRidesRoot();
