#pragma once

// The station way pages: "Станции" -> "Парки" -> "Станционные пути" and "Объекты ст. путей" -> "Привязки объектов
// ст. путей" and "Нестандартные пикеты" -> "Функции привязки". A parent is found by the keys of the rows above it: a
// park by its name within its station (by code), a station way by its code within the park, a binding by the
// object's text (its name, a blank and its type) on the way; the objects of bindings are those of the way's park.
// Every row is changed and deleted by its identifier; a row without an enumeration value is listed all the same.

#include "brenk/pages/VTablePage.h"

#include <vector>

std::vector<VMasterLink> StationWayLinks();
