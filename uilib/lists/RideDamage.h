#pragma once

// The damage of a ride file that a ride list could not read: the text that its row shows.

#include <functional>
#include <string>

class VDataSet;

// Opens the ride file for reading, with the kilometres of its a-priori data only (all a list row shows of it),
// and hands it to readFields. Empty when it went through; else "Файл поврежден: " and the reason of the error,
// its first letter small, without the error's details and source place (e.g. "Файл поврежден: неверный тип
// файла"). With logErrors the full text of the error goes to the program log as an error.
std::wstring ReadingDamage(const std::wstring& path, const std::function<void(VDataSet&)>& readFields,
                           bool logErrors);

// Whether the end of the file cuts one of its blocks short (a copy or a save cut off): the ride opens with what it
// holds, and its row carries the mark of a damaged file beside its fields.
bool IsCutShort(const VDataSet& data);
