#pragma once

// The pieces that the stages of the station import share: one entity file of the package opened and checked (its
// root and first row, the road of its SITEID, rows counted by the length of their UP_NOM, a file that breaks off
// refused whole), the park key and the direction filter of a row, the audit of a refused insert and the count line
// at a stage's end.

#include "brenk/ekasui/VEkasuiEntityContext.h"
#include "brenk/passport/VEkasuiXmlReader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class VException;
class VIBField;
class VIBStatement;
class VSrvReporter;
struct VIBTransaction;

// A station code and a park code ("12345601") to the park's STW_PARK id.
using VParkMap = std::map<std::wstring, std::int32_t>;
// A park's STW_PARK id and a way code to the station way's STW_WAY id.
using VStationWayMap = std::map<std::pair<std::int32_t, std::wstring>, std::int32_t>;

enum class VStationFileState
{
    // No such file in the package.
    Missing,
    // Not loaded, or its road unknown: reported (audit rows -3, -23).
    Refused,
    Open,
};

class VStationFile
{
public:
    VStationFile(VEkasuiEntityContext& context, VIBTransaction& transaction, VSrvReporter& reporter,
                 std::wstring file, std::wstring root, std::wstring row);

    // Opens the file on its first row; counts the rows whose UP_NOM length the test takes into the total.
    VStationFileState Open(const std::function<bool(std::size_t)>& counts);

    bool Next() { return reader->Next(); }
    // After the last row: a second read that broke off all the same (a read error) throws the file's not-loaded
    // text, so that the worker rolls back what the stage had not committed and names the file.
    void ExpectReadWhole() const;
    std::optional<std::wstring> Attribute(const std::wstring& name) const { return reader->GetAttribute(name); }
    // The attribute's text, "NULL" when the row lacks it.
    std::wstring Text(const std::wstring& name) const;
    // An update package row whose ISDELETE is "1".
    bool Deleted() const { return update && Text(L"ISDELETE") == L"1"; }

    const std::wstring& File() const { return file; }
    const std::wstring& Version() const { return reader->GetVersionDate(); }
    // SITEID of the first row and the road's ADM_ROAD id.
    std::wstring road;
    std::wstring roadId;
    bool update = false;
    std::uint32_t total = 0;

private:
    VStationFileState Refuse(int code, const std::wstring& message);

    VEkasuiEntityContext& context;
    VIBTransaction& transaction;
    VSrvReporter& reporter;
    std::wstring file;
    std::wstring root;
    std::wstring row;
    std::unique_ptr<VEkasuiXmlReader> reader;
};

// UP_NOM of six characters (a station alone) names the station's park "00".
std::wstring ParkKey(const std::wstring& upNom);

// The direction filter of a station row: the one chosen direction takes only the rows of its station.
bool KeepsStation(const VEkasuiEntityContext& context, const std::wstring& upNom);

// The ROWSTAMP as an audit row stores it: a whole number, else nothing.
std::wstring StoredRowstamp(const std::wstring& rowstamp);

// A refused insert: the error at level 1, the statement with its values at level 4 and the audit row -32766.
void ReportRefusedInsert(VSrvReporter& reporter, const VException& error, const VIBStatement& insert,
                         const std::wstring& direction = {}, const std::wstring& way = {},
                         const std::optional<std::pair<std::int32_t, std::int32_t>>& position = {});

// Whether the connection's code page holds a text of the row for a text column of the insert; when it does not,
// the error at level 1 and the audit row -7 of the refused text (at the row's position when it has one), and the
// row is left out.
bool HoldsRowText(VSrvReporter& reporter, const VIBStatement& insert, const std::string& column,
                  const std::wstring& text, const std::wstring& direction = {}, const std::wstring& way = {},
                  const std::optional<std::pair<std::int32_t, std::int32_t>>& position = {},
                  const std::wstring& rowstamp = {});

// A stored row updated in place (the statement prepared once per transaction); false when the database refused it:
// the error at level 1 and the audit row -32766 with the statement.
bool UpdateStationRow(VEkasuiEntityContext& context, VIBTransaction& transaction, VSrvReporter& reporter,
                      const std::string& sql, const std::vector<VIBField>& params, const std::wstring& direction = {},
                      const std::wstring& way = {});
// The count line ("парков: 3 из 4") as an audit information row, in the log and in the summary (indented beneath
// the line of the stage before it unless it is the first).
void FinishStationStage(VEkasuiEntityContext& context, VSrvReporter& reporter, const std::wstring& format,
                        std::uint32_t imported, std::uint32_t total, bool first);
