/*
 * Collects the columns of one table row and turns them into the text of an insert, select or
 * update with its bound values. Assign starts a row, the Add methods fill it, LimitTexts may cut
 * the texts, a Build method makes the statement, and TakeValues hands over the values last, since
 * it empties the row. Values are bound in the order of their question marks, while NULL and SQL
 * expressions are kept apart and written into the text. A column added twice keeps its first
 * value, and the second call returns false.
 */
#include "calclib/dbwriter/VDbRowWriter.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "baselib/version/ProgramVersion.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace
{
std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            text += separator;
        text += parts[i];
    }
    return text;
}
} // namespace

// Fixed notation without an exponent, which MakeSqlNumberField relies on: 1.5 with 6 decimals
// gives "1.500000". Negative decimals count as 0.
std::string FormatSqlDouble(double value, int decimals)
{
    // The digits printf's "%.*f" gives in the C locale, without a stream for every value of every row.
    char text[400];
    const auto written = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed,
                                       decimals < 0 ? 0 : decimals);
    // The largest double has 309 digits before the point, so the buffer runs out only with a very
    // large number of decimals; to_chars then reports an error instead of cutting the number.
    if (written.ec != std::errc())
        throw VSimpleException(L"Слишком большое значение", L"Число не умещается в запись");
    return std::string(text, written.ptr);
}

// Turns a decimal literal into an exact scaled integer: "12.500000" becomes 12500000 with scale
// -6. The literal may hold only a leading minus, digits and one point, since other characters are
// not checked. A number too large for 64 bits becomes a double; with 6 decimals that happens from
// about 9.22E12.
VIBField MakeSqlNumberField(const std::string& literal)
{
    const bool negative = !literal.empty() && literal.front() == '-';
    // The server takes -2^63 as a literal, but not 2^63.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t digits = 0;
    short scale = 0;
    bool fits = true;
    bool point = false;
    for (size_t i = negative ? 1 : 0; i < literal.size(); ++i)
    {
        const char c = literal[i];
        if (c == '.')
        {
            point = true;
            continue;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Checks before multiplying whether digits * 10 + digit stays within the limit. After
        // 922337203685477580 a 7 still fits, while an 8 fits only in a negative number.
        if (digits > (limit - digit) / 10)
            fits = false;
        // Once fits is false this may wrap round, which is defined for unsigned numbers, and the
        // result is no longer used.
        digits = digits * 10 + digit;
        if (point)
            --scale;
    }
    XSQLVAR entry{};
    // Both numbers are declared outside the branches because entry only points to them and they
    // must still exist when the field is built from it.
    std::int64_t exact = 0;
    double approximate = 0;
    if (fits)
    {
        // Negated as an unsigned number, since -2^63 has no positive counterpart in int64_t and a
        // signed negation would overflow.
        exact = static_cast<std::int64_t>(negative ? ~digits + 1 : digits);
        entry.sqltype = SQL_INT64;
        entry.sqlscale = scale;
        entry.sqllen = sizeof(exact);
        entry.sqldata = reinterpret_cast<char*>(&exact);
    }
    else
    {
        approximate = std::strtod(literal.c_str(), nullptr);
        entry.sqltype = SQL_DOUBLE;
        entry.sqllen = sizeof(approximate);
        entry.sqldata = reinterpret_cast<char*>(&approximate);
    }
    return VIBField(entry);
}

std::string FormatSqlDateTime(const VDateTime& value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%04i-%02i-%02i %02i:%02i:%02i", value.year, value.month, value.day, value.hour,
                  value.minute, value.second);
    return text;
}

// Clearing keeps the memory of the vectors, so one writer can be reused cheaply for many rows.
void VDbRowWriter::Assign(const std::string& name)
{
    table = name;
    bound.clear();
    values.clear();
    valueColumns.clear();
    boundTexts.clear();
    literals.clear();
}

// Build the statement first: afterwards the columns are gone and only the table name remains. The
// copy of the name keeps Assign from reading the member it is writing.
std::vector<VIBField> VDbRowWriter::TakeValues()
{
    std::vector<VIBField> taken = std::move(values);
    Assign(std::string(table));
    return taken;
}

