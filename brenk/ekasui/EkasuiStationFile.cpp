/*
 * Opens one station XML file of a package for the import stages and gives them shared helpers for
 * filtering rows, reporting refusals and closing a stage. Open reads the file twice: one pass
 * checks it and counts the rows, then a fresh reader stands on the first row for the stage to
 * import. Road, update flag and total are set by Open and hold for the whole file. Refusals go
 * both to the log and to the reporter.
 */
#include "brenk/ekasui/EkasuiStationFile.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "brenk/ekasui/EkasuiVersions.h"
#include "brenk/passport/PassportColumn.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"

#include <boost/format.hpp>

#include <utility>

VStationFile::VStationFile(VEkasuiEntityContext& context, VIBTransaction& transaction, VSrvReporter& reporter,
                           std::wstring file, std::wstring root, std::wstring row)
    : context(context), transaction(transaction), reporter(reporter), file(std::move(file)), root(std::move(root)),
      row(std::move(row))
{
}

std::wstring VStationFile::Text(const std::wstring& name) const
{
    // A lacking attribute and one that holds the text NULL look the same here; use Attribute where
    // the difference matters.
    return Attribute(name).value_or(L"NULL");
}

VStationFileState VStationFile::Refuse(int code, const std::wstring& message)
{
    // A file that does not load is named in the summary too: its stored rows stay as they were.
    if (code == srv_code::FileNotLoaded)
        context.AppendSummary(L"Файл " + file + L" не загружен.");
    VLogStream(LogLevelError) << message;
    reporter.Report(VSrvKind::Error, code, message);
    return VStationFileState::Refused;
}

VStationFileState VStationFile::Open(const std::function<bool(std::size_t)>& counts)
{
    const auto path = FindPackageFile(platform::ToPath(context.folder), file);
    // Nothing is reported and the reader stays null, so Next, Version and the attribute calls are
    // valid only after Open has got past this point.
    if (!path)
        return VStationFileState::Missing;
    const std::wstring wide = platform::ToWide(*path);
    const std::wstring notLoaded = L"Файл " + file + L" не загружен.";
    reader = std::make_unique<VEkasuiXmlReader>(wide, root, row, VEkasuiFields::Attributes);
    if (!reader->IsValid())
        return Refuse(srv_code::FileNotLoaded, notLoaded);
    reporter.SetVersion(reader->GetVersionDate());
    road = Text(L"SITEID");
    // The first row decides for the whole file, and the attribute's presence counts, not its
    // value: ISDELETE="0" also makes an update package. Without it on the first row, Deleted stays
    // false for later rows too.
    update = Attribute(L"ISDELETE").has_value();
    const auto found = context.RoadOfFile(transaction, road);
    if (!found)
        return Refuse(srv_code::RoadUnknown,
                      (boost::wformat(L"В БД ВЕЛТА отсутствуют дорога с номером %s") % road).str());
    roadId = std::to_wstring(*found);

    // Counted before any row is imported: a file that breaks off is refused whole.
    total = 0;
    // The reader already stands on the first row, so it is tested before Next; a plain while loop
    // would leave that row out of the total. A row without UP_NOM is tested as length 0.
    do
        if (counts(Attribute(L"UP_NOM").value_or(std::wstring()).size()))
            ++total;
    while (reader->Next());
    // Next returns false at the end and on a break alike; only the error text tells them apart.
    if (!reader->GetError().empty())
        return Refuse(srv_code::FileNotLoaded, notLoaded + L" " + reader->GetError());
    // The counting pass used up the first reader. The caller must handle the current row before
    // its first Next.
    reader = std::make_unique<VEkasuiXmlReader>(wide, root, row, VEkasuiFields::Attributes);
    return VStationFileState::Open;
}

void VStationFile::ExpectReadWhole() const
{
    if (!reader->GetError().empty())
        throw VSIMPLE_EXCEPTION(L"Файл " + file + L" не загружен.", reader->GetError());
}

std::wstring ParkKey(const std::wstring& upNom)
{
    // "123456" becomes "12345600", while "12345601" and texts of other lengths pass unchanged.
    return upNom.size() == 6 ? upNom + L"00" : upNom;
}

bool KeepsStation(const VEkasuiEntityContext& context, const std::wstring& upNom)
{
    // With the filter on "123456", both "123456" and "12345601" are kept. A shorter or empty text
    // is compared whole and does not throw.
    return context.filter != VEkasuiFilter::OneWay || upNom.substr(0, 6) == context.filterDirection;
}

std::wstring StoredRowstamp(const std::wstring& rowstamp)
{
    return ParseWholeInt64(rowstamp) ? rowstamp : std::wstring();
}

void ReportRefusedInsert(VSrvReporter& reporter, const VException& error, const VIBStatement& insert,
                         const std::wstring& direction, const std::wstring& way,
                         const std::optional<std::pair<std::int32_t, std::int32_t>>& position)
{
    VLogStream(LogLevelError) << error.GetFullText();
    const std::string text = insert.GetTextWithValues();
    VLogStream(LogLevelDebug).WriteString(text);
    if (position)
        reporter.ReportAtKm(VSrvKind::Error, position->first, position->second, error.GetDetails(), direction, way,
                            text);
    else
        reporter.Report(VSrvKind::Error, srv_code::InsertRefused, error.GetDetails(), direction, way, text);
}

bool HoldsRowText(VSrvReporter& reporter, const VIBStatement& insert, const std::string& column,
                  const std::wstring& text, const std::wstring& direction, const std::wstring& way,
                  const std::optional<std::pair<std::int32_t, std::int32_t>>& position, const std::wstring& rowstamp)
{
    // Meant to be asked before the insert runs: on false the refusal is already reported and the
    // caller only skips the row.
    if (FitsConnectionCodePage(text))
        return true;
    const std::wstring message = RefusedText(insert, column, text);
    VLogStream(LogLevelError) << message;
    if (position)
        reporter.ReportAtKm(VSrvKind::Error, srv_code::InvalidValue, position->first, position->second, message,
                            direction, way, {}, rowstamp);
    else
        reporter.Report(VSrvKind::Error, srv_code::InvalidValue, message, direction, way, {}, rowstamp);
    return false;
}

bool UpdateStationRow(VEkasuiEntityContext& context, VIBTransaction& transaction, VSrvReporter& reporter,
                      const std::string& sql, const std::vector<VIBField>& params, const std::wstring& direction,
                      const std::wstring& way)
{
    try
    {
        // Only a VException becomes a false result, letting the caller go on with its next row.
        context.database->ExecuteCachedWithParams(transaction, sql, params);
        return true;
    }
    catch (const VException& error)
    {
        VLogStream(LogLevelError) << error.GetFullText();
        reporter.Report(VSrvKind::Error, srv_code::InsertRefused, error.GetDetails(), direction, way, sql);
    }
    return false;
}

void FinishStationStage(VEkasuiEntityContext& context, VSrvReporter& reporter, const std::wstring& format,
                        std::uint32_t imported, std::uint32_t total, bool first)
{
    // The format takes two arguments, imported first: "%1% из %2%" with 3 and 4 gives "3 из 4".
    const std::wstring line = (boost::wformat(format) % imported % total).str();
    reporter.ReportInfo(L"Импортировано " + line);
    VLogStream(LogLevelInfo) << L"Импортировано " << line;
    if (first)
        context.AppendSummary(line);
    else
        context.AppendSummaryDetail(line);
}
