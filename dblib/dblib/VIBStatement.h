#pragma once

// A prepared INSERT statement with named, typed input columns and columns returned by the insert. The text is
// generated from the declarations, prepared once, and every column's descriptor entry points straight into a
// typed value store that is reserved to its exact size before binding, so no slot moves while the statement
// lives. Every execution goes to the SQL trace with its values.

#include "dblib/dblib/VIBSqlda.h"
#include "dblib/dblib/VIBStatementCache.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

class VDateTime;
class VIBField;
class VIBDatabase;
struct VIBTransaction;

// The kind of a declared column.
enum VIBParamKind : int
{
    IB_PARAM_REQUIRED = 0,
    IB_PARAM_NULLABLE = 1,
    IB_PARAM_RETURNED = 2,
};

enum class VIBNullFlag
{
    Value,
    Null,
};

enum class VIBDirection
{
    Input,
    Output,
};

struct VIBParamInfo
{
    VIBParamKind kind = IB_PARAM_REQUIRED;
    short type = 0;
    std::uint64_t slot = 0;
    std::uint64_t nullSlot = 0;
    // Text types: the length the server describes for the column.
    short length = 0;
    // Scaled 32-bit integers: minus the number of decimals.
    short scale = 0;
};

class VIBStatement
{
public:
    // The transaction must outlive the statement.
    VIBStatement(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, std::string table);
    VIBStatement(const VIBStatement&) = delete;
    VIBStatement& operator=(const VIBStatement&) = delete;
    ~VIBStatement();

    void AddInt32(const std::string& name, VIBParamKind kind);
    void AddInt64(const std::string& name, VIBParamKind kind);
    void AddInt16(const std::string& name, VIBParamKind kind);
    void AddFloat(const std::string& name, VIBParamKind kind);
    void AddDouble(const std::string& name, VIBParamKind kind);
    // The length is replaced at Init by the one the server describes.
    void AddVarchar(const std::string& name, VIBParamKind kind, short maxLength);
    void AddTimestamp(const std::string& name, VIBParamKind kind);
    void AddChar(const std::string& name, VIBParamKind kind, short length);
    void AddDate(const std::string& name, VIBParamKind kind);
    void AddScaledInt32(const std::string& name, VIBParamKind kind, short decimals);

    // Generates the text, prepares it and binds the columns.
    void Init();

    void SetParamInt64(const std::string& name, std::int64_t value, VIBNullFlag null = VIBNullFlag::Value);
    void SetParamDouble(const std::string& name, double value, VIBNullFlag null = VIBNullFlag::Value);
    void SetParamFloat(const std::string& name, float value, VIBNullFlag null = VIBNullFlag::Value);
    void SetParamInt32(const std::string& name, std::int32_t value, VIBNullFlag null = VIBNullFlag::Value);
    void SetParamInt16(const std::string& name, std::int16_t value, VIBNullFlag null = VIBNullFlag::Value);
    void SetParamTimestamp(const std::string& name, const VDateTime& value, VIBNullFlag null = VIBNullFlag::Value);
    // The text in the connection's character set (CP1251).
    void SetParamString(const std::string& name, const std::string& value, VIBNullFlag null = VIBNullFlag::Value);
    // A fixed-text column (AddChar): the character in the connection's character set, the rest blank.
    void SetParamChar(const std::string& name, char value, VIBNullFlag null = VIBNullFlag::Value);
    // A DATE column (AddDate): the client's day number.
    void SetParamDate(const std::string& name, ISC_DATE value, VIBNullFlag null = VIBNullFlag::Value);
    // Any nullable column; its value stays as it was.
    void SetParamNull(const std::string& name);
    // A scaled column (AddScaledInt32): the value times ten to the number of decimals, rounded half away from zero.
    // A value that is not finite, or whose scaled form does not fit 32 bits, is refused and changes nothing.
    void SetParamNumeric(const std::string& name, double value, VIBNullFlag null = VIBNullFlag::Value);

    // The most bytes that a text parameter takes: its column's length as the server describes it at Init.
    std::size_t GetTextCapacity(const std::string& name) const;
    const std::string& GetTable() const { return table; }

    std::int32_t GetOutInt(const std::string& name) const;
    bool IsOutNull(const std::string& name) const;

    // Executes once with the current input values, in the caller's transaction.
    void Exec();
    // The current values of one direction, separated by ", ": NULL, texts as SQL string literals (apostrophes
    // doubled; password columns as '***'), numbers in the classic form that reads back as the same value (scaled
    // ones with all their decimals), dates as year.month.day.
    void LogValues(VIBDirection direction, std::ostream& out) const;
    // The insert with the current input values in place of its markers, for the import audit and the log; a
    // narrow text in the local code page.
    std::string GetTextWithValues() const;
    // The same text for values that GetValues gave, whatever values the statement holds now.
    std::string GetTextWithValues(const std::vector<VIBField>& values) const;
    // The current input values, one per marker of the text, each a copy of its own.
    std::vector<VIBField> GetValues() const;

    const std::string& GetText() const { return text; }
    // The input markers as the server described them at Init, before the statement bound its stores to them.
    const std::vector<XSQLVAR>& GetDescribedInput() const { return described; }
    // Whether the insert returns columns (RETURNING).
    bool Returns() const { return !outputNames.empty(); }

private:
    // The typed value stores of one direction.
    struct Stores
    {
        std::vector<std::int32_t> int32s;
        std::vector<std::int64_t> int64s;
        std::vector<std::int16_t> int16s;
        std::vector<std::int32_t> scaled;
        std::vector<float> floats;
        std::vector<double> doubles;
        std::vector<std::unique_ptr<char[]>> varying;
        std::vector<std::unique_ptr<char[]>> fixed;
        std::vector<ISC_DATE> dates;
        std::vector<ISC_TIMESTAMP> timestamps;
        std::vector<short> nulls;
        std::unordered_map<short, size_t> counts;
        size_t scaledCount = 0;
    };

    void Declare(const std::string& name, VIBParamKind kind, short type, short length, short scale);
    void Reserve(Stores& stores, size_t nullCount);
    void Bind(XSQLVAR& entry, VIBParamInfo& info, Stores& stores);
    VIBParamInfo& Input(const std::string& name, short type);
    const VIBParamInfo& Output(const std::string& name, short type) const;
    // Applies the null flag; true when the value is to be written.
    bool TakeNullFlag(const VIBParamInfo& info, VIBNullFlag null);
    std::string LogText(VIBDirection direction) const;

    bool initialised = false;
    boost::shared_ptr<VIBDatabase> database;
    VIBTransaction& transaction;
    std::unique_ptr<VIBSqlda> inputArea;
    std::unique_ptr<VIBSqlda> outputArea;
    std::string text;
    std::string head;
    std::string returning;
    isc_stmt_handle handle = 0;
    // Where the handle came from, for the connection's keeping of it (VIBDatabase::KeepInsert).
    VIBKeptMark kept;
    std::string table;
    std::vector<std::string> inputNames;
    std::vector<std::string> outputNames;
    std::vector<XSQLVAR> described;
    std::unordered_map<std::string, VIBParamInfo> inputs;
    std::unordered_map<std::string, VIBParamInfo> outputs;
    Stores inputStores;
    Stores outputStores;
    size_t nullableInputs = 0;
};
