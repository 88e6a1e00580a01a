#pragma once

// Statements without rows (the inserts of an import, mostly) sent to the server several at a time: consecutive
// statements of one text go together as one EXECUTE BLOCK whose input parameters carry the values of each of them,
// declared with the types that the server gives the statement's own markers, so that every value is bound and
// converted as it would be alone and a run of rows costs one round trip instead of one per row. The server undoes a
// block that fails as a whole; its statements then run again one by one, so that each succeeds or fails exactly as it
// would have alone and each refusal is told with its own error. A text whose markers cannot all be declared (a
// blob, a marker the server cannot type) always runs alone. A block's text has room for a number of statements and
// a last parameter, the number it carries: the statements past that number are passed over, so that one text,
// compiled once, takes every shorter run of its statements too (their markers NULL).

#include "dblib/dblib/VIBField.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class VIBDatabase;
class VIBStatement;
struct VIBTransaction;

class VIBStatementBatch
{
public:
    // Called for every statement, in the order they were added, once it has run: with no error when it did, with
    // the database's refusal when it was refused (the database's error text is still that refusal's).
    using VDone = std::function<void(std::size_t index, const std::exception_ptr& refusal)>;
    // The same with the values of a refused statement, so that what tells a refusal is made for refusals only; the
    // values are empty for a statement that ran.
    using VDoneWithValues =
        std::function<void(std::size_t index, const std::exception_ptr& refusal, const std::vector<VIBField>& values)>;

    // The most statements in one block.
    static constexpr std::size_t kRows = 64;

private:
    // How the statements of one text go into a block: the text cut at its markers, each marker's declaration, and
    // the most statements one block takes (0: they run alone); and the numbers of statements whose block text the
    // program log has shown already.
    struct VShape
    {
        std::vector<std::string> pieces;
        std::vector<std::string> declarations;
        std::size_t rows = 0;
        std::set<std::size_t> traced;
        // The block texts made so far by the statements they have room for: the most statements' one, and for a
        // run of fewer while there is none of room enough, the one with room for the next power of two.
        std::map<std::size_t, std::string> texts;
    };

public:
    // What the batches have learnt of the texts they sent, which the batches of one transaction may share, so that
    // a text is described, and each of its blocks traced, once however many batches send it.
    class VShapes
    {
        friend class VIBStatementBatch;
        std::map<std::string, VShape> shapes;
    };

    // Without shapes the batch learns them for itself.
    VIBStatementBatch(VIBDatabase& database, VIBTransaction& transaction, VDone done,
                      std::shared_ptr<VShapes> shapes = nullptr);
    VIBStatementBatch(VIBDatabase& database, VIBTransaction& transaction, VDoneWithValues done,
                      std::shared_ptr<VShapes> shapes = nullptr);
    VIBStatementBatch(const VIBStatementBatch&) = delete;
    VIBStatementBatch& operator=(const VIBStatementBatch&) = delete;

    // Queues the statement (text in the local code page, one parameter per marker "?", in order); what is queued
    // runs first when the text differs from the queued statements' or the block is full.
    void Add(const std::string& text, std::vector<VIBField> params);
    // The markers of the statement's text as the statement, prepared already (VIBStatement), had them described, so
    // that the batch shapes the text's blocks from them when it first sends the text, not by preparing the text once
    // more; a text known already, or a statement that returns columns (which runs alone), is left as it is. Only
    // while nothing of the batch is on its way.
    void Learn(const VIBStatement& statement);
    // The most statements of the text that one block takes (1 for a text whose statements run alone), shaped as at
    // its first send: a caller that hands the batch whole blocks sends no short block between them. Only while
    // nothing of the batch is on its way; a connection lost goes on as the access layer's exception.
    std::size_t BlockRows(const std::string& text);
    // Runs what is queued.
    // A connection lost while the batch sends ends it with the connection's error, once: what was queued is given up
    // (never told, its indexes passed over), so that nothing of it runs again, also once the connection is made anew;
    // the statements added then run as any others.
    void Flush();

private:
    void RunQueued();
    void GiveUpOnLoss();
    VShape& ShapeOf(const std::string& text);
    void Describe(const std::string& text, VShape& shape);
    // The declarations of the markers as the server described them, and the most statements in a block.
    void Shape(const XSQLVAR* described, VShape& shape);
    std::string CharacterSet(short id, int& bytesPerCharacter);
    void RunAlone();
    // The smallest room for the statements and its text, made when there is none.
    const std::pair<const std::size_t, std::string>& RoomFor(VShape& shape, std::size_t statements) const;
    std::string BlockText(const VShape& shape, std::size_t rows) const;

    VIBDatabase& database;
    VIBTransaction& transaction;
    VDoneWithValues done;
    std::shared_ptr<VShapes> known;
    // The texts' markers as the prepared statements given to Learn had them described.
    std::map<std::string, std::vector<XSQLVAR>> learnt;
    std::string queuedText;
    std::vector<std::vector<VIBField>> queued;
    // The index of the first queued statement.
    std::size_t next = 0;
};
