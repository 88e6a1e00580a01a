#pragma once

// The parameters that a whole-ride evaluation loads from the ride file before its frame pass.

class VAprinfo;
class VDataSet;

// ABS_COORD and CORRUPT, without which no frame can be evaluated; false, with the log error of the one that fails
// ("Не удалось загрузить абсолютную координату из файла …", "Не удалось загрузить отбраковку параметров из файла …").
bool LoadRequiredParameters(VDataSet& dataSet);
// The measured channels the stages read, in ascending code order; a channel the file lacks stays absent. The
// gap, time and temperature channels of the rail profile meter and the joint inspection only when asked for. False,
// with the log error of the block's text, when the file holds the block of a channel that cannot be read (damaged or
// cut short): the ride is not evaluated as if it had no such channel.
bool LoadEvaluationParameters(VDataSet& dataSet, bool gapAndTimeChannels);
// The loads of a re-decoding after the required ones: the evaluation channels with the gap and time ones, GRADIENT
// turned over for a run against the ride (reverse), and the jaggy channels where instruction 436 applies the plan and
// profile oversteps on a way with special speeds. The jaggy channels follow the passport of the run, which may be
// the ride file's copy rather than the data set's. A second call loads nothing more; with reverse it turns GRADIENT
// back. False as the evaluation channels' load is.
bool LoadRedecodeParameters(VDataSet& dataSet, const VAprinfo& aprinfo, bool reverse);
