// The replacement of a GORS CSV import's rows: the deletes of the units, then their inserts in blocks through the
// statement batch while the next blocks are set up, a pass taken back and run again without the units that the
// database refused, and the rows' outcomes in the program log file by file.

#include "brenk/gors/csv/VGorsCsvImport.h"

#include "baselib/log/VLogHold.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBNotedBatch.h"
#include "dblib/dblib/VIBStatementBatch.h"
#include "dblib/dblib/VIBTransaction.h"

#include <algorithm>
#include <exception>
#include <locale>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// The rows that go to the server together while the next ones are made. A block ends once it holds as many, where
// the run of one text ends or fills the statement batch's blocks, so that no run is cut short of its full blocks
// but at its end; the batch itself ends a block at the most rows.
constexpr std::size_t kSentBlock = VIBStatementBatch::kRows * 16;
constexpr std::size_t kMostSentBlock = kSentBlock * 2;

// The database's own text of a refused statement.
std::wstring RefusalText(const std::exception_ptr& refusal, const VIBDatabase& database)
{
    try
    {
        std::rethrow_exception(refusal);
    }
    catch (const VException& error)
    {
        return error.GetDetails();
    }
    catch (const std::exception&)
    {
    }
    return StringToWString(database.GetErrorText());
}

// "(7, 5, 5, 0, ...)".
std::wstring ValuesText(const std::vector<VIBField>& values)
{
    std::wstring text;
    for (const VIBField& value : values)
        text += (text.empty() ? L"(" : L", ") + value.GetText(std::locale::classic());
    return text + L")";
}

std::wstring Wide(const std::string& text)
{
    return StringToWString(text);
}
} // namespace

std::size_t VGorsCsvRun::RunReplacements()
{
    refusals.assign(inserts.size(), std::nullopt);
    left.assign(units.size(), false);
    leftBeside.assign(units.size(), false);
    LeaveRefusedWays();
    DropDeletesOfEmptyTables(0);
    // All deletes of the files walked go before their inserts: the non-standard and the missing kilometres replace
    // rows of one table; the files ahead are walked while the first pass's rows go (CatchUp). A pass with a refusal,
    // of a delete (its inserts not sent) or of an insert, is taken back whole, the periods that it made among it, and
    // runs again without the units left, its periods made again first; each pass leaves one more at least, so the
    // passes end.
    std::size_t toldBefore = 0;
    for (bool first = true;; first = false)
    {
        database.ExecuteImmediate(transaction, "savepoint gors_csv_replace");
        toldBefore = logged;
        if (!first)
            RedoPeriodsAhead();
        if (RunDeletes(0))
        {
            CatchUp();
            hold.reset();
        }
        else if (!RunInserts())
            break;
        database.ExecuteImmediate(transaction, "rollback to savepoint gors_csv_replace");
        LeaveSharing();
    }
    database.ExecuteImmediate(transaction, "release savepoint gors_csv_replace only");
    // A file told in an earlier pass whose unit a later pass left tells those rows again, as not loaded.
    for (std::size_t file = 0; file < toldBefore; ++file)
        LogInserts(file, true);
    for (; logged < fileEnds.size(); ++logged)
        LogInserts(logged, false);
    return static_cast<std::size_t>(
        std::count_if(inserts.begin(), inserts.end(), [&](const VInsert& insert) { return left[insert.unit]; }));
}

bool VGorsCsvRun::RunDeletes(std::size_t begin)
{
    if (begin == 0)
    {
        Message(L"Удаление устаревших данных");
        StartBar(deletes.size() + inserts.size());
    }
    // The deletes of one text (a table's, every way's and section's) go one after another, so that each text is
    // prepared once and its runs go to the server in blocks; the deletes of one table never cover the same rows
    // twice, so their order does not change what goes.
    std::stable_sort(deletes.begin() + static_cast<std::ptrdiff_t>(begin), deletes.end(),
                     [](const VBoundStatement& a, const VBoundStatement& b) { return a.text < b.text; });
    // A refused delete is logged with its text, its values and the server's error, and leaves its unit.
    bool refused = false;
    VIBNotedBatch<std::size_t> batch(database, transaction,
                                     [&](const std::size_t& index, const std::exception_ptr& refusal)
                                     {
                                         if (refusal)
                                         {
                                             if (hold)
                                                 hold->Segment(DeleteSegment(deletes[index].text));
                                             WriteLog(LogLevelError, Wide(deletes[index].text) + L"\n" +
                                                                         ValuesText(deletes[index].params) + L"\n\n" +
                                                                         RefusalText(refusal, database));
                                             left[deletes[index].unit] = true;
                                             refused = true;
                                         }
                                         Step();
                                     });
    for (std::size_t index = begin; index < deletes.size(); ++index)
    {
        StopIfAsked();
        if (left[deletes[index].unit])
            Step();
        else
            batch.Add(deletes[index].text, deletes[index].params, index);
    }
    batch.Flush();
    return refused;
}

