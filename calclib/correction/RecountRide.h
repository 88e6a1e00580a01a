#pragma once

// The recount of a ride file with corrections: the absolute coordinate shifted and stretched, the system coordinate
// of the joint inspection shifted, and any numeric parameter given a zero offset and a scale factor, each change
// with its history line; then the ride is saved into its own file. The values are texts as the user typed them
// (decimal comma accepted); a coordinate text of "0", an offset of "0" and a scale of "1" leave their part alone.

#include <cstdint>
#include <string>
#include <vector>

class VDataSet;

struct VRecountRow
{
    std::int32_t code = 0;
    std::wstring offset = L"0";
    std::wstring scale = L"1";
};

struct VRecountCorrections
{
    std::wstring shift = L"0";   // m
    std::wstring stretch = L"0"; // m per km
    std::wstring sysCoord = L"0";
    std::vector<VRecountRow> rows;
};

// The rows the ride offers: its correctable parameters that the file holds, in ascending code order.
std::vector<VRecountRow> RecountRows(VDataSet& ride);

// Every text is converted, and every parameter to correct loaded with the history, before anything changes: a
// text that is no number (std::invalid_argument naming the text) or a parameter or history that does not load
// (std::runtime_error with the data set's error text) leaves the ride as it was, and a second attempt applies
// nothing twice. False when the save fails, with the data set's error text.
bool RecountRide(VDataSet& ride, const VRecountCorrections& corrections);
