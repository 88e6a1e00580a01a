#pragma once

// The wear, FPO, mark and speed-limit tables of the curve statements: for each statement its column header and
// the rows of one curve, as the curve walk of the statement calls them (CurveExportFrame.h). Numbers follow the
// page's fixed-point notation with the decimals each column sets; way positions print as "12 км 346 м".

#include "uilib/htmlexport/CurveExportFrame.h"

// Wear of the loaded and the unloaded rail and the gauge of each picket of a curve, with its order and
// restricted speeds ("Попикетный износ на кривых").
extern const VCurveTable PICKET_WEAR_TABLE;
// The same by rail link ("Позвеньевой износ на кривых").
extern const VCurveTable LINK_WEAR_TABLE;
// Metres of the curve per 1 mm class of the loaded-rail wear ("Распределение износа на кривых").
extern const VCurveTable WEAR_DISTRIBUTION_TABLE;

// Stretches of both rails over every whole-millimetre threshold ("Участки износа, превышающие порог").
extern const VCurveTable WEAR_THRESHOLD_TABLE;
// Stretches of the outer-face wear of the thrust rail over EXT_WEAR_THRESHOLD ("Участки износа нерабочей грани
// упорной нити, превышающие порог").
extern const VCurveTable OUTER_WEAR_TABLE;
// Stretches of both rails in the wear ranges 5...12, 12...15, 15...20 and above 20 mm, side by side; a curve
// without any is left out ("Участки износа с превышением порогов 5/12/15/20 мм").
extern const VCurveTable WEAR_RANGE_TABLE;

// The speed areas of a curve cut at kilometre starts, with the admissible speeds of its leading category and
// the accelerations behind them ("Участки ФПО на кривых").
extern const VCurveTable FPO_TABLE;

// The plan and level marks of a curve with their way position and GPS position ("Метки кривых", "Метки
// модельных кривых").
extern const VCurveTable CURVE_MARKS_TABLE;

// Per picket of a curve the order speed of each category against its speeds by unbalanced acceleration, by the
// elevation ramp and by its rate of change, a lower admissible speed in bold ("Пикеты с ограничением скорости").
extern const VCurveTable PICKET_SPEED_LIMIT_TABLE;
