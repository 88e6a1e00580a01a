/*
 * Turns the section rows of one way (level norms, width norms, speeds, test runs) into rows of
 * their tables, driven by lists of column descriptions. Each loader puts its own columns behind
 * the four place columns and passes the number of place columns along. A column may carry a rule
 * that answers with a value, with null or with none: null goes on to the table as a value, none
 * drops the row and keeps what is stored at its place. Level, width and speeds go through
 * LoadGorsExportPlaces, which finds the period first; test runs call SyncGorsExportPlaces directly
 * with the way as owner.
 */
#include "brenk/gors/export/GorsExportSectionLoaders.h"

#include "brenk/gors/export/VGorsExportLoader.h"
#include "brenk/passport/PassportDate.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VGorsXmlReader.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <map>
#include <utility>

namespace
{
// start_km, start_m, end_km, end_m from KMN, MN, KMK, MK: the place of a section.
std::vector<VGorsColumn> SectionColumns()
{
    // The order counts: the loaders below pass the size of this list as placeColumns, so these
    // four must stay in front of the other columns, and a fifth entry here would become part of
    // the place in each of them.
    return {GorsExportNumber("start_km", L"KMN", VGorsValueKind::Integer),
            GorsExportNumber("start_m", L"MN", VGorsValueKind::Real),
            GorsExportNumber("end_km", L"KMK", VGorsValueKind::Integer),
            GorsExportNumber("end_m", L"MK", VGorsValueKind::Real)};
}

std::vector<VGorsColumn> SectionColumnsWith(std::vector<VGorsColumn> more)
{
    auto columns = SectionColumns();
    columns.insert(columns.end(), more.begin(), more.end());
    return columns;
}

// A column whose value comes from the attribute by a rule of the loader.
VGorsColumn RuleColumn(const std::string& column, const std::wstring& attribute, VGorsValueKind kind,
                       std::function<std::optional<VGorsValue>(const std::optional<std::wstring>&)> rule)
{
    // GorsExportNumber supplies the name, the attribute and the kind; only the parsing is
    // replaced. The rule takes an optional text, so it has to settle the case of a missing
    // attribute itself.
    VGorsColumn ruled = GorsExportNumber(column, attribute, kind);
    ruled.parse = std::move(rule);
    return ruled;
}

// The thread id of ID_NIT, compared as text.
std::optional<VGorsValue> ThreadId(const std::optional<std::wstring>& thread)
{
    // A missing ID_NIT equals neither text and ends at 2, and so does "+1" or "1 ", since nothing
    // is trimmed or read as a number. Every text gives an id, so this column never causes a row to
    // be dropped.
    if (thread == L"-1")
        return VGorsValue(std::int64_t{1});
    if (thread == L"1")
        return VGorsValue(std::int64_t{3});
    return VGorsValue(std::int64_t{2});
}

// An ISO date (a time after it aside) as the text YYYY-MM-DD that the database reads; a missing or empty one is
// null; none for any other text and for a day that the calendar lacks.
std::optional<VGorsValue> IsoDate(const std::optional<std::wstring>& text)
{
    if (!text || text->empty())
        return VGorsValue();
    const std::wstring& date = *text;
    ISC_DATE encoded = 0;
    // The length test comes first because the characters at 4 and 7 are read without a check of
    // their own; the one at 10 is read only when the text is longer than a bare date.
    // TextToSqlDate serves just as the test that the day exists, its encoded result is not used.
    if (date.size() < 10 || date[4] != L'-' || date[7] != L'-' ||
        (date.size() > 10 && date[10] != L'T' && date[10] != L' ') || !TextToSqlDate(date, encoded))
        return std::nullopt;
    return VGorsValue(date.substr(0, 10));
}

// The text without the white space around it.
std::wstring Trimmed(const std::wstring& text)
{
    const auto first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos)
        return std::wstring();
    // Some other character exists at this point, so the last one is found as well. For "  ab " the
    // first is at 2 and the last at 3, which gives the length 3 - 2 + 1 = 2.
    return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

// The machine type of each warning code of the dictionary, by the first row of the code.
std::map<std::wstring, VGorsValue> MachineTypes(VGorsXmlReader& reader)
{
    std::map<std::wstring, VGorsValue> types;
    // The reader must already stand on a row, since the body runs before the first Next;
    // LoadTestRuns checks HasRow for this. A continue still goes through Next in the loop
    // condition, so a skipped row cannot stall the loop.
    do
    {
        const auto code = reader.GetAttribute(L"KOD_PREDUPR");
        if (!code || types.count(*code) != 0)
            continue;
        const std::wstring name = LowerCase(Trimmed(reader.GetAttribute(L"Small_Naim").value_or(std::wstring())));
        // Stays null unless the whole name matches: " Обкатка 3" is trimmed and lowered to
        // "обкатка 3" and gives 3, while "обкатка 5" leaves null.
        VGorsValue type;
        for (const std::int64_t number : {2, 3, 4})
            if (name == L"обкатка " + std::to_wstring(number))
                type = number;
        // A null type is entered too. It marks the code as seen, so a later row of the same code
        // cannot give it a type.
        types.emplace(*code, type);
    } while (reader.Next());
    return types;
}
} // namespace

