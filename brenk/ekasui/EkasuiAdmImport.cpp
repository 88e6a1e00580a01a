/*
 * Imports one package inside the caller's transaction. Run calls Start, which opens PODRGR.xml and
 * hands over to ImportFull or ImportUpdate; both finish in Result, whose text Run appends to the
 * context's summary before it commits. The package reader and both writers are built on one run
 * object, which carries the road, the reporter and the counters, so FindRoad has to succeed before
 * rows are read or written. A step that cannot go on reports its reason and returns false, which
 * ends the import without an exception.
 */
#include "brenk/ekasui/EkasuiAdmImport.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/WholeNumbers.h"
#include "brenk/ekasui/EkasuiVersions.h"
#include "brenk/ekasui/VEkasuiAdmBorderWriter.h"
#include "brenk/ekasui/VEkasuiAdmPackage.h"
#include "brenk/ekasui/VEkasuiAdmRun.h"
#include "brenk/ekasui/VEkasuiAdmUnitWriter.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/DefaultNod.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/VEkasuiXmlReader.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransaction.h"

#include <boost/format.hpp>

#include <wx/log.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
// The absence of PODRGR.xml, which the import reads first.
std::optional<std::wstring> AdmFileMissing(const std::wstring& folder)
{
    // An empty result means the file is there. The same check stands in the importer's record, and
    // Start takes its message from here when its own lookup fails.
    if (FindPackageFile(platform::ToPath(folder), L"PODRGR.xml"))
        return std::nullopt;
    return L"Не существует XML-файл PODRGR.xml; Административная структура не загружена.";
}

// One object serves one import: the open borders reader and the summary are kept in it between the
// steps.
class VAdmImport
{
public:
    VAdmImport(VEkasuiImportContext& context, VIBTransaction& transaction)
        : context(context), transaction(transaction), run(context, transaction), package(run), unitWriter(run, package),
          borderWriter(run)
    {
    }

    // The commit also follows a Start that returned false. Each of those early ends comes before
    // the old structure is removed or a new row written, so the stored structure is unchanged
    // then. An exception skips the commit and leaves the transaction to the caller.
    void Run()
    {
        // A package file that does not load shows nothing of the toolkit's own.
        wxLogNull quiet;
        if (Start())
            context.AppendSummary(summary);
        context.database->Commit(transaction);
    }

private:
    // ---- The frame ----

    bool EndEarly(int code, const std::wstring& message)
    {
        // The message goes to the program log and the audit trail alike. The result is false so
        // that a caller can report and stop in one return statement.
        VLogStream(LogLevelError) << message;
        run.reporter.Report(VSrvKind::Error, code, message);
        return false;
    }

    std::unique_ptr<VEkasuiXmlReader> Open(const std::filesystem::path& path, const std::wstring& root,
                                           const std::wstring& row)
    {
        // The callers read attributes straight after opening, so a valid reader already stands on
        // its first row. An invalid one becomes null here, and the caller names the file in its
        // report.
        auto reader = std::make_unique<VEkasuiXmlReader>(platform::ToWide(path), root, row, VEkasuiFields::Attributes);
        return reader->IsValid() ? std::move(reader) : nullptr;
    }

    // A file that does not load, or that breaks off after its first row in a full import: the stored structure
    // stays, the summary and the audit name the file.
    bool NotLoaded(const std::wstring& file, const std::wstring& error = {})
    {
        const std::wstring message = L"Некорректный XML-файл " + file + L"; Административная структура не загружена.";
        // The reader's own error text goes to the debug log alone; the summary and the audit get
        // the plain message. It is empty when the file did not open at all.
        if (!error.empty())
            VLogStream(LogLevelDebug) << file << L": " << error;
        context.AppendSummary(message);
        return EndEarly(srv_code::FileNotLoaded, message);
    }

    // The road of the file's first row (SITEID), or the package's where the rows name none (the exports that name
    // the road in the package alone); false when the database has none (reported, and told in the summary: the
    // structure was not loaded).
    bool FindRoad(const VEkasuiXmlReader& file)
    {
        // The road is stored before the lookup, so the message below can name the code that was
        // tried. With neither a SITEID nor a package road the code is AdmMissing, which is looked
        // up like any other.
        run.road = file.GetAttribute(L"SITEID").value_or(context.roadCode.empty() ? AdmMissing : context.roadCode);
        const auto id = context.RoadOfFile(transaction, run.road);
        if (!id)
        {
            const std::wstring message = L"Неверный код дороги: " + run.road;
            context.AppendSummary(message + L"; Административная структура не загружена.");
            return EndEarly(srv_code::RoadCodeInvalid, message);
        }
        run.roadId = *id;
        return true;
    }

