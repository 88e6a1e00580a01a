#pragma once

// The dates of the passport files into Firebird date values.

#include <ibase.h>

#include <string>

// The Firebird date of a day of the calendar (the caller vouches that it is one).
ISC_DATE SqlDate(int year, int month, int day);

// A date written year (four digits), month and day (two digits each) with single separators, anything after the
// day ignored, into the Firebird date value; false when a part is no number or the date is not in the calendar.
bool TextToSqlDate(const std::wstring& text, ISC_DATE& date);
