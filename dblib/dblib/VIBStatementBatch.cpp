#include "dblib/dblib/VIBStatementBatch.h"

#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBSqlda.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBStatusText.h"
#include "dblib/dblib/VIBTrace.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VQueryStatistics.h"

#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"

#include <boost/format.hpp>

#include <algorithm>
#include <bit>
#include <utility>

namespace
{
// What one block may hold: the server takes statements of up to 64 KB and messages of up to 64 KB; the block
// stays well inside both, and inside the number of parameters one statement may have.
constexpr std::size_t kBlockText = 48 * 1024;
constexpr std::size_t kBlockMessage = 48 * 1024;
constexpr std::size_t kBlockParams = 1000;
// The block's parameter that carries the number of its statements that run.
constexpr const char* kStatementsParam = "TG_STATEMENTS";

// The last character of what starts at i: a string literal, a quoted name or a comment (unclosed ones run to the
// end of the text), else the character itself.
std::size_t EndOfToken(const std::string& text, std::size_t i)
{
    const auto closedBy = [&](const std::string& close, std::size_t from, std::size_t length)
    {
        const std::size_t found = text.find(close, from);
        return found == std::string::npos ? text.size() - 1 : found + length - 1;
    };
    const char c = text[i];
    const char following = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '\'' || c == '"')
        return closedBy(std::string(1, c), i + 1, 1);
    if (c == '-' && following == '-')
        return closedBy("\n", i + 2, 1);
    if (c == '/' && following == '*')
        return closedBy("*/", i + 2, 2);
    return i;
}

// The text cut at its markers: the pieces before, between and after them. Markers inside string literals, quoted
// names and comments are none.
std::vector<std::string> CutAtMarkers(const std::string& text)
{
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '?')
        {
            pieces.emplace_back();
            continue;
        }
        const std::size_t end = EndOfToken(text, i);
        pieces.back().append(text, i, end - i + 1);
        i = end;
    }
    // The block ends each statement itself.
    std::string& last = pieces.back();
    last.erase(last.find_last_not_of(" \t\r\n;") + 1);
    return pieces;
}

std::string Scaled(const char* integer, const char* precision, short scale)
{
    return scale == 0 ? std::string(integer)
                      : "NUMERIC(" + std::string(precision) + ", " + std::to_string(-scale) + ")";
}

// The declaration of a described marker that is not a text; empty when a block cannot carry it.
std::string Declaration(const XSQLVAR& entry)
{
    switch (entry.sqltype & ~1)
    {
    case SQL_SHORT:
        return Scaled("SMALLINT", "4", entry.sqlscale);
    case SQL_LONG:
        return Scaled("INTEGER", "9", entry.sqlscale);
    case SQL_INT64:
        return Scaled("BIGINT", "18", entry.sqlscale);
    case SQL_FLOAT:
        return "FLOAT";
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return "DOUBLE PRECISION";
    case SQL_TYPE_DATE:
        return "DATE";
    case SQL_TYPE_TIME:
        return "TIME";
    case SQL_TIMESTAMP:
        return "TIMESTAMP";
    case SQL_BOOLEAN:
        return "BOOLEAN";
    default:
        return {};
    }
}

std::string ParamName(std::size_t row, std::size_t marker)
{
    return "TG_" + std::to_string(row) + "_" + std::to_string(marker);
}

// A prepared statement of the client's own, dropped with the object.
struct VRawStatement
{
    VIBDatabase& database;
    isc_stmt_handle handle = 0;
    ~VRawStatement()
    {
        VIBStatusVector status{};
        if (handle != 0)
            database.Release(status, [this, &status] { return isc_dsql_free_statement(status, &handle, DSQL_drop); });
    }
};
} // namespace

VIBStatementBatch::VIBStatementBatch(VIBDatabase& database, VIBTransaction& transaction, VDone done,
                                     std::shared_ptr<VShapes> shapes)
    : VIBStatementBatch(
          database, transaction,
          VDoneWithValues([done = std::move(done)](std::size_t index, const std::exception_ptr& refusal,
                                                   const std::vector<VIBField>&) { done(index, refusal); }),
          std::move(shapes))
{
}

VIBStatementBatch::VIBStatementBatch(VIBDatabase& database, VIBTransaction& transaction, VDoneWithValues done,
                                     std::shared_ptr<VShapes> shapes)
    : database(database), transaction(transaction), done(std::move(done)),
      known(shapes ? std::move(shapes) : std::make_shared<VShapes>())
{
}