    // False when the import ended early (reported).
    bool Start()
    {
        const auto folder = platform::ToPath(context.folder);
        const auto bordersPath = FindPackageFile(folder, L"PODRGR.xml");
        if (!bordersPath)
            return EndEarly(srv_code::FileMissing, *AdmFileMissing(context.folder));
        borders = Open(*bordersPath, L"PODRGR_result", L"podrgr");
        if (!borders)
            return NotLoaded(L"PODRGR.xml");
        // The presence of the attribute decides, not its value: a first row with ISDELETE="0" also
        // makes this an update package. The value matters later, row by row, where only "1"
        // deletes.
        const bool update = borders->GetAttribute(L"ISDELETE").has_value();
        const std::wstring mode =
            update ? L"Административная структура: обновление" : L"Административная структура: полный импорт";
        VLogStream(LogLevelInfo) << mode;
        run.reporter.ReportInfo(mode);
        return update ? ImportUpdate() : ImportFull(folder);
    }

    // ---- The full import ----

    bool ImportFull(const std::filesystem::path& folder)
    {
        const auto unitsPath = FindPackageFile(folder, L"PODR.xml");
        if (!unitsPath)
            return EndEarly(srv_code::FileMissing, L"Файл PODR.xml не существует.");
        auto units = Open(*unitsPath, L"PODR_result", L"podr");
        if (!units)
            return NotLoaded(L"PODR.xml");
        if (!FindRoad(*units))
            return false;
        // The version dates of both files are taken while reading but stored only after both have
        // been read without error, so a file that breaks off does not change the stored versions.
        const std::wstring unitsVersion = units->GetVersionDate();
        // The number of rows is unknown until both files are read; the progress is started again
        // below with the real total.
        context.Progress().Start(0);

        // Both files are read to their end before anything stored is removed.
        package.ReadUnits(*units);
        // The error text tells a file that broke off from one that reached its regular end, so it
        // is checked before the rows collected from it are used.
        if (!units->GetError().empty())
            return NotLoaded(L"PODR.xml", units->GetError());
        const std::wstring bordersVersion = borders->GetVersionDate();
        package.ReadBorders(*borders);
        if (!borders->GetError().empty())
            return NotLoaded(L"PODRGR.xml", borders->GetError());
        std::uint32_t rows = 0;
        // The total counts what the package kept, units and borders together: a level with 3 units
        // and 5 borders adds 8.
        for (int level = 0; level < AdmLevelCount; ++level)
            rows += static_cast<std::uint32_t>(package.unitMaps[level].size() + package.borderLists[level].size());
        context.Progress().Start(rows);

        const std::int64_t nod =
            FindOrMakeDefaultNod(context.database, transaction, run.roadId,
                                 [this](const std::wstring& message)
                                 {
                                     VLogStream(LogLevelError) << message;
                                     run.reporter.Report(VSrvKind::Error, srv_code::NodUnknown, message);
                                 });
        // The old structure goes in the transaction that writes the new one, which the end commits: a run that
        // breaks off or is killed leaves the old structure whole, never a road without one.
        if (context.filter == VEkasuiFilter::All)
            unitWriter.RemoveOldStructure();
        SetEkasuiVersion(context, transaction, run.road, L"podr", unitsVersion);
        // Level 0, the distances, has its own step because it needs the division found above; the
        // loop therefore starts at level 1 and goes on down the levels.
        unitWriter.WriteDistances(nod);
        for (int level = 1; level < AdmLevelCount; ++level)
            unitWriter.WriteUnits(level);
        SetEkasuiVersion(context, transaction, run.road, L"podrgr", bordersVersion);
        // The borders come last because their writer is given the unit writer, which has to have
        // gone through all levels by then.
        borderWriter.WriteBorders(package, unitWriter);
        Result(false);
        return true;
    }

