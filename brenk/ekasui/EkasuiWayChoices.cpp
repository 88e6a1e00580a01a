/*
 * Collects the direction and way pairs of the package folder and the database into one set, which
 * removes duplicates and sorts them by direction and then way. The file is read first and the
 * database second, both into the same set, so a database failure still leaves the file's pairs to
 * offer.
 */
#include "brenk/ekasui/EkasuiWayChoices.h"

#include "baselib/platform/WidePaths.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/VEkasuiXmlReader.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"

#include <set>

namespace
{
// Fills the caller's containers row by row instead of returning a result, so what was added before
// an exception is kept.
void ReadDatabasePairs(VIBDatabase& database, std::set<std::pair<std::wstring, std::wstring>>& found,
                       std::map<std::wstring, std::int16_t>& directionTypes)
{
    VIBTransaction reading;
    database.StartReadOnlyTransaction(reading);
    VIBTransactionGuard exit(database, reading);
    VIBDataHandlerParameter ways;
    // The left join keeps a way whose direction is missing.
    database.ExecuteQuery(
        reading, "select d.code, w.code from ADM_WAY w left join ADM_DIRECTION d on w.ADM_DIRECTION_ID = d.id", ways);
    for (std::size_t row = 0; row < ways.GetRowCount(); ++row)
        found.emplace(ReadText(ways, row, 0), ReadText(ways, row, 1));
    VIBDataHandlerParameter directions;
    database.ExecuteQuery(reading, "select d.code, d.enu_dir_type_id from ADM_DIRECTION d", directions);
    for (std::size_t row = 0; row < directions.GetRowCount(); ++row)
    {
        const VIBField& type = directions.GetField(row, 1);
        // emplace leaves an existing entry alone, so a later row with the same code does not
        // change the type.
        directionTypes.emplace(ReadText(directions, row, 0),
                               type.IsNull() ? -1 : static_cast<std::int16_t>(type.GetInt()));
    }
}
} // namespace

VEkasuiWayChoices ReadEkasuiWayChoices(wxWindow* parent, VIBDatabase& database, const std::wstring& folder)
{
    std::set<std::pair<std::wstring, std::wstring>> found;
    // A folder without the file adds no pairs, and the database is still read.
    if (const auto file = FindPackageFile(platform::ToPath(folder), L"Way.xml"))
    {
        VEkasuiXmlReader reader(platform::ToWide(*file), L"WAY_result", L"way", VEkasuiFields::Attributes);
        // The reader stands on its first row once it is valid, so the loop tests IsValid first and
        // calls Next only after a row is used.
        for (bool row = reader.IsValid(); row; row = reader.Next())
            found.emplace(reader.GetAttribute(L"UP_NOM").value_or(L"NULL"),
                          reader.GetAttribute(L"NOM").value_or(L"NULL"));
    }
    VEkasuiWayChoices choices;
    try
    {
        ReadDatabasePairs(database, found, choices.directionTypes);
    }
    catch (...)
    {
        ShowCurrentError(parent);
    }
    choices.pairs.assign(found.begin(), found.end());
    return choices;
}
