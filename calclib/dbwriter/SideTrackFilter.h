#pragma once

// Whether a result at an absolute coordinate lies on an exit to a side track of the ride: the ride point
// nearest to it (clamped to the ends) is inside an exit entry of the sideway list. A ride whose coordinates
// or sideway list are not loaded has no such results.

class VDataSet;

bool IsOnSideTrackExit(VDataSet& ride, double coord);

// The warning of the writers that compute their results under the speeds by order, when those came from no
// passport: "Скорость по приказу отсутствует; расчет <what> будет произведен под скорость по умолчанию".
void WarnOfDefaultSpeeds(VDataSet& ride, const wchar_t* what);
