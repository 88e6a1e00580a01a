#pragma once

// The passport rows of the period and station way pages on the table pages' structure (TablePagesFixture.h), beside
// the other families' rows of the same ways: distance section periods of the main ways 100/1 (1970-01-01 and
// 2019-01-01) and 100/2, a switch period of 100/1, GNSS periods without a start date (on 100/1 beside its first
// period), the speed projects of 100/2 (two rows of one variant), repair projects (one of 100/1 without its
// enumeration values, one of 100/2 with all of them), a line class and curve break points of 100/1; on station 1001
// the parks "Парк А" (ways 1 and 2, objects "Св2" and "Стр1", a binding with a function and a non-standard picket on
// way 1) and "Парк Б" (without a type; way 1, object "Стр9"). Two periods of one way with equal dates (of two train
// types) are those of WayObjectPages.h.

// The rows, created and committed with the fixture's structure, before a test's transaction starts.
void CreatePeriodPagesData();