void VIBStatementBatch::Add(const std::string& text, std::vector<VIBField> params)
{
    try
    {
        if (!queued.empty() && (text != queuedText || queued.size() >= std::max<std::size_t>(1, ShapeOf(text).rows)))
            Flush();
    }
    catch (...)
    {
        // The statement given is given up with the queued ones: its index is passed over as theirs are.
        if (database.IsLost())
        {
            GiveUpOnLoss();
            ++next;
        }
        throw;
    }
    if (queued.empty())
        queuedText = text;
    queued.push_back(std::move(params));
}

void VIBStatementBatch::Flush()
{
    try
    {
        RunQueued();
    }
    catch (...)
    {
        GiveUpOnLoss();
        throw;
    }
}

void VIBStatementBatch::GiveUpOnLoss()
{
    if (!database.IsLost())
        return;
    next += queued.size();
    queued.clear();
}

void VIBStatementBatch::RunQueued()
{
    if (queued.empty())
        return;
    VShape& shape = ShapeOf(queuedText);
    if (queued.size() == 1 || shape.rows == 0)
    {
        RunAlone();
        return;
    }
    // The rows' values go into the block's parameters, and back into their rows when the block fails; the room
    // left in the block's text is NULL, and the number of statements comes last.
    const auto& [room, text] = RoomFor(shape, queued.size());
    std::vector<VIBField> params;
    params.reserve(room * shape.declarations.size() + 1);
    for (std::vector<VIBField>& row : queued)
        params.insert(params.end(), std::make_move_iterator(row.begin()), std::make_move_iterator(row.end()));
    params.resize(room * shape.declarations.size(), MakeNullTextParam());
    params.push_back(MakeInt32Param(static_cast<std::int32_t>(queued.size())));
    try
    {
        // The log shows a block's text when it is first sent; the same block again, with the values of other rows,
        // only at the SQL trace's level, so that a run of rows writes lines by its blocks' texts, not by its rows.
        const VQueryTraceAtSqlLevel sentBefore(!shape.traced.insert(room).second);
        // A full block comes again while the rows of its text go on: its text is prepared at its first run; a
        // shorter one's runs directly the first time, as one that may never come again.
        database.ExecuteCachedWithParams(transaction, text, params,
                                         queued.size() == shape.rows ? VFirstExecution::Prepared
                                                                     : VFirstExecution::Direct);
    }
    catch (...)
    {
        // A connection lost on the way runs nothing more: its error is the block's.
        if (database.IsLost())
            throw;
        // The server undid the whole block: the log tells which statement's block and why, also when the trace left
        // the block's text out as sent before; each statement then runs again on its own and meets its own fate.
        DbLog(VDbLogLevel::Debug,
              (boost::wformat(L"Блок из %d операторов не выполнен: %s; операторы \"%s\" "
                              L"выполняются по одному.") %
               queued.size() % CurrentErrorText(VErrorText::Text) % MaskSqlSecrets(StringToWString(queuedText)))
                  .str());
        auto value = std::make_move_iterator(params.begin());
        for (std::vector<VIBField>& row : queued)
            for (VIBField& field : row)
                field = *value++;
        RunAlone();
        return;
    }
    const std::size_t count = queued.size();
    const std::size_t first = next;
    queued.clear();
    next += count;
    for (std::size_t i = 0; i < count; ++i)
        done(first + i, nullptr, {});
}

void VIBStatementBatch::RunAlone()
{
    // What a lost connection leaves of the rows is given up with them (GiveUpOnLoss).
    while (!queued.empty())
    {
        std::exception_ptr refusal;
        try
        {
            database.ExecuteCachedWithParams(transaction, queuedText, queued.front());
        }
        catch (...)
        {
            if (database.IsLost())
                throw;
            refusal = std::current_exception();
        }
        std::vector<VIBField> row = std::move(queued.front());
        queued.erase(queued.begin());
        done(next++, refusal, refusal ? row : std::vector<VIBField>());
    }
}

VIBStatementBatch::VShape& VIBStatementBatch::ShapeOf(const std::string& text)
{
    const auto found = known->shapes.find(text);
    if (found != known->shapes.end())
        return found->second;
    VShape& shape = known->shapes[text];
    shape.pieces = CutAtMarkers(text);
    try
    {
        Describe(text, shape);
    }
    catch (...)
    {
        // A lost connection tells nothing of the statement: its shape is learnt on the connection made anew.
        if (database.IsLost())
        {
            known->shapes.erase(text);
            throw;
        }
        // A statement that cannot be described runs alone, where its own execution tells what is wrong with it.
        shape.rows = 0;
    }
    return shape;
}

