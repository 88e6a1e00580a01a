#pragma once

// The export files of a graph's points: the points as x, y lines, their amplitude spectrum and their
// statistics. Only the points whose x lies in the interval take part (an x equal to a closed end counts as
// inside). The files are narrow text, the name converted to the local code page, any old content replaced.
// A file that cannot be opened or written throws VSimpleException naming it.

#include <string>

#include "baselib/types/VRange.h"

class VAprinfo;
class VDataProvider;

// One line "x, y" per point, fixed notation with CSV_PRECISION digits after the point; no header.
void SavePointsAsCsv(const VDataProvider& provider, const std::wstring& file, const zel::interval<double>& range);

// "w[1/m], A[mm]", then one line "w, A" (6 digits after the point) for every wave number of the amplitude
// spectrum of the points but the constant term.
void SavePointsSpectrum(const VDataProvider& provider, const std::wstring& file, const zel::interval<double>& range);

// The header "размер, мин., макс., ср., СКО, k" (Windows-1251), then one line: the number of points, the
// smallest and the largest y, the mean, the population standard deviation and the slope of the least-squares
// line of y over x, in CSV_PRECISION digits. With no point the minimum is the no-value marker, the maximum its
// negative and the mean not a number.
void SavePointsStatistics(const VDataProvider& provider, const std::wstring& file, const zel::interval<double>& range);
// The header "Начало (м), Км, м, Профиль (см), Конец (м), Км, м, Профиль (см), Уклон/Радиус, Длина (м)", then for
// every slope element whose start lies in the range (point i is element i: x and y its start, the sizes its run
// and rise, the label its gradient or radius text) its start x, kilometre and metre of the passport, start height,
// end x, kilometre, metre and height, label and whole length, in 12 significant digits; Windows-1251 text.
void SaveSlopesAsCsv(const VDataProvider& slopes, const VAprinfo& aprinfo, const std::wstring& file,
                     const zel::interval<double>& range);
