#pragma once

// The suite's own SQL statements of the passport and result graphs, looked up by key (a graph description names
// "SPEEDS_PASS" instead of carrying SQL). Statements carry %NAME% placeholders: the option placeholders are bound
// by the lookup, the ride placeholders (%WAY_ID%, %TRAIL_DATE%, %START_ABS%, %END_ABS%, %TRAIL_ID%) are filled by
// whoever runs the statement, through the helpers below. An option value reaches the server only as a bound
// parameter, and every text that comes from a ride goes in as an SQL string literal with its quotes doubled, so no
// file name, code or option value can change a statement.

#include <string>
#include <vector>

#include "dblib/dblib/VIBField.h"

class VDataSet;

// A statement with the values it takes, one per "?" of the text, in the order of the text.
struct VNamedQuery
{
    std::wstring text;
    std::vector<VIBField> params;
};

// The statement of the key with its option placeholders bound (BindOptionPlaceholders), or an empty text for a
// key the table does not hold (keys compare exactly). The table is built once, on first use; the option values
// are read at each lookup.
VNamedQuery GetNamedQuery(const std::wstring& key);

// Each option placeholder of the statement, of the calculation and then the detection set (letter case ignored;
// '%KEY%' with its quotes when it stands as a text literal), becomes "cast(? as varchar(n))" with the option's
// value as that parameter's text, n its length. The other placeholders stay for the ride's values.
VNamedQuery BindOptionPlaceholders(const std::wstring& statement);

// The distances of a station ride's bound marks from its station-axis mark, cast to numeric(precision), e.g. "6,2".
std::wstring StationAxisDistancesStatement(const std::wstring& precision);

// Replaces every "%name%" in the text, letter case ignored, by the value.
std::wstring ReplacePlaceholder(const std::wstring& text, const std::wstring& name, const std::wstring& value);

// The text as an SQL string literal: in single quotes, every single quote inside doubled.
std::wstring SqlTextLiteral(const std::wstring& text);

// " (select ...) " of the adm_way id of a direction code and a way code, a blank before and after.
std::wstring WayIdSubselect(const std::wstring& directionCode, const std::wstring& wayCode);

// The id of the ride registered under the file name, from msr_trail (main-way rides) or stw_trail (station
// rides): "select id from <table> where filename='<name>'", without parentheses.
std::wstring TrailIdSelect(bool stationRide, const std::wstring& fileName);

// Fills %WAY_ID%, %TRAIL_DATE%, %START_ABS% and %END_ABS% from the ride's header and coordinates, in that order.
std::wstring FillRidePlaceholders(const std::wstring& statement, VDataSet& ride);