    // The count lines in the audit trail and the program log, and the summary of the import. An update package
    // counts borders only.
    void Result(bool update)
    {
        summary = L"Элементов адм. структуры:";
        for (int kind = 0; kind < AdmKindCount; ++kind)
        {
            // The inserted number stands before the number read: 5 of 6 units and 7 of 9 borders
            // end a line with "5 из 6 (границ 7 из 9)". Boost throws when placeholders and
            // arguments differ in number, so a format string and its arguments change together.
            const VAdmCounters& count = run.counters[kind];
            const std::wstring line = update && kind >= AdmPchu
                                          ? (boost::wformat(L"границ %s: %d из %d") % AdmKindNames()[kind] %
                                             count.bordersInserted % count.borders)
                                                .str()
                                          : (boost::wformat(L"%s: %d из %d (границ %d из %d)") % AdmKindNames()[kind] %
                                             count.unitsInserted % count.units % count.bordersInserted % count.borders)
                                                .str();
            run.reporter.ReportInfo(L"Импортировано " + line);
            VLogStream(LogLevelInfo) << L"Импортировано " << line;
            summary += L"\n     • " + line;
        }
    }

    // ---- The update package ----

    bool ImportUpdate()
    {
        // The borders and units of the file's road alone: another road's of the same ids stay.
        if (!FindRoad(*borders))
            return false;
        // One insert statement per level is made before the loop and used again for each row of
        // that level.
        std::array<std::unique_ptr<VIBStatement>, AdmLevelCount> inserts;
        for (int level = 0; level < AdmLevelCount; ++level)
            inserts[level] = borderWriter.BorderInsert(level);
        // The reader already stands on the first row, so the body runs once before Next is called;
        // each continue below still moves on to the next row.
        for (bool more = true; more; more = borders->Next())
        {
            context.StopIfAsked();
            const std::wstring direction = AdmAttribute(*borders, L"UP_NOM");
            const std::wstring way = AdmAttribute(*borders, L"PUT_NOM");
            // Rows of a direction or way outside the chosen ones are passed over before anything
            // is counted or reported.
            if (!package.KeepsDirection(direction, way))
                continue;
            const std::wstring type = AdmAttribute(*borders, L"TYPE");
            const std::wstring rowstamp = AdmAttribute(*borders, L"ROWSTAMP");
            const auto kind = AdmKindOf(type);
            if (!kind)
            {
                package.Audit(*borders, VSrvKind::Error, srv_code::TypeUnknown,
                              L"Неверный тип единицы административной структуры: " + type, direction, way, {},
                              AdmStoredRowstamp(rowstamp));
                continue;
            }
            // Counters go by kind, statements and deletions by level; the two indexes are not
            // interchangeable.
            const int level = AdmLevelOf(*kind);
            if (AdmAttribute(*borders, L"ISDELETE") == L"1")
            {
                // A deletion needs only the source id, so the other values of the row are not
                // read, and it does not enter the border count.
                const std::wstring sourceText = AdmAttribute(*borders, L"PODRGRID");
                const auto source = ParseWholeInt32(sourceText);
                if (!source)
                {
                    VLogStream(LogLevelError) << L"Ошибочное значение PODRGRID: " << sourceText << L" RS: " << rowstamp;
                    run.reporter.Report(VSrvKind::Error, srv_code::BadId,
                                        L"Ошибочный ID у записи с ROWSTAMP = " + rowstamp);
                    continue;
                }
                borderWriter.DeleteBorders(level, *source, rowstamp);
                continue;
            }
            // Counted before the row is read, so a border that is then rejected still shows in the
            // total: "границ 7 из 9" leaves two not inserted.
            ++run.counters[*kind].borders;
            const auto border = package.ReadBorder(*borders, *kind, true);
            if (!border)
                continue;
            borderWriter.UpdateBorder(*inserts[level], level, border->first, border->second);
        }
        Result(true);
        return true;
    }

    VEkasuiImportContext& context;
    VIBTransaction& transaction;
    // Declared before the package and the writers because they are constructed from it, and
    // members are initialised in the order of declaration.
    VEkasuiAdmRun run;
    VEkasuiAdmPackage package;
    VEkasuiAdmUnitWriter unitWriter;
    VEkasuiAdmBorderWriter borderWriter;
    // Opened by Start and read to its end by either import.
    std::unique_ptr<VEkasuiXmlReader> borders;
    // Filled by Result alone, so it is empty after an early end, when Run does not append it.
    std::wstring summary;
};
} // namespace

void ImportAdm(VEkasuiImportContext& context, VIBTransaction& transaction)
{
    VAdmImport(context, transaction).Run();
}

const VEkasuiImporter AdmImporter{1,
                                  L"ImportAdm",
                                  L"adm",
                                  L"Подготовка к загрузке административной структуры...",
                                  {L"Импорт административной структуры: "},
                                  false,
                                  ImportAdm,
                                  nullptr,
                                  AdmFileMissing};