bool SyncGorsExportPlaces(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey,
                          const std::wstring& path, const std::string& dataTable, const std::string& ownerTable,
                          std::int64_t ownerId, const std::vector<VGorsColumn>& columns, std::size_t placeColumns)
{
    std::vector<std::string> names;
    for (const VGorsColumn& column : columns)
        names.push_back(column.column);
    VGorsTableSync sync(loader, dataTable, ownerTable, ownerId, names);
    // The place is a prefix of the column list, so placeColumns must not exceed the number of
    // columns.
    const std::vector<std::string> placeNames(names.begin(), names.begin() + static_cast<long>(placeColumns));
    const bool rows = ForEachWayRow(loader, path, gorsWayId,
                                    [&](const VGorsExportRow& row)
                                    {
                                        const auto values = ReadGorsExportRow(row, columns, wayKey);
                                        // Two failures end at the same fallback: a row whose
                                        // values could not be read, and a row that the sync
                                        // refuses.
                                        if (values && sync.Take(*values))
                                            return;
                                        KeepPlaceOfDropped(sync, row, placeNames, columns);
                                    });
    // Without a first row the sync is left unfinished, so an empty export file is not treated as a
    // way without sections.
    if (rows)
        sync.Finish();
    return rows;
}

void KeepPlaceOfDropped(VGorsTableSync& sync, const VGorsExportRow& row, const std::vector<std::string>& placeNames,
                        const std::vector<VGorsColumn>& columns)
{
    std::vector<VGorsValue> place;
    for (std::size_t i = 0; i < placeNames.size(); ++i)
    {
        // The names and the columns run in parallel: placeNames[i] must be the name of columns[i].
        // Only the place is read again here, so a bad speed or norm further back in the row does
        // not matter.
        auto value = ParsePassportValue(columns[i], row.GetAttribute(columns[i].attribute));
        if (!value)
            return;
        place.push_back(std::move(*value));
    }
    sync.KeepStoredAt(placeNames, place);
}

void LoadNormaLevel(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey)
{
    LoadGorsExportPlaces(
        loader, gorsWayId, wayKey, L"kv_uvn.xml", "APR_NORMA_LEVEL",
        SectionColumnsWith({RuleColumn("enu_norma_level_id", L"ID_NIT", VGorsValueKind::Integer, ThreadId)}),
        SectionColumns().size());
}

