#pragma once

// The fields of a line of an outside text file and their numbers. Where a field can be empty each separator ends
// one field, so an empty field keeps its place and the fields behind it do not move up; only blank-separated files,
// whose fields cannot be empty, take a run of blanks as one separator. Numbers are read in the classic "C" form and
// the whole field must be the number.

#include <optional>
#include <string>
#include <vector>

// Splits at every character of the separators; "a;;b" gives three fields. A final CR is dropped.
std::vector<std::string> SplitFields(const std::string& line, const char* separators);
// Splits at runs of blanks and tabs, leading and trailing ones ignored.
std::vector<std::string> SplitBlankFields(const std::string& line);

// The whole field as a number of the type (int, float or double); nothing for an empty field, trailing characters,
// a value out of the type's range, or not-a-number text.
template <class T> std::optional<T> ParseNumber(const std::string& field);