// Names are compared exactly, so the same column in another letter case counts as a different one.
bool VDbRowWriter::HasColumn(const std::string& column) const
{
    if (literals.contains(column))
        return true;
    for (const VBound& entry : bound)
        if (entry.name == column)
            return true;
    return false;
}

// The text becomes part of the statement, so it must be SQL and not a plain value. The parentheses
// allow a subquery and do no harm round NULL.
bool VDbRowWriter::AddLiteral(const std::string& column, const std::string& text)
{
    if (HasColumn(column))
        return false;
    literals.emplace(column, "(" + text + ")");
    return true;
}

void VDbRowWriter::MakeRoom()
{
    // Room for the columns of most rows at once, instead of growing four lists column by column. Each list is looked
    // at: the values taken out with TakeValues leave that list alone without room.
    constexpr std::size_t columns = 8;
    const auto room = [](auto& list)
    {
        if (list.capacity() < columns)
            list.reserve(columns);
    };
    room(bound);
    room(values);
    room(valueColumns);
    room(boundTexts);
}

// values, valueColumns and boundTexts must grow together, as LimitTexts reads them by one index.
// The empty entries mark a value that is never cut. The column is checked before the move, so a
// refused value stays with the caller.
bool VDbRowWriter::AddBound(const std::string& column, VIBField&& value)
{
    if (HasColumn(column))
        return false;
    MakeRoom();
    bound.push_back({column, "?"});
    values.push_back(std::move(value));
    valueColumns.emplace_back();
    boundTexts.emplace_back();
    return true;
}

// Keeps the text and its column beside the parameter, so that LimitTexts can shorten it and make
// the parameter anew.
bool VDbRowWriter::AddText(const std::string& column, const std::wstring& text)
{
    if (HasColumn(column))
        return false;
    MakeRoom();
    bound.push_back({column, "?"});
    values.push_back(MakeTextParam(text));
    valueColumns.push_back(column);
    boundTexts.emplace_back(text);
    return true;
}

bool VDbRowWriter::AddInt(const std::string& column, std::int64_t value)
{
    if (HasColumn(column))
        return false;
    // The field that MakeSqlNumberField makes of the integer's literal, without writing and reading it.
    return AddBound(column, MakeInt64Param(value));
}

// The number is stored as given and not reduced to 0 or 1.
bool VDbRowWriter::AddBool(const std::string& column, std::uint8_t value)
{
    if (HasColumn(column))
        return false;
    return AddBound(column, MakeSqlNumberField(std::to_string(static_cast<unsigned>(value))));
}

bool VDbRowWriter::AddDouble(const std::string& column, double value, int decimals)
{
    if (HasColumn(column))
        return false;
    // Thrown with column and table named, since the database error would not point to the value. A
    // column already present returns false before this check.
    if (!std::isfinite(value))
        throw VSimpleException(L"Недопустимое значение", L"Значение поля " + StringToWString(column) + L" таблицы " +
                                                             StringToWString(table) + L" не является числом");
    if (std::fabs(value) > 1E30)
        throw VSimpleException(L"Слишком большое значение", L"Значение поля " + StringToWString(column) + L" таблицы " +
                                                                StringToWString(table) + L" превышает по модулю 1E30");
    return AddBound(column, MakeSqlNumberField(FormatSqlDouble(value, decimals)));
}

// Only NaN and the infinities become NULL; a finite value above 1E30 still throws in AddDouble.
bool VDbRowWriter::AddDoubleOrNull(const std::string& column, double value, int decimals)
{
    if (!std::isfinite(value))
        return AddLiteral(column, "NULL");
    return AddDouble(column, value, decimals);
}

bool VDbRowWriter::AddString(const std::string& column, const std::string& value)
{
    return AddText(column, StringToWString(value));
}

bool VDbRowWriter::AddWideString(const std::string& column, const std::wstring& value)
{
    return AddText(column, value);
}

