#pragma once

// The rows of the section, switch and kilometre pages on way 1 of direction 200 of the pages' fixture, over its
// units (road 10, its distance ПЧ-1 with ПЧУ У1, ПД П1, ПДБ Б1, NOD Н1, station 1001). Each
// period table has the periods 2010-03-01 and 2020-06-01 on the way (the newer is listed first):
// - 2020: a section of each kind from km 100 (station section: axis 100 km 100 m, displayed as "Станция"), the
//   kilometre 101 of 1050 m, switches at 5 km 100 m (mark "1/9"), 300 m ("1/13") and 500 m (no mark, side,
//   direction or display type) and a crossing at 5 km 200 m ("1/11");
// - 2010: a distance section from km 200 and a crossing at 5 km 100 m, the place of a switch of 2020.
// The cross marks are 9 "1/9", 11 "1/11", 13 "1/13"; the switch directions 1 "пошерстная", -1 "противошерстная", 0
// "нет"; display types "Станция" (number 1), "Стрелка" (9), "Пересечение" (11) (TablePagesFixture.cpp).

#include <string>

// The rows, created and committed with the fixture's structure (TablePagesFixture.h), before a test's transaction
// starts.
void CreateSectionData();

// The SQL subselect of the period of the way in the period table with the start date ("2020-06-01").
std::string SectionPeriod(const std::string& periodTable, const std::string& startDate);