void VIBStatementBatch::Describe(const std::string& text, VShape& shape)
{
    const std::size_t markers = shape.pieces.size() - 1;
    if (markers == 0 || markers > kBlockParams)
        return;
    AwaitWriterOf(transaction);
    // A text that a prepared statement described already is not prepared again.
    if (const auto described = learnt.find(text); described != learnt.end())
    {
        if (described->second.size() == markers)
            Shape(described->second.data(), shape);
        return;
    }
    VIBStatusVector status{};
    VRawStatement statement{database};
    database.SendWithoutRoundTrip(
        status, [&] { return isc_dsql_allocate_statement(status, database.Handle(), &statement.handle); });
    if (StatusFailed(status))
        return;
    VIBSqlda output(1);
    const std::string clientText = LocalToClient(text);
    database.SendCompiled(status,
                          [&]
                          {
                              return isc_dsql_prepare(status, &transaction.handle, &statement.handle, 0,
                                                      clientText.c_str(), SQL_DIALECT_V6, output.Get());
                          });
    if (StatusFailed(status) || output->sqld != 0)
        return;
    VIBSqlda input(static_cast<short>(markers));
    database.SendWithoutRoundTrip(
        status, [&] { return isc_dsql_describe_bind(status, &statement.handle, SQLDA_VERSION1, input.Get()); });
    if (StatusFailed(status) || static_cast<std::size_t>(input->sqld) != markers)
        return;
    Shape(input->sqlvar, shape);
}

void VIBStatementBatch::Learn(const VIBStatement& statement)
{
    if (!statement.Returns() && !known->shapes.contains(statement.GetText()))
        learnt.emplace(statement.GetText(), statement.GetDescribedInput());
}

std::size_t VIBStatementBatch::BlockRows(const std::string& text)
{
    return std::max<std::size_t>(1, ShapeOf(text).rows);
}

void VIBStatementBatch::Shape(const XSQLVAR* described, VShape& shape)
{
    const std::size_t markers = shape.pieces.size() - 1;
    std::size_t message = 0;
    for (std::size_t i = 0; i < markers; ++i)
    {
        const XSQLVAR& entry = described[i];
        const short type = entry.sqltype & ~1;
        std::string declaration;
        if (type == SQL_TEXT || type == SQL_VARYING)
        {
            int bytesPerCharacter = 1;
            const std::string characterSet = CharacterSet(entry.sqlsubtype & 0xFF, bytesPerCharacter);
            if (characterSet.empty())
                return;
            const int characters = std::max(1, entry.sqllen / std::max(1, bytesPerCharacter));
            declaration = (type == SQL_TEXT ? "CHAR(" : "VARCHAR(") + std::to_string(characters) +
                          ") CHARACTER SET " + characterSet;
        }
        else
            declaration = Declaration(entry);
        if (declaration.empty())
            return;
        shape.declarations.push_back(std::move(declaration));
        message += static_cast<std::size_t>(entry.sqllen) + 4;
    }
    const std::size_t textBytes = BlockText(shape, 1).size();
    shape.rows = std::min({kRows, kBlockText / textBytes, kBlockMessage / std::max<std::size_t>(1, message),
                           (kBlockParams - 1) / markers});
    if (shape.rows < 2)
        shape.rows = 0;
}

std::string VIBStatementBatch::CharacterSet(short id, int& bytesPerCharacter)
{
    const std::pair<std::string, int> set = database.CharacterSetOf(transaction, id);
    bytesPerCharacter = set.second;
    return set.first;
}

const std::pair<const std::size_t, std::string>& VIBStatementBatch::RoomFor(VShape& shape, std::size_t statements) const
{
    if (const auto found = shape.texts.lower_bound(statements); found != shape.texts.end())
        return *found;
    const std::size_t room = std::min(shape.rows, std::bit_ceil(statements));
    return *shape.texts.emplace(room, BlockText(shape, room)).first;
}

std::string VIBStatementBatch::BlockText(const VShape& shape, std::size_t rows) const
{
    std::string text = "EXECUTE BLOCK (";
    for (std::size_t row = 0; row < rows; ++row)
        for (std::size_t marker = 0; marker < shape.declarations.size(); ++marker)
        {
            text += ParamName(row, marker);
            text += ' ';
            text += shape.declarations[marker];
            text += " = ?, ";
        }
    text += kStatementsParam;
    text += " INTEGER = ?) AS BEGIN\n";
    for (std::size_t row = 0; row < rows; ++row)
    {
        // A block runs two statements at least.
        if (row >= 2)
            text += "IF (" + std::string(kStatementsParam) + " > " + std::to_string(row) + ") THEN\n";
        text += shape.pieces[0];
        for (std::size_t marker = 0; marker < shape.declarations.size(); ++marker)
        {
            text += ':';
            text += ParamName(row, marker);
            text += shape.pieces[marker + 1];
        }
        // On a line of its own, after a comment that may end the statement.
        text += "\n;\n";
    }
    return text + "END";
}
