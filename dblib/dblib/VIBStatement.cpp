/*
 * Builds an INSERT, with RETURNING when outputs are declared, and runs it through the Firebird
 * client with named, typed parameters. The Add methods declare the parameters, Init makes the
 * text, prepares it and ties each descriptor entry to a slot, the SetParam methods fill the input
 * slots, Exec sends them, and the output getters read what came back. The descriptor areas hold
 * raw pointers into the stores, so the stores must not move once Init has bound them. A second set
 * of helpers writes values as SQL literals for the log, with secret columns masked.
 */
#include "dblib/dblib/VIBStatement.h"

#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTrace.h"

#include <boost/algorithm/string/join.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale>
#include <sstream>

namespace
{
// Being noreturn, it lets a lookup use its iterator right after the check that refused end().
[[noreturn]] void Refuse(const wchar_t* text)
{
    throw VSIMPLE_EXCEPTION(L"Ошибка!", text);
}

// A text value as an SQL string literal, each apostrophe in it doubled.
std::string QuotedText(const std::string& text)
{
    // For example, O'Neil becomes 'O''Neil', which SQL reads back as the same text.
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// The shortest text that reads back as the same number, in the classic form.
template <class T> std::string ShortestText(T value)
{
    // The shortest form of a double takes 24 characters at most, so the buffer never runs out. T
    // must stay the stored type: a float 0.1 gives 0.1, while widened to double first it would
    // give 0.10000000149011612.
    std::array<char, 64> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return std::string(buffer.data(), end);
}

// A scaled integer as the decimal number it stands for, with all its decimals.
std::string ScaledText(std::int32_t stored, short scale)
{
    // The scale is a negative power of ten. Stored -5 with scale -2 has magnitude 5 and two
    // decimals; two zeros in front make 005, the point goes before the last two digits, and the
    // sign comes last: -0.05.
    const int decimals = -scale;
    if (decimals <= 0)
        return std::to_string(stored);
    // Widened before the absolute value is taken, because the magnitude of the lowest 32-bit
    // integer does not fit 32 bits.
    const std::int64_t magnitude = std::abs(static_cast<std::int64_t>(stored));
    std::string digits = std::to_string(magnitude);
    // Pads to one digit more than the decimals, so that a digit always stands before the point.
    if (digits.size() <= static_cast<size_t>(decimals))
        digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
    return (stored < 0 ? "-" : "") + digits;
}

// Copies the bytes instead of casting the pointer, since sqldata is a plain char buffer that
// promises neither the alignment nor the type of T. The caller picks T to match sqltype and has
// ruled out NULL.
template <class T> T Read(const XSQLVAR& entry)
{
    T value{};
    std::memcpy(&value, entry.sqldata, sizeof value);
    return value;
}

// One value of GetValues as LogValues writes the same value from the statement's stores.
// A stored time as the log shows it: year.month.day hour:minute:second, and a date as year.month.day.
void WriteTimestamp(std::ostream& out, ISC_TIMESTAMP stamp)
{
    std::tm time{};
    isc_decode_timestamp(&stamp, &time);
    // tm_year counts from 1900 and tm_mon from 0. Nothing is padded with zeros: the fifth of March
    // 2024 at 07:04:09 is written 2024.3.5 7:4:9.
    out << time.tm_year + 1900 << "." << time.tm_mon + 1 << "." << time.tm_mday << " " << time.tm_hour << ":"
        << time.tm_min << ":" << time.tm_sec;
}

void WriteDate(std::ostream& out, ISC_DATE date)
{
    std::tm time{};
    isc_decode_sql_date(&date, &time);
    out << time.tm_year + 1900 << "." << time.tm_mon + 1 << "." << time.tm_mday;
}

// Writes a fetched column's value as a literal. The lowest bit of sqltype only marks the column
// nullable and is masked off; the caller handles NULL before the call. SQL_VARYING has no case
// here, as AllocateOutputBuffers turns varying columns into SQL_TEXT.
void WriteValue(const XSQLVAR& entry, std::ostream& out)
{
    switch (entry.sqltype & ~1)
    {
    case SQL_TEXT:
        out << QuotedText(
            ClientToLocal(std::string(entry.sqldata, static_cast<std::size_t>(std::max<short>(entry.sqllen, 0)))));
        break;
    case SQL_DOUBLE:
        out << ShortestText(Read<double>(entry));
        break;
    case SQL_FLOAT:
        out << ShortestText(Read<float>(entry));
        break;
    case SQL_LONG:
        if (entry.sqlscale != 0)
            out << ScaledText(Read<std::int32_t>(entry), entry.sqlscale);
        else
            out << Read<std::int32_t>(entry);
        break;
    case SQL_SHORT:
        out << Read<std::int16_t>(entry);
        break;
    case SQL_INT64:
        out << Read<std::int64_t>(entry);
        break;
    case SQL_TIMESTAMP:
        WriteTimestamp(out, Read<ISC_TIMESTAMP>(entry));
        break;
    case SQL_TYPE_DATE:
        WriteDate(out, Read<ISC_DATE>(entry));
        break;
    default:
        Refuse(L"VIBStatement.Log: wrong type!");
    }
}

// The checked access matters before Init: a declared parameter is already found by name then, but
// its store is still empty, so at() throws std::out_of_range instead of writing outside the
// vector.
template <class T> T& Slot(std::vector<T>& store, std::uint64_t index)
{
    return store.at(index);
}
template <class T> const T& Slot(const std::vector<T>& store, std::uint64_t index)
{
    return store.at(index);
}
} // namespace

VIBStatement::VIBStatement(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, std::string table)
    : database(std::move(database)), transaction(transaction), table(std::move(table))
{
}

// Gives the statement handle up in one of two ways: handed to the connection for reuse, or
// dropped. initialised is the last thing Init sets, so a statement whose Init failed halfway is
// never kept. A failed drop is logged and not thrown, as a destructor must not let an exception
// out.
VIBStatement::~VIBStatement()
{
    if (handle == 0)
        return;
    // An insert without RETURNING that Init made whole stays prepared for the next one of its text while the
    // connection keeps its statements.
    if (initialised && outputNames.empty() && database->KeepInsert(text, handle, kept))
        return;
    VIBStatusVector status{};
    // On a connection known lost the statement is given up with it.
    if (database->Release(status, [this, &status] { return isc_dsql_free_statement(status, &handle, DSQL_drop); }) &&
        StatusFailed(status))
        DbLog(VDbLogLevel::Error,
              L"Не удалось освободить память из-под запроса. " + StringToWString(StatusVectorToText(status)));
}

// Records one parameter on the input or the output side and counts its type, so that Reserve knows
// the final size of each store. The order of the calls becomes the order of the columns in the
// text. A name is to be declared once per side: emplace keeps the first info while the list of
// names and the counts grow.
void VIBStatement::Declare(const std::string& name, VIBParamKind kind, short type, short length, short scale)
{
    const bool output = kind == IB_PARAM_RETURNED;
    auto& names = output ? outputNames : inputNames;
    auto& infos = output ? outputs : inputs;
    auto& stores = output ? outputStores : inputStores;
    names.push_back(name);
    VIBParamInfo info;
    info.kind = kind;
    info.type = type;
    info.length = length;
    info.scale = scale;
    infos.emplace(name, info);
    // Scaled integers are counted apart because Bind puts them in a store of their own, though
    // their SQL type is the same as that of plain ones.
    if (type == SQL_LONG && scale != 0)
        ++stores.scaledCount;
    else
        ++stores.counts[type];
    // Sizes the null flags of the inputs. Outputs need no such count, since each of them gets a
    // flag.
    if (kind == IB_PARAM_NULLABLE)
        ++nullableInputs;
}

void VIBStatement::AddInt32(const std::string& name, VIBParamKind kind)
{
    Declare(name, kind, SQL_LONG, 0, 0);
}
void VIBStatement::AddInt64(const std::string& name, VIBParamKind kind)
{
    Declare(name, kind, SQL_INT64, 0, 0);
}
void VIBStatement::AddInt16(const std::string& name, VIBParamKind kind)
{
    Declare(name, kind, SQL_SHORT, 0, 0);
}
void VIBStatement::AddFloat(const std::string& name, VIBParamKind kind)
{
    Declare(name, kind, SQL_FLOAT, 0, 0);
}
void VIBStatement::AddDouble(const std::string& name, VIBParamKind kind)
{
    Declare(name, kind, SQL_DOUBLE, 0, 0);
}
// maxLength holds only until Init, when Bind replaces it with the length the server describes for
// the column; GetTextCapacity follows that change.
void VIBStatement::AddVarchar(const std::string& name, VIBParamKind kind, short maxLength)
{
    Declare(name, kind, SQL_VARYING, maxLength, 0);
}
void VIBStatement::AddTimestamp(const std::string& name, VIBParamKind kind)
{
    Declare(name, kind, SQL_TIMESTAMP, 0, 0);
}
void VIBStatement::AddChar(const std::string& name, VIBParamKind kind, short length)
{
    Declare(name, kind, SQL_TEXT, length, 0);
}
void VIBStatement::AddDate(const std::string& name, VIBParamKind kind)
{
    Declare(name, kind, SQL_TYPE_DATE, 0, 0);
}
// Two decimals become scale -2, so a stored 1234 stands for 12.34. With no decimals the scale is 0
// and the parameter is a plain 32-bit integer.
void VIBStatement::AddScaledInt32(const std::string& name, VIBParamKind kind, short decimals)
{
    Declare(name, kind, SQL_LONG, 0, static_cast<short>(-decimals));
}

// Must run before the first Bind and for the full counts. Bind keeps the address of each slot it
// appends, and a push_back beyond the reserved room would move the vector and leave the earlier
// entries pointing at freed memory.
void VIBStatement::Reserve(Stores& stores, size_t nullCount)
{
    auto count = [&stores](short type)
    {
        const auto found = stores.counts.find(type);
        return found == stores.counts.end() ? size_t{0} : found->second;
    };
    stores.int32s.reserve(count(SQL_LONG));
    stores.int64s.reserve(count(SQL_INT64));
    stores.int16s.reserve(count(SQL_SHORT));
    stores.scaled.reserve(stores.scaledCount);
    stores.floats.reserve(count(SQL_FLOAT));
    stores.doubles.reserve(count(SQL_DOUBLE));
    stores.varying.reserve(count(SQL_VARYING));
    stores.fixed.reserve(count(SQL_TEXT));
    stores.dates.reserve(count(SQL_TYPE_DATE));
    stores.timestamps.reserve(count(SQL_TIMESTAMP));
    // Indicators are pointed at like values, so they need their room up front too.
    stores.nulls.reserve(nullCount);
}

// Gives one descriptor entry its slot: appends a zero value to the store of the declared type,
// notes the index in info for the setters and getters, and points the entry at it. The declared
// type replaces the described one.
void VIBStatement::Bind(XSQLVAR& entry, VIBParamInfo& info, Stores& stores)
{
    if (info.kind != IB_PARAM_REQUIRED && info.kind != IB_PARAM_NULLABLE && info.kind != IB_PARAM_RETURNED)
        Refuse(L"VIBStatement: wrong ptype");
    // A numeric entry carries the size of its slot: the client reads and writes exactly that many bytes, so a
    // declared type that differs from the column's converts on the server instead of reading past the slot.
    auto append = [&info, &entry](auto& store, auto value)
    {
        info.slot = store.size();
        store.push_back(value);
        entry.sqllen = static_cast<short>(sizeof(value));
        return reinterpret_cast<char*>(&store.back());
    };
    // A text slot is as large as the client reads and writes it: the described length, and for varying text the
    // 16-bit byte count in front of the characters.
    auto appendText = [&](std::vector<std::unique_ptr<char[]>>& store, char fill, size_t prefix)
    {
        const size_t length = entry.sqllen > 0 ? static_cast<size_t>(entry.sqllen) : 0;
        auto buffer = std::make_unique<char[]>(prefix + length);
        std::memset(buffer.get(), 0, prefix);
        std::memset(buffer.get() + prefix, fill, length);
        // From here on the server's length counts, not the declared one: the length check of
        // SetParamString and the bounds of LogValues rest on it, as it is the size just allocated.
        info.length = entry.sqllen;
        info.slot = store.size();
        store.push_back(std::move(buffer));
        return store.back().get();
    };
    char* data = nullptr;
    switch (info.type)
    {
    case SQL_LONG:
        // The same test as in Declare, so that each value lands in the store its count was
        // reserved for.
        data = info.scale != 0 ? append(stores.scaled, std::int32_t{0}) : append(stores.int32s, std::int32_t{0});
        break;
    case SQL_INT64:
        data = append(stores.int64s, std::int64_t{0});
        break;
    case SQL_SHORT:
        data = append(stores.int16s, std::int16_t{0});
        break;
    case SQL_FLOAT:
        data = append(stores.floats, 0.0f);
        break;
    case SQL_DOUBLE:
        data = append(stores.doubles, 0.0);
        break;
    case SQL_VARYING:
        data = appendText(stores.varying, '\0', sizeof(std::uint16_t));
        break;
    case SQL_TEXT:
        // Fixed text starts as blanks, the padding of a CHAR column, whereas varying text starts
        // with a byte count of 0, an empty string.
        data = appendText(stores.fixed, ' ', 0);
        break;
    case SQL_TYPE_DATE:
        data = append(stores.dates, ISC_DATE{0});
        break;
    case SQL_TIMESTAMP:
        data = append(stores.timestamps, ISC_TIMESTAMP{});
        break;
    default:
        Refuse(L"VIBStatement: SQLTYPE не поддерживается");
    }
    // The types are even and the odd neighbour means nullable, as 452 and 453 for fixed text;
    // without the odd value the client would not look at the indicator.
    entry.sqltype = info.kind == IB_PARAM_REQUIRED ? info.type : static_cast<short>(info.type + 1);
    entry.sqldata = data;
    entry.sqlind = nullptr;
    // For other parameters the scale the server described stays in the entry.
    if (info.type == SQL_LONG && info.scale != 0)
        entry.sqlscale = info.scale;
    // A required parameter gets neither a flag nor a valid nullSlot, so code that reads the flags
    // must look at the kind first.
    if (info.kind != IB_PARAM_REQUIRED)
    {
        info.nullSlot = stores.nulls.size();
        stores.nulls.push_back(0);
        entry.sqlind = &stores.nulls.back();
    }
}

// Allowed once, after the declarations. Text, areas, prepare, description, reservation and binding
// follow in that order, each step using the one before it.
void VIBStatement::Init()
{
    if (initialised)
        Refuse(L"VIBStatement: повторная инициализация недопустима!");
    if (table.empty())
        Refuse(L"VIBStatement: Не установлена таблица");
    if (inputNames.empty())
        Refuse(L"VIBStatement: Нет входных параметров");

    // For table T with inputs A and B and output ID the text is INSERT INTO T(A, B) values(?, ?)
    // RETURNING ID. The head and the returning part are kept apart for GetTextWithValues, which
    // puts literals between them.
    head = "INSERT INTO " + table + "(" + boost::algorithm::join(inputNames, ", ") + ") values(";
    std::vector<std::string> marks(inputNames.size(), "?");
    text = head + boost::algorithm::join(marks, ", ") + ")";
    returning = outputNames.empty() ? std::string() : " RETURNING " + boost::algorithm::join(outputNames, ", ");
    text += returning;

    inputArea = std::make_unique<VIBSqlda>(static_cast<short>(inputNames.size()));
    outputArea = outputNames.empty() ? nullptr : std::make_unique<VIBSqlda>(static_cast<short>(outputNames.size()));

    // A handle that an Init refused before stays: the statement is not made again.
    const isc_stmt_handle keptHandle =
        handle == 0 && outputNames.empty() ? database->TakeKeptInsert(text, kept) : isc_stmt_handle{0};
    // A kept statement of the same text is already prepared, so allocation and preparation are
    // skipped.
    if (keptHandle != 0)
        handle = keptHandle;
    else
    {
        database->AllocStatement(&handle);
        database->Prepare(transaction, &handle, text.c_str(), inputArea->Get());
    }
    // Needed on both paths: the area was created just above and a kept statement brings no
    // description along.
    database->DescribeInput(&handle, inputArea->Get());
    // Copied before Bind overwrites types, lengths and pointers, so the columns remain known as
    // the server described them.
    described.assign(inputArea->Get()->sqlvar, inputArea->Get()->sqlvar + inputArea->Get()->sqld);
    if (outputArea)
        database->DescribeOutput(&handle, outputArea->Get());

    Reserve(inputStores, nullableInputs);
    XSQLDA* in = inputArea->Get();
    // The marks in the text follow inputNames, so entry i belongs to name i.
    for (short i = 0; i < in->sqln && static_cast<size_t>(i) < inputNames.size(); ++i)
        Bind(in->sqlvar[i], inputs.at(inputNames[i]), inputStores);
    if (outputArea)
    {
        // Each output is nullable and takes a flag, hence the full count of names.
        Reserve(outputStores, outputNames.size());
        XSQLDA* out = outputArea->Get();
        for (short j = 0; j < out->sqln && static_cast<size_t>(j) < outputNames.size(); ++j)
            Bind(out->sqlvar[j], outputs.at(outputNames[j]), outputStores);
    }

    std::ostringstream line;
    line << "VIBStatement.Init(" << std::hex << handle << std::dec << "): query=\"" << text
         << "\"; in_sqlda size=" << inputNames.size() << ";";
    if (outputArea)
        line << " out_sqlda size=" << outputNames.size() << ";";
    DbLog(VDbLogLevel::Sql, StringToWString(line.str()));
    // Set last: if a step above throws, Exec keeps refusing and the destructor drops the handle
    // instead of offering it for reuse.
    initialised = true;
}

// Finds a parameter for a setter and insists on its exact declared type. Nothing is converted:
// SetParamInt32 on a parameter added by AddInt64 is refused.
VIBParamInfo& VIBStatement::Input(const std::string& name, short type)
{
    const auto found = inputs.find(name);
    if (found == inputs.end())
        Refuse(L"VIBStatement: такого параметра не существует");
    if (found->second.type != type)
        Refuse(L"VIBStatement: тип значения не совпадает с типом параметра");
    return found->second;
}

const VIBParamInfo& VIBStatement::Output(const std::string& name, short type) const
{
    const auto found = outputs.find(name);
    if (found == outputs.end())
        Refuse(L"VIBStatement: такого параметра не существует");
    if (found->second.type != type)
        Refuse(L"VIBStatement: тип значения не совпадает с типом параметра");
    return found->second;
}

// Returns whether the setter is to store its value. For a nullable parameter the flag is written
// either way, -1 for NULL and 0 for a value, so a value set after a NULL clears the NULL. A
// required parameter refuses NULL.
bool VIBStatement::TakeNullFlag(const VIBParamInfo& info, VIBNullFlag null)
{
    if (info.kind == IB_PARAM_NULLABLE)
    {
        Slot(inputStores.nulls, info.nullSlot) = null == VIBNullFlag::Null ? -1 : 0;
        return null != VIBNullFlag::Null;
    }
    if (null == VIBNullFlag::Null)
        Refuse(L"VIBStatement: параметр не может быть NULL");
    return true;
}

void VIBStatement::SetParamInt64(const std::string& name, std::int64_t value, VIBNullFlag null)
{
    const auto& info = Input(name, SQL_INT64);
    // Looks the slot up before the flag is touched, so that a call made before Init throws with
    // nothing changed. The other setters do the same.
    Slot(inputStores.int64s, info.slot);
    if (TakeNullFlag(info, null))
        Slot(inputStores.int64s, info.slot) = value;
}

void VIBStatement::SetParamDouble(const std::string& name, double value, VIBNullFlag null)
{
    const auto& info = Input(name, SQL_DOUBLE);
    Slot(inputStores.doubles, info.slot);
    if (TakeNullFlag(info, null))
        Slot(inputStores.doubles, info.slot) = value;
}

void VIBStatement::SetParamFloat(const std::string& name, float value, VIBNullFlag null)
{
    const auto& info = Input(name, SQL_FLOAT);
    Slot(inputStores.floats, info.slot);
    if (TakeNullFlag(info, null))
        Slot(inputStores.floats, info.slot) = value;
}

void VIBStatement::SetParamInt32(const std::string& name, std::int32_t value, VIBNullFlag null)
{
    const auto& info = Input(name, SQL_LONG);
    // Scaled parameters share SQL_LONG but keep their value in another store, so this slot index
    // would be wrong for int32s.
    if (info.scale != 0)
        Refuse(L"VIBStatement: тип значения не совпадает с типом параметра");
    Slot(inputStores.int32s, info.slot);
    if (TakeNullFlag(info, null))
        Slot(inputStores.int32s, info.slot) = value;
}

void VIBStatement::SetParamInt16(const std::string& name, std::int16_t value, VIBNullFlag null)
{
    const auto& info = Input(name, SQL_SHORT);
    Slot(inputStores.int16s, info.slot);
    if (TakeNullFlag(info, null))
        Slot(inputStores.int16s, info.slot) = value;
}

void VIBStatement::SetParamTimestamp(const std::string& name, const VDateTime& value, VIBNullFlag null)
{
    const auto& info = Input(name, SQL_TIMESTAMP);
    Slot(inputStores.timestamps, info.slot);
    if (TakeNullFlag(info, null))
    {
        ISC_TIMESTAMP& stamp = Slot(inputStores.timestamps, info.slot);
        // The client counts days from 17 November 1858, day 0 of the Modified Julian Day, so the
        // number goes in unchanged: 1 January 2000 is 51544. The time is in ten-thousandths of a
        // second, noon being 432000000.
        stamp.timestamp_date = value.ToModifiedJulianDay();
        stamp.timestamp_time = static_cast<ISC_TIME>(value.TimeOfDayTicks());
    }
}

void VIBStatement::SetParamString(const std::string& name, const std::string& value, VIBNullFlag null)
{
    const auto& info = Input(name, SQL_VARYING);
    char* buffer = Slot(inputStores.varying, info.slot).get();
    // The limit is in bytes, not characters, and is checked even when the call sets NULL. It comes
    // from a short, so an accepted length also fits the 16-bit count below.
    if (value.size() > GetTextCapacity(name))
        Refuse(L"VIBStatement: строка превышает максимальную длину параметра");
    if (!TakeNullFlag(info, null))
        return;
    const auto count = static_cast<std::uint16_t>(value.size());
    std::memcpy(buffer, &count, sizeof(count));
    // The count covers the whole string, but the characters are copied up to the first zero byte
    // and the rest stays zero: the five bytes A, B, 0, C, D are sent as A, B, 0, 0, 0. Bytes left
    // by a longer earlier value lie beyond the count and are not part of the new one.
    std::memset(buffer + 2, 0, value.size());
    std::memcpy(buffer + 2, value.data(), strnlen(value.data(), value.size()));
}

std::size_t VIBStatement::GetTextCapacity(const std::string& name) const
{
    // The slot holds the 16-bit byte count and then as many bytes as the column's described length.
    const auto found = inputs.find(name);
    if (found == inputs.end())
        Refuse(L"VIBStatement: такого параметра не существует");
    if (found->second.type != SQL_VARYING)
        Refuse(L"VIBStatement: тип значения не совпадает с типом параметра");
    // A column described with no length has capacity 0 and takes just the empty string.
    return found->second.length > 0 ? static_cast<size_t>(found->second.length) : 0;
}

// A scaled output comes back as its stored integer, so 12.34 with two decimals is 1234 and the
// caller applies the scale. NULL is refused, so ask IsOutNull first where it may occur. Between
// Init and the first Exec the slot still holds its initial 0.
std::int32_t VIBStatement::GetOutInt(const std::string& name) const
{
    const auto& info = Output(name, SQL_LONG);
    if (Slot(outputStores.nulls, info.nullSlot) == -1)
        Refuse(L"VIBStatement: параметр = NULL");
    return info.scale != 0 ? Slot(outputStores.scaled, info.slot) : Slot(outputStores.int32s, info.slot);
}

bool VIBStatement::IsOutNull(const std::string& name) const
{
    const auto found = outputs.find(name);
    if (found == outputs.end())
        Refuse(L"VIBStatement: такого параметра не существует");
    // Works for an output of any type, since Bind gives each one a flag.
    return Slot(outputStores.nulls, found->second.nullSlot) == -1;
}

// Lists the values of one side in declaration order, read from the slots the client uses, so the
// log shows what was bound.
void VIBStatement::LogValues(VIBDirection direction, std::ostream& out) const
{
    const bool input = direction == VIBDirection::Input;
    const auto& names = input ? inputNames : outputNames;
    const auto& infos = input ? inputs : outputs;
    const Stores& stores = input ? inputStores : outputStores;
    bool first = true;
    for (const auto& name : names)
    {
        const VIBParamInfo& info = infos.at(name);
        if (!first)
            out << ", ";
        first = false;
        // The kind is tested first because a required parameter has no flag to read. NULL also
        // comes before the masking, so a secret column that is NULL shows as NULL.
        if (info.kind != IB_PARAM_REQUIRED && Slot(stores.nulls, info.nullSlot) == -1)
        {
            out << "NULL";
            continue;
        }
        if (IsSecretColumnName(name))
        {
            out << "'***'";
            continue;
        }
        switch (info.type)
        {
        case SQL_VARYING:
        {
            const char* buffer = Slot(stores.varying, info.slot).get();
            std::uint16_t count = 0;
            std::memcpy(&count, buffer, sizeof(count));
            const size_t limit = info.length > 0 ? static_cast<size_t>(info.length) : 0;
            // The count is cut to the slot's length, so that a larger count in the buffer cannot
            // make the log read past its end.
            out << QuotedText(ClientToLocal(std::string(buffer + 2, std::min<size_t>(count, limit))));
            break;
        }
        case SQL_TEXT:
            out << QuotedText(
                ClientToLocal(std::string(Slot(stores.fixed, info.slot).get(), std::max<short>(info.length, 0))));
            break;
        case SQL_DOUBLE:
            out << ShortestText(Slot(stores.doubles, info.slot));
            break;
        case SQL_FLOAT:
            out << ShortestText(Slot(stores.floats, info.slot));
            break;
        case SQL_LONG:
            if (info.scale != 0)
                out << ScaledText(Slot(stores.scaled, info.slot), info.scale);
            else
                out << Slot(stores.int32s, info.slot);
            break;
        case SQL_SHORT:
            out << Slot(stores.int16s, info.slot);
            break;
        case SQL_INT64:
            out << Slot(stores.int64s, info.slot);
            break;
        case SQL_TIMESTAMP:
            WriteTimestamp(out, Slot(stores.timestamps, info.slot));
            break;
        case SQL_TYPE_DATE:
            WriteDate(out, Slot(stores.dates, info.slot));
            break;
        default:
            Refuse(L"VIBStatement.Log: wrong type!");
        }
    }
}

// Writes the INSERT with the values of a fetched row in place of the marks, matching them to the
// inputs by position and stopping at the shorter of the two lists. It needs Init, which makes the
// head.
std::string VIBStatement::GetTextWithValues(const std::vector<VIBField>& values) const
{
    std::ostringstream out;
    // The classic locale keeps integers free of digit grouping, which a global locale could add
    // and which would break the literals.
    out.imbue(std::locale::classic());
    out << head;
    for (std::size_t i = 0; i < values.size() && i < inputNames.size(); ++i)
    {
        if (i != 0)
            out << ", ";
        const XSQLVAR& entry = values[i].Entry();
        if (values[i].IsNull())
            out << "NULL";
        else if (IsSecretColumnName(inputNames[i]))
            out << "'***'";
        else
            WriteValue(entry, out);
    }
    out << ")" << returning;
    return out.str();
}

std::string VIBStatement::LogText(VIBDirection direction) const
{
    std::ostringstream out;
    LogValues(direction, out);
    return out.str();
}

// Can be called again for further rows: the values stay in their slots, so a parameter not set
// anew is sent with its previous value.
void VIBStatement::Exec()
{
    if (!initialised)
        Refuse(L"VIBStatement: перед выполнением запрос нужно инициализировать!");
    std::ostringstream line;
    // The inputs are written out before the call so that the line is ready for the error log if
    // the execution fails.
    line << "VIBStatement.Exec(" << std::hex << handle << std::dec << "): in_params=(" << LogText(VIBDirection::Input)
         << ");";
    try
    {
        if (!outputArea)
        {
            // Logged before the execution here; with RETURNING the line waits until the outputs
            // are known.
            DbLog(VDbLogLevel::Sql, StringToWString(line.str()));
            database->ExecutePrepared(transaction, &handle, inputArea->Get());
        }
        else
        {
            database->ExecutePreparedReturning(transaction, &handle, inputArea->Get(), outputArea->Get());
            line << " out_params=(" << LogText(VIBDirection::Output) << ");";
            DbLog(VDbLogLevel::Sql, StringToWString(line.str()));
        }
    }
    catch (...)
    {
        RethrowUnlessError();
        // Repeats the statement at error level with its inputs, and the exception still goes on to
        // the caller.
        DbLog(VDbLogLevel::Error, StringToWString(line.str()));
        throw;
    }
}