// Bound as text in the form of FormatSqlDateTime, but without a column for LimitTexts, so it is
// never shortened.
bool VDbRowWriter::AddDate(const std::string& column, const VDateTime& value)
{
    if (HasColumn(column))
        return false;
    return AddBound(column, MakeTextParam(StringToWString(FormatSqlDateTime(value))));
}

bool VDbRowWriter::AddProgramVersionAndDate(const std::string& column)
{
    return AddText(column, GetProgramVersionAndDate());
}

bool VDbRowWriter::AddProgramVersion(const std::string& column)
{
    return AddText(column, GetProgramVersion());
}

bool VDbRowWriter::AddExpression(const std::string& column, const std::string& expression)
{
    return AddLiteral(column, expression);
}

// On success the value is moved out of the caller's field; when the column is already there, the
// field is left untouched.
bool VDbRowWriter::AddParameter(const std::string& column, VIBField& value)
{
    if (HasColumn(column))
        return false;
    return AddBound(column, std::move(value));
}

// The expression must hold as many question marks as there are texts, in the same order. One
// column can thus bring several values, so an index into bound is not an index into values.
bool VDbRowWriter::AddBoundExpression(const std::string& column, const std::string& expression,
                                      const std::vector<std::wstring>& texts)
{
    if (HasColumn(column))
        return false;
    bound.push_back({column, "(" + expression + ")"});
    for (const std::wstring& text : texts)
    {
        values.push_back(MakeTextParam(text));
        valueColumns.emplace_back();
        boundTexts.emplace_back();
    }
    return true;
}

// Cuts texts longer than their column: with a length of 20, a text of 25 characters keeps its
// first 20. Columns missing from the map stay whole. It has to run before TakeValues.
void VDbRowWriter::LimitTexts(const std::map<std::string, std::size_t>& lengths)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (!boundTexts[i])
            continue;
        const auto length = lengths.find(valueColumns[i]);
        if (length == lengths.end() || boundTexts[i]->size() <= length->second)
            continue;
        boundTexts[i]->resize(length->second);
        values[i] = MakeTextParam(*boundTexts[i]);
    }
}

std::string VDbRowWriter::BuildInsert() const
{
    // Made in place: an import builds the text of each of its rows.
    std::string text = "insert into " + table + " (";
    AppendColumns(text, VColumnPart::Names);
    text += ") values (";
    AppendColumns(text, VColumnPart::Values);
    text += ");";
    return text;
}

// Names and values are listed by the same walk, bound columns first and then literals, so the two
// lists of an insert match position by position.
void VDbRowWriter::AppendColumns(std::string& text, VColumnPart part) const
{
    const std::size_t start = text.size();
    const auto append = [&](const std::string& item)
    {
        // Compared with the length at the start, because the text already holds the beginning of
        // the statement; this way no comma precedes the first item.
        if (text.size() > start)
            text += ", ";
        text += item;
    };
    for (const VBound& entry : bound)
        append(part == VColumnPart::Names ? entry.name : entry.placeholder);
    for (const auto& [name, literal] : literals)
        append(part == VColumnPart::Names ? name : literal);
}

// Looks for rows equal to the bound columns. A literal NULL could not serve as a condition anyway,
// since "= NULL" is never true in SQL.
std::string VDbRowWriter::BuildSelect(const std::string& selectList) const
{
    std::vector<std::string> conditions;
    // Every bound column gives a condition, so the bound values match the placeholders of the text; the
    // literal columns (expressions and NULL) give none.
    for (const VBound& entry : bound)
        conditions.push_back(entry.name + " = " + entry.placeholder);
    return "select " + selectList + " from " + table + " where " + Join(conditions, " and ") + ";";
}

// The condition is inserted as it stands and follows the assignments, so the values of any
// question marks in it must be bound after those of the row.
std::string VDbRowWriter::BuildUpdate(const std::string& condition) const
{
    std::vector<std::string> assignments;
    for (const VBound& entry : bound)
        assignments.push_back(entry.name + " = " + entry.placeholder);
    for (const auto& [name, text] : literals)
        assignments.push_back(name + " = " + text);
    return "update " + table + " set " + Join(assignments, ", ") + " where " + condition + ";";
}