std::vector<std::size_t> VGorsCsvRun::BatchOrder(std::size_t begin, std::size_t end)
{
    for (; boundEnd < end; ++boundEnd)
    {
        StopIfAsked();
        BindLookups(boundEnd);
        inserts[boundEnd].lookups = {};
    }
    std::map<const std::string*, std::vector<std::size_t>> byText;
    std::vector<const std::vector<std::size_t>*> firstSeen;
    for (std::size_t index = begin; index < end; ++index)
    {
        StopIfAsked();
        VInsert& insert = inserts[index];
        if (insert.text == nullptr)
        {
            // Built once: the row keeps only its text (one of the run's) and its values, so that what made them goes
            // while the blocks before it are on their way, not all at the run's end.
            insert.text = &*insertTexts.insert(insert.row.BuildInsert()).first;
            insert.values = insert.row.TakeValues();
            insert.row = VDbRowWriter();
        }
        std::vector<std::size_t>& rows = byText[insert.text];
        if (rows.empty())
            firstSeen.push_back(&rows);
        rows.push_back(index);
    }
    std::vector<std::size_t> order;
    order.reserve(end - begin);
    for (const std::vector<std::size_t>* rows : firstSeen)
        order.insert(order.end(), rows->begin(), rows->end());
    return order;
}

void VGorsCsvRun::FindKmRowsReplaced()
{
    // A kilometre that two distances share (one's section ends in it, the next's begins) is written in both
    // distances' files; its table holds it once (of a length, and once as missing). Of the rows of one way,
    // kilometre and kind whose units go, the last walked is stored, the later file's, and the others of other units
    // are told as replaced by it; two rows of one unit still go both, and the database tells the clash.
    replacedBy.assign(inserts.size(), std::nullopt);
    std::map<std::tuple<std::int32_t, std::int32_t, bool>, std::vector<std::size_t>> ofKm;
    for (std::size_t index = 0; index < inserts.size(); ++index)
        if (const std::optional<VKmRowPlace>& place = inserts[index].kmPlace; place && !left[inserts[index].unit])
            ofKm[{place->wayId, place->km, place->length == 0}].push_back(index);
    for (const auto& [key, rows] : ofKm)
        for (const std::size_t index : rows)
            if (inserts[index].unit != inserts[rows.back()].unit)
                replacedBy[index] = rows.back();
}

std::optional<std::size_t> VGorsCsvRun::ReplacerOf(std::size_t index) const
{
    return index < replacedBy.size() ? replacedBy[index] : std::nullopt;
}

