#pragma once

// One SQL value as the Firebird client describes it: type code, scale, subtype, length, an owned data buffer and
// a null indicator of its own (held in the field, so that a value costs one allocation), and the column, table,
// owner and alias names of its descriptor entry.

#include <ibase.h>

#include <cstdint>
#include <ctime>
#include <locale>
#include <memory>
#include <string>

class VIBField
{
public:
    // A field with every member zero and no buffers.
    VIBField();
    // A deep copy of a described or fetched descriptor entry.
    explicit VIBField(const XSQLVAR& entry);
    VIBField(const VIBField& other);
    VIBField& operator=(const VIBField& other);
    // Moving hands the data buffer over (its address stays) with the indicator's value, and leaves the source
    // without them.
    VIBField(VIBField&& other) noexcept;
    VIBField& operator=(VIBField&& other) noexcept;
    ~VIBField();

    // Builds the field from a type code and a value; a size of 0 or less takes the size from SqlValueSize.
    // Type 510 reads the value as a broken-down time (std::tm) and stores it in the client's timestamp encoding.
    void Assign(short type, const void* value, int size);
    // Copies the four names of a descriptor entry.
    void SetNames(const XSQLVAR& entry);

    // True only when the type code carries the nullable bit and the indicator holds -1.
    bool IsNull() const;
    // The type code with its nullable bit.
    std::uint16_t GetType() const;
    // The alias name.
    std::wstring GetName() const;

    double GetDouble() const;
    // Throws boost::bad_lexical_cast for a text that is not a whole decimal number.
    std::int64_t GetInt() const;
    // Numbers as the given locale writes them.
    std::wstring GetText(const std::locale& locale) const;
    // Timestamp, time or date as a broken-down time; all members 0 for NULL.
    std::tm ToDateTime() const;

    // The descriptor entry whose data and indicator point at this field's buffers.
    const XSQLVAR& Entry() const { return entry; }

private:
    void CopyFrom(const XSQLVAR& source);
    void Release();

    XSQLVAR entry;
    std::unique_ptr<char[]> data;
    short indicator = 0;
};

// A text bound as a statement parameter, in the connection's character set (WIN1251); an empty text is a text of
// length 0.
VIBField MakeTextParam(const std::wstring& text);
// Whole numbers bound as INTEGER and BIGINT statement parameters, and a DOUBLE PRECISION one.
VIBField MakeInt32Param(std::int32_t value);
VIBField MakeInt64Param(std::int64_t value);
VIBField MakeDoubleParam(double value);
// A date bound as a DATE statement parameter.
VIBField MakeDateParam(ISC_DATE value);
// A NULL bound as a text, which the server takes for a parameter of any type.
VIBField MakeNullTextParam();

// Bytes of a value of the given type code (used unchanged: 521 is the only nullable code accepted).
// Refuses varying text and the types this layer does not read.
int SqlValueSize(short type, const void* value);

// Removes trailing "0" characters and then a trailing decimal separator from a fixed-notation number.
std::wstring NumberToFixedText(std::wstring text, wchar_t decimalPoint);
