#pragma once

// The parameters that a whole-ride evaluation loads from the ride file before its frame pass.

class VDataSet;

// ABS_COORD and CORRUPT, without which no frame can be evaluated; false, with the log error of the one that fails
// ("Не удалось загрузить абсолютную координату из файла …", "Не удалось загрузить отбраковку параметров из файла …").
bool LoadRequiredParameters(VDataSet& dataSet);
// The measured channels the stages read, in ascending code order; a channel the file lacks stays absent. The
// gap, time and temperature channels of the rail profile meter and the joint inspection only when asked for.
void LoadEvaluationParameters(VDataSet& dataSet, bool gapAndTimeChannels);
