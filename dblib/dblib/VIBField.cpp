/*
 * Holds one Firebird value in an XSQLVAR whose pointers lead back into the object: entry.sqldata
 * to the heap buffer in data, entry.sqlind to the member indicator. CopyFrom fills a field from a
 * descriptor entry and Assign from a plain value; both leave the pointers set to the field's own
 * storage, and the moves restore that link. GetDouble, GetInt, GetText and ToDateTime first test
 * IsNull, then choose by the type code without its nullable bit and take the bytes through
 * ReadValue. The Make functions at the end build statement parameters on top of these two ways of
 * filling. Assign wipes the whole entry, so SetNames has to come after it.
 */
#include "dblib/dblib/VIBField.h"

#include "baselib/strlib/RussianCounts.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBClientText.h"

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <new>
#include <sstream>

namespace
{
// Clears the lowest bit, which marks a nullable column, so that SQL_TEXT and SQL_TEXT + 1 reach
// the same case.
short BaseType(short type)
{
    return static_cast<short>(type & ~1);
}

// A text buffer has two spare bytes, so a terminating zero fits behind the characters.
size_t BufferSize(short type, short length)
{
    // A negative length counts as 0. A text of length 5 gets 7 bytes, a number of length 8 gets 8.
    const size_t bytes = length > 0 ? static_cast<size_t>(length) : 0;
    return BaseType(type) == SQL_TEXT ? bytes + 2 : bytes;
}

// Copies bytes instead of casting the pointer, so the buffer needs no alignment for T. At most
// sizeof(T) bytes and at most length bytes are read; what is not covered stays zero, and null data
// gives a zero value.
template <class T> T ReadValue(const char* data, short length)
{
    T value{};
    if (data != nullptr)
        std::memcpy(&value, data, std::min(sizeof(T), static_cast<size_t>(std::max<short>(length, 0))));
    return value;
}

// A fixed set of bytes, so trimming does not depend on the C locale, and characters above 127 can
// be passed as plain char.
bool IsSpaceByte(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Being noreturn, it can end a switch in a function that returns a value without a return after
// it.
[[noreturn]] void Unsupported(const std::wstring& details = std::wstring())
{
    throw VSIMPLE_EXCEPTION(L"Тип данных не поддерживается.", details);
}

[[noreturn]] void VaryingRefused()
{
    throw VSIMPLE_EXCEPTION(L"Все поля SQL_VARYING должны быть преобразованы в SQL_TEXT.", L"");
}
} // namespace

VIBField::VIBField() : entry{}
{
    entry.sqlind = nullptr;
}

VIBField::VIBField(const XSQLVAR& source) : entry{}
{
    CopyFrom(source);
}

VIBField::VIBField(const VIBField& other) : entry{}
{
    CopyFrom(other.entry);
}

VIBField& VIBField::operator=(const VIBField& other)
{
    // Without this test a self-assignment would release the very buffer it is about to copy.
    if (this != &other)
    {
        // CopyFrom replaces data only when the source has some, so the old buffer must go first.
        Release();
        CopyFrom(other.entry);
    }
    return *this;
}

VIBField::VIBField(VIBField&& other) noexcept
    : entry(other.entry), data(std::move(other.data)), indicator(other.indicator)
{
    // The heap buffer keeps its address in a move, so the copied sqldata stays right; the
    // indicator lives inside the object, so its pointer must be turned to the new one.
    if (entry.sqlind != nullptr)
        entry.sqlind = &indicator;
    other.entry.sqldata = nullptr;
    other.entry.sqlind = nullptr;
}

VIBField& VIBField::operator=(VIBField&& other) noexcept
{
    if (this != &other)
    {
        entry = other.entry;
        // Frees the buffer this field held before and takes over the other's, to which the entry
        // copied above already points.
        data = std::move(other.data);
        indicator = other.indicator;
        if (entry.sqlind != nullptr)
            entry.sqlind = &indicator;
        other.entry.sqldata = nullptr;
        other.entry.sqlind = nullptr;
    }
    return *this;
}

VIBField::~VIBField() = default;

void VIBField::Release()
{
    data.reset();
    indicator = 0;
    // Clears the names along with type, scale and length.
    entry = XSQLVAR{};
}

void VIBField::CopyFrom(const XSQLVAR& source)
{
    entry = source;
    // The copied pointers belong to the source; they are dropped at once, so that the field never
    // keeps another owner's storage even if the allocation below fails.
    entry.sqldata = nullptr;
    entry.sqlind = nullptr;
    if (source.sqldata != nullptr)
    {
        const size_t size = BufferSize(source.sqltype, source.sqllen);
        // The parentheses zero the buffer, which gives a text its terminator: only sqllen bytes
        // are copied over it.
        data.reset(new (std::nothrow) char[size]());
        if (data)
        {
            std::memcpy(data.get(), source.sqldata, std::max<short>(source.sqllen, 0));
            entry.sqldata = data.get();
        }
    }
    // A source without an indicator counts as not null. From here on the field has an indicator of
    // its own in either case.
    indicator = source.sqlind != nullptr ? *source.sqlind : 0;
    entry.sqlind = &indicator;
}

// The value must not point into this field's own buffer, which Release frees before the copy. A
// std::tm passed for a timestamp is encoded; other values are copied byte for byte.
void VIBField::Assign(short type, const void* value, int size)
{
    // The size lookup and the limit check come before Release, so a refused value leaves the field
    // as it was. The limit is the largest length the short sqllen can hold.
    if (size <= 0)
        size = SqlValueSize(type, value);
    if (size > 32767)
        throw VSIMPLE_EXCEPTION(L"Значение не помещается в поле.", ByteCountText(static_cast<std::uint64_t>(size)));
    Release();
    entry.sqltype = type;
    entry.sqllen = static_cast<short>(size);
    const short base = BaseType(type);
    if (base == SQL_TEXT)
    {
        data.reset(new (std::nothrow) char[size + 2]());
        if (data)
            std::memcpy(data.get(), value, static_cast<size_t>(size));
    }
    else if (base == SQL_TIMESTAMP)
    {
        // The stored length is that of the encoded timestamp, whatever size was passed, since the
        // value read is a std::tm.
        entry.sqllen = sizeof(ISC_TIMESTAMP);
        data.reset(new (std::nothrow) char[sizeof(ISC_TIMESTAMP)]());
        if (data)
        {
            std::tm broken = *static_cast<const std::tm*>(value);
            ISC_TIMESTAMP stamp{};
            isc_encode_timestamp(&broken, &stamp);
            std::memcpy(data.get(), &stamp, sizeof(stamp));
        }
    }
    else
    {
        data.reset(new (std::nothrow) char[size]());
        if (data)
            std::memcpy(data.get(), value, static_cast<size_t>(size));
    }
    entry.sqldata = data.get();
    indicator = 0;
    entry.sqlind = &indicator;
}

void VIBField::SetNames(const XSQLVAR& source)
{
    entry.sqlname_length = source.sqlname_length;
    std::memcpy(entry.sqlname, source.sqlname, sizeof(entry.sqlname));
    entry.relname_length = source.relname_length;
    std::memcpy(entry.relname, source.relname, sizeof(entry.relname));
    entry.ownname_length = source.ownname_length;
    std::memcpy(entry.ownname, source.ownname, sizeof(entry.ownname));
    entry.aliasname_length = source.aliasname_length;
    std::memcpy(entry.aliasname, source.aliasname, sizeof(entry.aliasname));
}

bool VIBField::IsNull() const
{
    // An indicator of -1 under a type code without the nullable bit does not count as NULL.
    return (entry.sqltype & 1) != 0 && entry.sqlind != nullptr && *entry.sqlind == -1;
}

std::uint16_t VIBField::GetType() const
{
    return static_cast<std::uint16_t>(entry.sqltype);
}

std::wstring VIBField::GetName() const
{
    // The length is bounded by the array, as a name that fills it has no terminating zero.
    return ClientToWString(std::string(entry.aliasname, strnlen(entry.aliasname, sizeof(entry.aliasname))));
}

double VIBField::GetDouble() const
{
    if (IsNull())
        return 0;
    double value = 0;
    switch (BaseType(entry.sqltype))
    {
    case SQL_DOUBLE:
        // Floating types return here, before the scale is applied; only the integer types carry on
        // to it.
        return ReadValue<double>(entry.sqldata, entry.sqllen);
    case SQL_FLOAT:
        return ReadValue<float>(entry.sqldata, entry.sqllen);
    case SQL_LONG:
        value = ReadValue<ISC_LONG>(entry.sqldata, entry.sqllen);
        break;
    case SQL_SHORT:
        value = ReadValue<ISC_SHORT>(entry.sqldata, entry.sqllen);
        break;
    case SQL_INT64:
        value = static_cast<double>(ReadValue<ISC_INT64>(entry.sqldata, entry.sqllen));
        break;
    default:
        Unsupported();
    }
    // NUMERIC and DECIMAL columns arrive as integers with a negative scale: 12345 with scale -2
    // gives 123.45.
    if (entry.sqlscale < 0)
        value /= std::pow(10.0, -entry.sqlscale);
    return value;
}

std::int64_t VIBField::GetInt() const
{
    if (IsNull())
        return 0;
    switch (BaseType(entry.sqltype))
    {
    case SQL_TEXT:
    {
        std::string text;
        if (entry.sqldata != nullptr)
            text.assign(entry.sqldata, strnlen(entry.sqldata, std::max<short>(entry.sqllen, 0)));
        // CHAR values come padded with spaces, which lexical_cast would reject. Leading spaces are
        // kept and make it throw, as does a text that is empty after trimming.
        while (!text.empty() && IsSpaceByte(text.back()))
            text.pop_back();
        return boost::lexical_cast<std::int64_t>(text);
    }
    case SQL_DOUBLE:
        return static_cast<std::int64_t>(ReadValue<double>(entry.sqldata, entry.sqllen));
    case SQL_FLOAT:
        return static_cast<std::int64_t>(ReadValue<float>(entry.sqldata, entry.sqllen));
    case SQL_LONG:
        return ReadValue<ISC_LONG>(entry.sqldata, entry.sqllen);
    case SQL_SHORT:
        return ReadValue<ISC_SHORT>(entry.sqldata, entry.sqllen);
    case SQL_INT64:
        return ReadValue<ISC_INT64>(entry.sqldata, entry.sqllen);
    default:
        Unsupported(boost::str(boost::wformat(L"[%d]") % entry.sqltype));
    }
}

std::wstring NumberToFixedText(std::wstring text, wchar_t decimalPoint)
{
    // Without a separator the zeros are part of the number: "100" must stay "100".
    if (text.find(decimalPoint) == std::wstring::npos)
        return text;
    // The separator stops this loop, so "3.000000" becomes "3." and then "3", while "12.500000"
    // becomes "12.5".
    while (!text.empty() && text.back() == L'0')
        text.pop_back();
    if (!text.empty() && text.back() == decimalPoint)
        text.pop_back();
    return text;
}

// NULL gives an empty string, the same as an empty text; a caller who must tell them apart asks
// IsNull.
std::wstring VIBField::GetText(const std::locale& locale) const
{
    if (IsNull())
        return std::wstring();
    const short base = BaseType(entry.sqltype);
    if (base == SQL_VARYING)
        VaryingRefused();
    std::wostringstream out;
    out.imbue(locale);
    // Taken from the locale the stream writes with, so that NumberToFixedText looks for the
    // separator actually written.
    const wchar_t decimalPoint = std::use_facet<std::numpunct<wchar_t>>(locale).decimal_point();
    // With scale 0 the integer is written directly; otherwise it goes through a double with as
    // many decimals as the scale asks for. 12300 with scale -2 gives 123.00: unlike floating
    // values, these keep their trailing zeros.
    auto scaled = [&](std::int64_t value)
    {
        if (entry.sqlscale == 0)
            out << value;
        else
            out << std::fixed << std::setprecision(entry.sqlscale < 0 ? -entry.sqlscale : 0)
                << static_cast<double>(value) * std::pow(10.0, entry.sqlscale);
    };
    switch (base)
    {
    case SQL_TEXT:
    {
        if (entry.sqldata == nullptr)
            return std::wstring();
        std::string text(entry.sqldata, strnlen(entry.sqldata, std::max<short>(entry.sqllen, 0)));
        while (!text.empty() && IsSpaceByte(text.back()))
            text.pop_back();
        return ClientToWString(text);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // Six decimals are written and the surplus zeros cut: 2.5 goes through "2.500000" to
        // "2.5", and 0.0000001 ends as "0".
        out << std::fixed << std::setprecision(6) << ReadValue<double>(entry.sqldata, entry.sqllen);
        return NumberToFixedText(out.str(), decimalPoint);
    case SQL_FLOAT:
        out << std::fixed << std::setprecision(6) << ReadValue<float>(entry.sqldata, entry.sqllen);
        return NumberToFixedText(out.str(), decimalPoint);
    case SQL_LONG:
        scaled(ReadValue<ISC_LONG>(entry.sqldata, entry.sqllen));
        return out.str();
    case SQL_SHORT:
        scaled(ReadValue<ISC_SHORT>(entry.sqldata, entry.sqllen));
        return out.str();
    case SQL_INT64:
        scaled(ReadValue<ISC_INT64>(entry.sqldata, entry.sqllen));
        return out.str();
    case SQL_TIMESTAMP:
    {
        const std::tm time = ToDateTime();
        out << std::put_time(&time, L"%x %X");
        return out.str();
    }
    case SQL_BLOB:
        // Shows the blob's identifier; its contents are not fetched.
        return boost::str(boost::wformat(L"BLOB(id=%1%)") % ReadValue<std::int64_t>(entry.sqldata, entry.sqllen));
    case SQL_ARRAY:
        return L"SQL_ARRAY";
    case SQL_QUAD:
        return L"SQL_QUAD";
    case SQL_TYPE_TIME:
    {
        const std::tm time = ToDateTime();
        out << std::put_time(&time, L"%X");
        return out.str();
    }
    case SQL_TYPE_DATE:
    {
        const std::tm time = ToDateTime();
        out << std::put_time(&time, L"%x");
        return out.str();
    }
    default:
        Unsupported();
    }
}

std::tm VIBField::ToDateTime() const
{
    // Starts zeroed, which is also the answer for NULL. A std::tm has no place for fractions of a
    // second, so they are dropped.
    std::tm result{};
    if (IsNull())
        return result;
    switch (BaseType(entry.sqltype))
    {
    case SQL_TIMESTAMP:
    {
        const auto stamp = ReadValue<ISC_TIMESTAMP>(entry.sqldata, entry.sqllen);
        isc_decode_timestamp(&stamp, &result);
        break;
    }
    case SQL_TYPE_TIME:
    {
        const auto time = ReadValue<ISC_TIME>(entry.sqldata, entry.sqllen);
        isc_decode_sql_time(&time, &result);
        break;
    }
    case SQL_TYPE_DATE:
    {
        const auto date = ReadValue<ISC_DATE>(entry.sqldata, entry.sqllen);
        isc_decode_sql_date(&date, &result);
        break;
    }
    default:
        Unsupported();
    }
    return result;
}

int SqlValueSize(short type, const void* value)
{
    // The switch takes the code with its nullable bit, so SQL_TEXT + 1 ends in the default and
    // throws.
    switch (type)
    {
    case SQL_TEXT:
        // Counts up to the first zero byte; a text holding zero bytes needs its size passed to
        // Assign.
        return value != nullptr ? static_cast<int>(std::strlen(static_cast<const char*>(value))) : 0;
    case SQL_SHORT:
        return 2;
    case SQL_FLOAT:
    case SQL_LONG:
    case SQL_TYPE_TIME:
    case SQL_TYPE_DATE:
        return 4;
    case SQL_DOUBLE:
    // The 8 bytes are the encoded timestamp's, not those of the std::tm that Assign reads.
    case SQL_TIMESTAMP:
    case SQL_BLOB:
    case SQL_BLOB + 1:
    case SQL_QUAD:
    case SQL_INT64:
        return 8;
    case SQL_VARYING:
        VaryingRefused();
    case SQL_D_FLOAT:
        Unsupported(L"SQL_D_FLOAT");
    case SQL_ARRAY:
        Unsupported(L"SQL_ARRAY");
    default:
        Unsupported();
    }
}

// Throws through Assign when the converted text is longer than 32767 bytes.
VIBField MakeTextParam(const std::wstring& text)
{
    const std::string bytes = WStringToClient(text);
    VIBField field;
    // A size of 0 makes Assign measure the text, which gives the same 0 for an empty one.
    field.Assign(SQL_TEXT, bytes.c_str(), static_cast<int>(bytes.size()));
    return field;
}

VIBField MakeInt32Param(std::int32_t value)
{
    VIBField field;
    field.Assign(SQL_LONG, &value, 0);
    return field;
}

VIBField MakeInt64Param(std::int64_t value)
{
    VIBField field;
    field.Assign(SQL_INT64, &value, 0);
    return field;
}

// Goes through a descriptor entry, since Assign sets the indicator to 0. The constructor copies
// what the pointers lead to, so these locals may end with the function.
VIBField MakeNullTextParam()
{
    XSQLVAR entry{};
    short indicator = -1;
    char none = 0;
    // The nullable bit is needed for IsNull to heed the indicator.
    entry.sqltype = SQL_TEXT + 1;
    entry.sqldata = &none;
    entry.sqlind = &indicator;
    return VIBField(entry);
}

VIBField MakeDoubleParam(double value)
{
    VIBField field;
    field.Assign(SQL_DOUBLE, &value, 0);
    return field;
}

// The value is already in the client's date encoding, so Assign copies its 4 bytes unchanged.
VIBField MakeDateParam(ISC_DATE value)
{
    VIBField field;
    field.Assign(SQL_TYPE_DATE, &value, 0);
    return field;
}
