#pragma once

// One table row to write: its columns and values, turned into the text of an insert, select or update
// statement, and the values that travel beside the text as bound parameters.
//
// Values are bound: each becomes a "?" placeholder and a bound value, so no text from a ride file (names, codes,
// comments) can change a statement, and rows of one kind give one statement text, which the database layer
// prepares once per transaction. Numbers travel as the exact numbers their SQL literals would be (a double as
// its decimal digits with the given scale, so the column stores what the literal stored), texts and dates as
// texts in the connection's character set. Only SQL expressions and NULL are written into the text. Bound
// columns keep the order in which they were added and come before the literal columns, which are ordered by
// name byte for byte.

#include "dblib/dblib/VIBField.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class VDateTime;

class VDbRowWriter
{
public:
    // Clears every column (bound and literal) and names the table of the next row.
    void Assign(const std::string& table);
    const std::string& GetTable() const { return table; }
    bool IsEmpty() const { return bound.empty() && literals.empty(); }
    bool HasColumn(const std::string& column) const;

    // Each add returns false and changes nothing when the column is already there: the first value wins.
    bool AddInt(const std::string& column, std::int64_t value);
    bool AddBool(const std::string& column, std::uint8_t value);
    // Fixed notation with the given number of decimals. A magnitude above 1E30 throws "Слишком большое
    // значение"; a NaN or an infinite value throws "Недопустимое значение" (it has no SQL number).
    bool AddDouble(const std::string& column, double value, int decimals);
    // As AddDouble, but a NaN or an infinite value is stored as NULL: for columns where "no value" is meant.
    bool AddDoubleOrNull(const std::string& column, double value, int decimals);
    // Texts are bound values; the narrow form is in the local code page.
    bool AddString(const std::string& column, const std::string& value);
    bool AddWideString(const std::string& column, const std::wstring& value);
    // The text "YYYY-MM-DD hh:mm:ss".
    bool AddDate(const std::string& column, const VDateTime& value);
    bool AddProgramVersionAndDate(const std::string& column);
    bool AddProgramVersion(const std::string& column);
    // The SQL text as it stands (a sub-select, NULL); it gives no condition of a select.
    bool AddExpression(const std::string& column, const std::string& expression);
    // An SQL expression whose "?" placeholders take the texts, in order, as bound values (a sub-select by
    // codes from a ride file).
    bool AddBoundExpression(const std::string& column, const std::string& expression,
                            const std::vector<std::wstring>& texts);
    // Takes the field's buffers over; on a duplicate name the field is left as it was.
    bool AddParameter(const std::string& column, VIBField& value);

    // Cuts the bound texts of the columns named in the map to at most that many characters; CP1251, the
    // connection's character set, holds every character in one byte, so a cut never splits one.
    void LimitTexts(const std::map<std::string, std::size_t>& lengths);

    const std::vector<VIBField>& GetValues() const { return values; }
    // The bound values moved out, for a caller that keeps a built statement's values without the row; the row is
    // left without columns, as Assign leaves it.
    std::vector<VIBField> TakeValues();
    std::string BuildInsert() const;
    std::string BuildSelect(const std::string& selectList) const;
    std::string BuildUpdate(const std::string& condition) const;

private:
    bool AddLiteral(const std::string& column, const std::string& text);
    bool AddText(const std::string& column, const std::wstring& text);
    bool AddBound(const std::string& column, VIBField&& value);
    void MakeRoom();

    // What of the columns AppendColumns gives.
    enum class VColumnPart
    {
        // The names, as the insert's list of columns.
        Names,
        // The placeholders of the bound columns and the literals, as the insert's list of values.
        Values,
    };
    // Appends the part of every column, the bound ones in their order then the literals, separated by commas.
    void AppendColumns(std::string& text, VColumnPart part) const;

    struct VBound
    {
        std::string name;
        // "?", or the bound expression in parentheses.
        std::string placeholder;
    };

    std::string table;
    std::vector<VBound> bound;
    std::vector<VIBField> values;
    // Per bound value: the column whose text it is, for LimitTexts (empty for other values), and the text.
    std::vector<std::string> valueColumns;
    std::vector<std::optional<std::wstring>> boundTexts;
    std::map<std::string, std::string> literals;
};

// The double in fixed notation with the decimals, in the classic C locale.
std::string FormatSqlDouble(double value, int decimals);
// The bound value of a number written as FormatSqlDouble writes it: a 64-bit integer scaled by the decimals, as
// the server reads that literal. The server refuses a literal whose digits do not fit 64 bits (a double of 1E13
// with 6 decimals); such a value is bound as the double the text stands for.
VIBField MakeSqlNumberField(const std::string& literal);
// "YYYY-MM-DD hh:mm:ss".
std::string FormatSqlDateTime(const VDateTime& value);
