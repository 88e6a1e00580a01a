#pragma once

// The administrative structure of the track database as table pages: the root grids "Дороги" and "Направления",
// and what choosing their rows fills below them: "Дороги" -> "НОД" -> "Дистанции" -> "ПЧУ" -> "ПД" -> "ПДБ",
// "Дороги" -> "Станции", "Направления" -> "Главные пути". A parent is found by the codes of the rows above, walking up
// to the road (a distance by its code and name within its NOD); a row is changed and deleted by its identifier.

#include "brenk/pages/VTablePage.h"

#include <vector>

// The templates of "Дороги" and "Направления", which no master gives them.
std::vector<VDetailPage> AdministrativeRootPages();
std::vector<VMasterLink> AdministrativeLinks();
