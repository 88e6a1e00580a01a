/*
 * Turns the rows a query fetches into an in-memory table of fields that can be read after the
 * fetch has moved on. The query calls SetColumns first, which drops any earlier result and records
 * the column names, then AddRow for each row, which copies plain columns and pulls text BLOBs in
 * through the stored connection. Lookups by index or name, and the small Read functions on top of
 * them, then work on the stored rows alone and need no connection.
 */
#include "dblib/dblib/VIBDataHandler.h"

#include "baselib/strlib/RussianCounts.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBBlobData.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBStatusText.h"
#include "dblib/dblib/VIBTrace.h"
#include "dblib/dblib/VIBTransaction.h"

#include <boost/format.hpp>

#include <array>
#include <cstring>
#include <limits>
#include <locale>

namespace
{
// Longest text a field holds: its length is a 16-bit count.
constexpr size_t kMaxFieldText = 32767;
// Text BLOBs are read in pieces of this many bytes.
constexpr size_t kTextBlobSegment = 80;

// Both by the letter case of the process locale.
std::wstring Lower(std::wstring text)
{
    const std::locale global;
    // The conversion runs in place, one wchar_t to one wchar_t, so the text never changes length.
    std::use_facet<std::ctype<wchar_t>>(global).tolower(text.data(), text.data() + text.size());
    return text;
}

std::wstring Upper(std::wstring text)
{
    const std::locale global;
    std::use_facet<std::ctype<wchar_t>>(global).toupper(text.data(), text.data() + text.size());
    return text;
}

// The lowest bit of sqltype only says that the column may be NULL, so it is masked off: 521 and
// 520 both compare as SQL_BLOB (520). Subtype 1 is text; a BLOB of another subtype is not read
// here.
bool IsTextBlob(const XSQLVAR& column)
{
    return (column.sqltype & ~1) == SQL_BLOB && column.sqlsubtype == 1;
}

bool IsNullColumn(const XSQLVAR& column)
{
    // The indicator counts only when the type's lowest bit is set, so it is not looked at for a
    // column described as NOT NULL.
    return (column.sqltype & 1) != 0 && column.sqlind != nullptr && *column.sqlind == -1;
}

// The whole text of a text BLOB column.
std::string ReadTextBlob(VIBDatabase& database, VIBTransaction& transaction, const XSQLVAR& column)
{
    std::string text;
    if (column.sqldata == nullptr)
        return text;
    ISC_QUAD id{};
    // Copied bytewise, as sqldata is a plain char pointer that promises no alignment for an
    // ISC_QUAD.
    std::memcpy(&id, column.sqldata, sizeof(id));
    ReadTextBlobPieces(database, transaction, id,
                       [&text](const char* bytes, size_t count) { text.append(bytes, count); });
    return text;
}
} // namespace

void ReadTextBlobPieces(VIBDatabase& database, VIBTransaction& transaction, const ISC_QUAD& id,
                        const VBlobBytesSink& sink)
{
    ISC_QUAD blobId = id;
    VIBStatusVector status{};
    isc_blob_handle blob = 0;
    database.Send(
        status,
        [&] { return isc_open_blob2(status, database.Handle(), &transaction.handle, &blob, &blobId, 0, nullptr); });
    if (StatusFailed(status))
        STATUS_ERROR(status);
    // The BLOB is closed however the reading ends; on a connection known lost it is given up with it.
    struct VOpenBlob
    {
        VIBDatabase& database;
        isc_blob_handle& blob;
        ~VOpenBlob()
        {
            // The closing has a status vector of its own, so it cannot overwrite the reading error
            // that is being raised from the outer one.
            VIBStatusVector closing{};
            database.Release(closing, [this, &closing] { return isc_close_blob(closing, &blob); });
        }
    } open{database, blob};
    // The size limit is the largest 64-bit value, so the length is not capped here; a caller that
    // wants a limit applies it itself, as AddRow does.
    const ISC_STATUS result = ReadBlobSegments(
        [&](unsigned short& read, unsigned short size, char* buffer)
        { return database.Send(status, [&] { return isc_get_segment(status, &blob, &read, size, buffer); }); },
        kTextBlobSegment, std::numeric_limits<std::uint64_t>::max(), sink);
    if (result != 0)
        STATUS_ERROR(status);
}