bool VGorsCsvRun::RunInserts()
{
    FindLookupsFrom(boundEnd);
    FindKmRowsReplaced();
    std::size_t told = 0;
    bool refused = false;
    // The blocks go to the server on the batch's sender while the next ones are made, from one file to the next;
    // the outcomes are told here, each refusal with its own text, which the database's error text no longer is once
    // later rows ran. A refused row leaves its unit: the pass is taken back once it ends.
    VIBNotedBatch<std::size_t> batch(
        database, transaction,
        [&](const std::size_t& index, const std::exception_ptr& refusal)
        {
            Message(inserts[index].description);
            ++told;
            if (refusal)
            {
                refusals[index] = RefusalText(refusal, database);
                left[inserts[index].unit] = true;
                refused = true;
            }
            Step();
        },
        kMostSentBlock);
    // The rows of one text of a piece of a file go to the server together, in blocks, also where a line writes rows
    // of two tables (a curve's plan and level) or of two texts; the rows of a text keep their order, so that of two
    // rows with one key the first is still the one taken. Stopped between two rows, the block on its way lands before
    // the savepoint takes the import back: the batch joins its sender as it goes, and its outcomes are not told.
    // The files whose kind's rows were all told, none refused in the pass, go to the log while the next block is
    // on its way.
    std::size_t begin = 0;
    // Where the rows sent of each file end, counted as told.
    std::vector<std::size_t> sentEnds;
    std::size_t sent = 0;
    const auto logTold = [&]
    {
        // Held, the rows' outcomes come after the periods and deletes of the files ahead, made later.
        if (hold)
            hold->Segment(RowsSegment());
        for (; !refused && logged < sentEnds.size(); ++logged)
        {
            std::size_t last = logged;
            while (last + 1 < fileEnds.size() && fileKinds[last + 1] == fileKinds[logged])
                ++last;
            if (last >= sentEnds.size() || sentEnds[last] > told)
                return;
            LogInserts(logged, false);
        }
    };
    // Where the log traces the statements, a block goes to the sender once the messages held before the rows'
    // outcomes are written: the periods', deletes' and lookups' queries of the files ahead, which ran before it, so
    // that the trace, in which the sender tells the block's statements, tells those first. Below that level the
    // sender writes nothing and they are written while the block is on its way.
    const auto send = [&]
    {
        if (caughtUp && hold && VProgramLog::Instance().GetLevel() >= LogLevelSql)
            hold->WriteBefore(RowsSegment());
        batch.SendQueued();
    };
    // The files ahead are walked while the blocks go: one after each block handed to the sender, and more while the
    // block is still on its way, so that the catch-up leaves few of them to walk while the server waits.
    const auto walkAhead = [&](bool one)
    {
        for (; aheadWalked < ahead.size() && (one || batch.OnItsWay()); one = false)
        {
            StopIfAsked();
            WalkAhead();
        }
    };
    // The rows queued since the last block went, and those of the text last queued among them; the rows at which
    // the next block goes.
    std::size_t queued = 0;
    std::size_t due = kSentBlock;
    std::size_t ofText = 0;
    for (std::size_t file = 0;; ++file)
    {
        // Once the rows of the files walked are queued, those left go as a block, and the files ahead left are walked
        // while it is on its way, so that the server runs the rows meanwhile; then the periods and deletes of those
        // follow (a refused delete ends the pass), and their rows, the first block of them a quarter of a block, each
        // after it twice as many up to a block, so that the server waits little for rows once the periods and deletes
        // are in. The outcomes told meanwhile are of units that no file ahead has. Where the log traces the
        // statements, the rows left wait for the first block of the rows ahead, as the trace would otherwise tell them
        // before the periods and deletes that ran before them, held until the files ahead are caught up with.
        if (hold && file == filesBefore)
        {
            if (queued > 0 && VProgramLog::Instance().GetLevel() < LogLevelSql)
            {
                send();
                queued = 0;
                ofText = 0;
            }
            walkAhead(false);
            if (CatchUp())
            {
                refused = true;
                break;
            }
            due = kSentBlock / 4;
        }
        if (file == fileEnds.size())
            break;
        const std::size_t end = fileEnds[file];
        // The file's rows are set up a block's worth at a time, each piece while the block before it is on its way,
        // so that a large file's set-up no longer leaves the server waiting before its first block. The rows of the
        // units left before the file began stay out; a unit left meanwhile still sends its rows, each refusal told
        // with its own error.
        const std::vector<bool> leftBefore = left;
        for (std::size_t piece = begin; piece < end;)
        {
            const std::size_t pieceEnd = std::min(end, piece + due);
            std::vector<std::size_t> order = BatchOrder(piece, pieceEnd);
            std::erase_if(order, [&](std::size_t index)
                          { return leftBefore[inserts[index].unit] || ReplacerOf(index); });
            piece = pieceEnd;
            for (std::size_t i = 0; i < order.size(); ++i)
            {
                StopIfAsked();
                const std::size_t index = order[i];
                batch.Add(*inserts[index].text, inserts[index].values, index);
                ++sent;
                ++queued;
                ++ofText;
                const bool runEnds = i + 1 == order.size() || inserts[order[i + 1]].text != inserts[index].text;
                const bool cut = runEnds || ofText % VIBStatementBatch::kRows == 0;
                if (runEnds)
                    ofText = 0;
                if (queued < due || !cut)
                    continue;
                send();
                queued = 0;
                ofText = 0;
                due = std::min(kSentBlock, due * 2);
                // The messages held while the files ahead were walked are written while the first block of their
                // rows is on its way.
                if (caughtUp)
                    hold.reset();
                logTold();
                walkAhead(true);
            }
        }
        sentEnds.push_back(sent);
        begin = end;
    }
    // The last block goes; the files told before it go to the log while it is on its way.
    send();
    hold.reset();
    logTold();
    batch.Flush();
    return refused;
}

void VGorsCsvRun::LogInserts(std::size_t file, bool onlyFailed) const
{
    // A file's lines go to the log together, in the file's order.
    const std::size_t begin = file == 0 ? 0 : fileEnds[file - 1];
    std::vector<VLogRecord> lines;
    lines.reserve(2 * (fileEnds[file] - begin));
    for (std::size_t index = begin; index < fileEnds[file]; ++index)
    {
        const VInsert& insert = inserts[index];
        if (onlyFailed && !left[insert.unit])
            continue;
        lines.emplace_back(insert.description, LogLevelDebug);
        const std::optional<std::wstring>& refusal = refusals[index];
        if (const std::optional<std::size_t> replacer = ReplacerOf(index); !left[insert.unit] && replacer)
            lines.emplace_back(insert.description + L": не загружена: километр общий с соседним участком ПЧ, загружена "
                                                    L"строка " +
                                   inserts[*replacer].description,
                               LogLevelWarn);
        else if (!left[insert.unit])
            lines.emplace_back(L"INSERT OK", LogLevelDebug);
        else if (refusal)
            lines.emplace_back(Wide(*insert.text) + L"\n\n" + *refusal +
                                   (insert.description.empty() ? L"" : L"\n\n" + insert.description),
                               LogLevelError);
        else if (leftBeside[insert.unit])
            lines.emplace_back(insert.description +
                                   L": не загружена: участок ПЧ делит хранимые данные таблицы с участком, в замене "
                                   L"данных которого база данных отказала, прежние данные участка в таблице сохранены",
                               LogLevelWarn);
        else
            lines.emplace_back(insert.description +
                                   L": не загружена: база данных отказала в замене данных участка ПЧ в этой таблице, "
                                   L"прежние данные участка в таблице сохранены",
                               LogLevelWarn);
    }
    VProgramLog::Instance().Write(lines);
}