void LoadNormaWidth(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey)
{
    // The norm ids by norm: none with a line for a norm that several rows hold.
    auto norms = std::make_shared<std::map<double, std::vector<std::int64_t>>>();
    VIBDataHandlerParameter rows;
    loader.Database().ExecuteQuery(loader.Transaction(),
                                   "select norma, id from enu_norma_width where norma is not null order by id", rows);
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        (*norms)[rows.GetField(row, 0).GetDouble()].push_back(rows.GetField(row, 1).GetInt());
    // The rule is copied into the column, so it shares ownership of the map instead of referring
    // to a local. A norm held by one row with id 7 gives 7; a norm unknown to the table gives null
    // and the row is still taken; a norm held by ids 7 and 9 gives none, and the row is dropped in
    // favour of the stored ones.
    const auto normId = [norms](const std::optional<std::wstring>& text) -> std::optional<VGorsValue>
    {
        if (!text || text->empty())
            return VGorsValue();
        const auto norm = ParseDecimalText(*text);
        if (!norm)
            return std::nullopt;
        const auto found = norms->find(*norm);
        if (found == norms->end())
            return VGorsValue();
        if (found->second.size() > 1)
            return std::nullopt;
        return VGorsValue(found->second.front());
    };
    LoadGorsExportPlaces(loader, gorsWayId, wayKey, L"kv_nsk.xml", "APR_NORMA_WIDTH",
                         SectionColumnsWith({RuleColumn("enu_norma_width_id", L"NORMA", VGorsValueKind::Real, normId)}),
                         SectionColumns().size());
}

void LoadSpeeds(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey)
{
    // The speeds lie outside the place. A row from 12 km 300 m to 13 km 0 m with an unreadable
    // VPAS therefore keeps the stored rows of exactly that section, whatever their speeds are.
    LoadGorsExportPlaces(loader, gorsWayId, wayKey, L"kv_vus.xml", "APR_SPEED",
                         SectionColumnsWith({GorsExportNumber("speed1", L"VPAS", VGorsValueKind::Integer),
                                             GorsExportNumber("speed2", L"VGR", VGorsValueKind::Integer),
                                             GorsExportNumber("speed3", L"VPOR", VGorsValueKind::Integer)}),
                         SectionColumns().size());
}

void LoadTestRuns(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey)
{
    if (!loader.HasFile(L"kv_pko.xml"))
        return;
    const auto way = loader.FindOrCreateWay(wayKey);
    if (!way)
        return;
    // The dictionary opens before anything changes: a missing one raises the reader's error, one without rows
    // changes nothing.
    VGorsXmlReader dictionary(loader.FilePath(L"kv_predupr_spr.xml"));
    if (!dictionary.HasRow())
        return;
    auto types = std::make_shared<std::map<std::wstring, VGorsValue>>(MachineTypes(dictionary));
    const auto machineType = [types](const std::optional<std::wstring>& code) -> std::optional<VGorsValue>
    {
        // A missing code and an unknown code both end at types->end() and give null, never none: a
        // test run is not dropped for lack of a machine type.
        const auto found = code ? types->find(*code) : types->end();
        return found == types->end() ? VGorsValue() : found->second;
    };
    // The rows of the table belong to the way: ADM_WAY takes the period table's place.
    SyncGorsExportPlaces(
        loader, gorsWayId, wayKey, loader.FilePath(L"kv_pko.xml"), "APR_TESTRUN", "ADM_WAY", *way,
        SectionColumnsWith({RuleColumn("start_date", L"DATE_ND", VGorsValueKind::Text, IsoDate),
                            RuleColumn("end_date", L"DATE_KD", VGorsValueKind::Text, IsoDate),
                            GorsExportNumber("speed1", L"V", VGorsValueKind::Integer),
                            RuleColumn("enu_machine_type_id", L"H_ID_VPRED", VGorsValueKind::Integer, machineType)}),
        SectionColumns().size());
}

void LoadGorsExportPlaces(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey,
                          const std::wstring& file, const std::string& dataTable,
                          const std::vector<VGorsColumn>& columns, std::size_t placeColumns)
{
    // Checked before the period is looked up, because that call may create one: a missing file
    // must not leave a new period behind.
    if (!loader.HasFile(file))
        return;
    const std::string periodTable = dataTable + "_PERIOD";
    const auto period = loader.FindOrCreateCurrentPeriod(wayKey, periodTable);
    if (period)
        SyncGorsExportPlaces(loader, gorsWayId, wayKey, loader.FilePath(file), dataTable, periodTable, *period, columns,
                             placeColumns);
}