VIBDataHandler::~VIBDataHandler() = default;

void VIBDataHandlerParameter::SetColumns(XSQLDA* area)
{
    rows.clear();
    names.clear();
    // A negative sqld is taken as 0, since converting it to size_t would give a huge count.
    columnCount = static_cast<size_t>(std::max<short>(area->sqld, 0));
    for (short i = 0; i < area->sqld && i < area->sqln; ++i)
    {
        VIBField described;
        described.SetNames(area->sqlvar[i]);
        names.insert(Lower(described.GetName()));
    }
}

void VIBDataHandlerParameter::AddRow(XSQLDA* area, isc_db_handle*, VIBTransaction& transaction)
{
    // The row is built apart and appended only when complete, so a BLOB that fails midway leaves
    // the rows already stored as they were.
    std::vector<VIBField> row;
    row.reserve(static_cast<size_t>(std::max<short>(area->sqld, 0)));
    for (short i = 0; i < area->sqld && i < area->sqln; ++i)
    {
        const XSQLVAR& column = area->sqlvar[i];
        // A NULL text BLOB has no id to open: it is kept as the NULL it is.
        if (!IsTextBlob(column) || IsNullColumn(column))
        {
            row.emplace_back(column);
            continue;
        }
        // This is the member set by the query, not the unnamed handle argument; it is needed only
        // once a non-NULL text BLOB turns up.
        if (database == nullptr)
            NULL_POINTER_ERROR;
        std::string text = ReadTextBlob(*database, transaction, column);
        if (text.size() > kMaxFieldText)
        {
            DbLog(VDbLogLevel::Warn, L"Текст BLOB (" + ByteCountText(text.size()) + L") сокращён до " +
                                                         ByteCountFromText(kMaxFieldText));
            // The cut is made in bytes after the whole BLOB was read: 40000 bytes keep the first
            // 32767, and exactly 32767 pass untouched.
            text.resize(kMaxFieldText);
        }
        VIBField field;
        field.Assign(SQL_TEXT, text.c_str(), static_cast<int>(text.size()));
        // Assign was given only the value, so the names come from the column; GetField by name
        // depends on them.
        field.SetNames(column);
        row.push_back(std::move(field));
    }
    rows.push_back(std::move(row));
}

const VIBField& VIBDataHandlerParameter::GetField(size_t row, size_t column) const
{
    return rows.at(row).at(column);
}

const VIBField& VIBDataHandlerParameter::GetField(size_t row, const std::wstring& name) const
{
    const auto& fields = rows.at(row);
    const std::wstring wanted = Upper(name);
    for (const auto& field : fields)
    {
        if (Upper(field.GetName()) == wanted)
            return field;
    }
    throw VSIMPLE_EXCEPTION(L"Не удалось получить значение поля.", name);
}

bool VIBDataHandlerParameter::HasColumn(const std::wstring& name) const
{
    // The names come from SetColumns, so this answers for a result without rows too.
    return names.count(Lower(name)) != 0;
}

std::wstring ReadText(const VIBDataHandlerParameter& result, std::size_t row, std::size_t column)
{
    return result.GetField(row, column).GetText(std::locale::classic());
}

std::int32_t ReadInt(const VIBDataHandlerParameter& result, std::size_t row, std::size_t column)
{
    return static_cast<std::int32_t>(result.GetField(row, column).GetInt());
}

double ReadDouble(const VIBDataHandlerParameter& result, std::size_t row, std::size_t column)
{
    return result.GetField(row, column).GetDouble();
}
