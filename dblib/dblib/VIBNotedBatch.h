#pragma once

// A statement batch (VIBStatementBatch) whose statements each carry a note of their caller's: what tells the
// statement's outcome, such as the row it came from and its text with the values. The note comes back with the
// outcome, in the order the statements were added.
//
// Made with a block size, the batch sends what is queued on a worker thread of its own (VWorkerThread) once a block
// is full, while its caller reads and plans the next one. It is then its transaction's writer (VIBTransaction.h):
// every statement of the transaction from another thread than the sender's, the caller's own query or commit among
// them, waits for the blocks on their way first, so that it finds the database as they left it and never shares the
// connection with the sender; Settle waits for the block on its way and tells its outcomes. The outcomes of a block the database refused nothing of are
// told while the next block is on its way, so a done told no refusal must not reach the database; a block with a
// refusal is told before the next one goes, so that the refusal's done (a rollback to a savepoint, an audit row)
// finds the database as the rows up to its block left it. The next block is handed to the sender while the one
// before is on its way, and the sender goes straight on to it unless the database refused some of the block before
// (then the next goes once the refusals are told); at most one block waits behind the one on its way, for its
// caller waits then for the one on its way. A block of inserts only, each table of one text, goes to the
// server by text, so that each text's rows fill their EXECUTE BLOCKs; any other block goes in its order. What the
// sender throws comes out of Settle, Flush or Commit on the caller's thread; the block's notes are dropped with it.
// A connection lost gives up every statement not told yet with its note, on the caller's thread as on the sender's,
// as VIBStatementBatch gives up its rows: nothing of them goes once the connection is made anew, and a batch used
// again then tells its new statements with their own notes. The sender is joined when the batch goes, after the block on its way, whose outcomes are not
// told.

#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBStatementBatch.h"
#include "dblib/dblib/VIBTransaction.h"

#include "baselib/threads/VWorkerThread.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The part of a note that tells a refusal: the statement's text with its values, for the audit and the log. Given
// the statement, the text is made from the refused values only when the statement is refused; else it is the text
// given.
struct VIBRefusalText
{
    const VIBStatement* statement = nullptr;
    std::string text;

    void TakeRefusedValues(const std::vector<VIBField>& values)
    {
        if (statement != nullptr)
            text = statement->GetTextWithValues(values);
    }
};

template <class Note> class VIBNotedBatch final : private VIBTransactionWriter
{
public:
    // Called for every statement once it has run, as VIBStatementBatch's done is, with the statement's note. A note
    // with TakeRefusedValues (a VIBRefusalText) gets the values of its refused statement first.
    using VDone = std::function<void(Note& note, const std::exception_ptr& refusal)>;

    // Without a block size every statement is sent on the caller's thread, as VIBStatementBatch sends it. With one,
    // the batch is the transaction's writer while it lives: a statement of the transaction from any other thread than
    // the sender's (the caller's own query, its commit) waits for the blocks on their way first, what follows them
    // too (AwaitWriterOf). A transaction has one writer: a batch made while another is its writer sends on its
    // caller's thread, each statement after the other's blocks, as without a block size.
    VIBNotedBatch(VIBDatabase& database, VIBTransaction& transaction, VDone done, std::size_t block = 0)
        : done(std::move(done)), block(transaction.writer.Get() != nullptr ? 0 : block), due(this->block),
          database(database),
          transaction(transaction),
          batch(database, transaction,
                VIBStatementBatch::VDoneWithValues(
                    [this](std::size_t, const std::exception_ptr& refusal, const std::vector<VIBField>& values)
                    { Answered(refusal, values); }))
    {
        if (this->block != 0)
            transaction.writer.Exchange(this);
    }
    // Gone while a block is on its way (a throw that passes it), the batch stays the writer until the block ends.
    ~VIBNotedBatch()
    {
        if (transaction.writer.Get() != this)
            return;
        AwaitSent();
        transaction.writer.Exchange(nullptr);
    }
    VIBNotedBatch(const VIBNotedBatch&) = delete;
    VIBNotedBatch& operator=(const VIBNotedBatch&) = delete;

    // Queues the statement as VIBStatementBatch::Add does; the statements answered meanwhile are the ones before it.
    void Add(const std::string& text, std::vector<VIBField> params, Note note)
    {
        if (block == 0)
        {
            GivingUpOnLoss([&] { batch.Add(text, std::move(params)); });
            notes.push_back(std::move(note));
            return;
        }
        queued.push_back({text, std::move(params)});
        notes.push_back(std::move(note));
        if (queued.size() >= due && !telling)
        {
            Send({});
            due = std::min(block, due * 2);
        }
    }
    // With a block size, the next block goes once first statements are queued, each after it twice as many as the
    // one before up to the block size: the server starts on the first statements while the caller reads the rest,
    // instead of waiting for a whole block of them.
    void Ramp(std::size_t first)
    {
        if (block != 0)
            due = std::clamp<std::size_t>(first, 1, block);
    }
    // The shape of a prepared statement's text learnt from it (VIBStatementBatch::Learn), after the block on its way.
    void Learn(const VIBStatement& statement)
    {
        Settle();
        batch.Learn(statement);
    }
    // The block on its way waited for and its outcomes told; nothing more is sent.
    void Settle()
    {
        if (inFlight)
            Told(Landed());
    }
    // Whether a block is still on its way (the sender has not ended it), so that the caller may go on with work of
    // its own meanwhile (a statement of its own waits for the block); false without a block size.
    bool OnItsWay()
    {
        if (!inFlight)
            return false;
        const std::lock_guard<std::mutex> lock(handOver);
        return !flight->ended;
    }
    // How many blocks had their outcomes told while the next block was on its way.
    std::size_t Overlapped() const
    {
        return overlapped;
    }
    // How many blocks the sender went on to straight from the block before, without waiting for its caller.
    std::size_t WentStraightOn() const
    {
        return wentStraightOn;
    }
    // Sends what is queued as a block without waiting for it, once the block on its way has landed (with a block
    // size; else runs it), so that a caller may end its blocks where its own statements end (a block size larger
    // than any of them). While outcomes are told, what is queued waits for its turn, as in Flush.
    void SendQueued()
    {
        if (telling)
            return;
        if (block == 0)
        {
            GivingUpOnLoss([this] { batch.Flush(); });
            return;
        }
        Send({});
    }
    // Runs what is queued; its outcomes are told before it returns. While the outcomes of a block are told, what was
    // queued after it waits for its turn.
    void Flush()
    {
        if (telling)
            return;
        SendQueued();
        Settle();
    }
    // Runs what is queued, then commit: with a block size, on the sender without waiting, unless the database
    // refused a statement, when the commit comes after the refusals are told.
    void Commit(const std::function<void()>& commit)
    {
        if (block == 0 || telling)
        {
            Flush();
            commit();
            return;
        }
        Send(commit);
    }
    // Sends what is queued as a block of its own without waiting for it, so that its caller plans the next one while
    // it is on its way; then, on the sender, taken once the database took every statement of the block. When the
    // database refused one, taken never runs: the refusal is told before anything queued after it goes, so that its
    // caller undoes the block (a rollback to a savepoint that taken would release). Without a block size, what is
    // queued runs at once and taken after it, unless refused. With nothing queued the block is empty and taken
    // whole: taken runs once the block on its way is told, whatever the database refused of that one, as it runs
    // on the caller's thread after statements whose refusals were told before. Not from a done: the block would go
    // before the outcomes being told.
    void SendThen(const std::function<void()>& taken)
    {
        if (telling)
            throw std::logic_error("VIBNotedBatch::SendThen while outcomes are told");
        if (block != 0)
        {
            Send(taken, false);
            return;
        }
        const std::size_t before = refusals;
        Flush();
        if (refusals == before)
            taken();
    }

private:
    // The sender's thread runs the batch's statements at once; any other waits until the sender has ended what it
    // was handed.
    void AwaitSent() override
    {
        if (OnSender() == this)
            return;
        std::unique_lock<std::mutex> lock(handOver);
        blockEnded.wait(lock, [this] { return sending == nullptr; });
    }

    // The batch whose sender runs on this thread.
    static const VIBNotedBatch*& OnSender()
    {
        thread_local const VIBNotedBatch* batch = nullptr;
        return batch;
    }

    struct VQueued
    {
        std::string text;
        std::vector<VIBField> params;
    };
    // The outcomes of a block by statement, and the values of the statements refused.
    struct VLanded
    {
        std::vector<std::exception_ptr> outcomes;
        std::vector<std::vector<VIBField>> refusedValues;

        bool empty() const { return outcomes.empty(); }
    };
    // A block handed to the sender: its statements, the order they go in, their outcomes by statement and what
    // follows the block; landed (and failed) under the hand-over lock.
    struct VBlock
    {
        std::vector<VQueued> statements;
        std::vector<std::size_t> order;
        VLanded landed;
        std::size_t answered = 0;
        std::function<void()> commit;
        bool heldBack = true;
        // The sender went on to it from the block before.
        bool handed = false;
        bool ended = false;
        bool failed = false;
    };

    void Answered(const std::exception_ptr& refusal, const std::vector<VIBField>& values)
    {
        if (block != 0)
        {
            const std::size_t index = sending->order[sending->answered++];
            sending->landed.outcomes[index] = refusal;
            if (refusal)
                sending->landed.refusedValues[index] = values;
            return;
        }
        Note note = std::move(notes.front());
        notes.pop_front();
        Told(note, refusal, values);
    }

    void Told(Note& note, const std::exception_ptr& refusal, const std::vector<VIBField>& values)
    {
        refusals += refusal ? 1 : 0;
        if constexpr (requires { note.TakeRefusedValues(values); })
            if (refusal)
                note.TakeRefusedValues(values);
        done(note, refusal);
    }

    // The block on its way waited for: its outcomes, or what the sender threw, with the block's notes dropped.
    VLanded Landed()
    {
        inFlight = false;
        std::unique_ptr<VBlock> landed = std::move(flight);
        bool failed = false;
        {
            std::unique_lock<std::mutex> lock(handOver);
            blockEnded.wait(lock, [&landed] { return landed->ended; });
            failed = landed->failed;
        }
        if (failed)
        {
            // The sender stopped with it: its job has ended.
            const std::exception_ptr failure = sender.Wait();
            notes.erase(notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(landed->statements.size()));
            GiveUpOnLoss();
            std::rethrow_exception(failure);
        }
        return std::move(landed->landed);
    }

    void Told(const VLanded& told)
    {
        Tell(told);
        // A commit that a refusal held back follows the refusals' own writes.
        if (const std::function<void()> commit = std::exchange(pendingCommit, {}))
            commit();
    }

    static bool Refused(const VLanded& told)
    {
        return std::any_of(told.outcomes.begin(), told.outcomes.end(),
                           [](const std::exception_ptr& refusal) { return !!refusal; });
    }

    // The block queued goes once the one on its way has landed: handed to the sender behind it, which goes straight
    // on to it unless the database refused some of the one before; then, or when the sender had ended, it starts
    // here once the landed block's refusals are told. The landed block's outcomes are told while the queued one is
    // on its way unless the database refused some of them. What follows the block (a commit) runs on the sender after
    // it unless the database refused a statement of it, when it is held back until the refusals are told
    // (heldBack), or dropped.
    void Send(const std::function<void()>& commit, bool heldBack = true)
    {
        if (!inFlight)
        {
            if (queued.empty())
            {
                if (commit)
                    commit();
                return;
            }
            Start(Block(commit, heldBack));
            return;
        }
        if (queued.empty())
        {
            Told(Landed());
            if (commit)
                commit();
            return;
        }
        std::unique_ptr<VBlock> next = Block(commit, heldBack);
        {
            const std::lock_guard<std::mutex> lock(handOver);
            if (sending != nullptr)
                behind = next.get();
        }
        VLanded landed;
        bool taken = false;
        try
        {
            landed = Landed();
        }
        catch (...)
        {
            // The sender stopped before the block behind: it stays queued.
            {
                const std::lock_guard<std::mutex> lock(handOver);
                behind = nullptr;
            }
            Reclaim(next);
            GiveUpOnLoss();
            throw;
        }
        {
            const std::lock_guard<std::mutex> lock(handOver);
            taken = next->handed;
            behind = nullptr;
        }
        if (taken)
        {
            flight = std::move(next);
            inFlight = true;
            ++wentStraightOn;
        }
        else
        {
            if (Refused(landed))
                Told(std::exchange(landed, {}));
            try
            {
                Start(std::move(next));
            }
            catch (...)
            {
                Told(landed);
                throw;
            }
        }
        if (landed.empty())
            return;
        ++overlapped;
        Tell(landed);
    }

    std::unique_ptr<VBlock> Block(const std::function<void()>& commit, bool heldBack)
    {
        auto made = std::make_unique<VBlock>();
        made->statements = std::exchange(queued, {});
        made->landed.outcomes.assign(made->statements.size(), nullptr);
        made->landed.refusedValues.assign(made->statements.size(), {});
        made->order = Order(made->statements);
        made->commit = commit;
        made->heldBack = heldBack;
        return made;
    }

    // What the batch sends on the caller's thread: a connection lost gives up the notes of the statements that
    // VIBStatementBatch gave up, every one not told.
    template <class Work> void GivingUpOnLoss(Work&& work)
    {
        try
        {
            work();
        }
        catch (...)
        {
            GiveUpOnLoss();
            throw;
        }
    }

    // After a failure: a connection lost gives up what is queued and every note not told, so that nothing of it
    // goes once the connection is made anew.
    void GiveUpOnLoss()
    {
        if (!database.IsLost())
            return;
        queued.clear();
        notes.clear();
    }

    // A block that never went is queued again, before what was queued after it.
    void Reclaim(std::unique_ptr<VBlock>& block)
    {
        if (!block)
            return;
        block->statements.insert(block->statements.end(), std::make_move_iterator(queued.begin()),
                                 std::make_move_iterator(queued.end()));
        queued = std::move(block->statements);
        block.reset();
    }

    void Start(std::unique_ptr<VBlock> block)
    {
        {
            const std::lock_guard<std::mutex> lock(handOver);
            sending = block.get();
            behind = nullptr;
        }
        try
        {
            sender.Start([this, first = block.get()] { SendFrom(first); });
        }
        catch (...)
        {
            // No thread: the block stays queued.
            {
                const std::lock_guard<std::mutex> lock(handOver);
                sending = nullptr;
            }
            Reclaim(block);
            throw;
        }
        flight = std::move(block);
        inFlight = true;
    }

    // On the sender: the block, then each block handed behind it while it was on its way, until the database
    // refuses a statement of one or what it sends throws.
    void SendFrom(VBlock* block)
    {
        struct VOnSender
        {
            explicit VOnSender(const VIBNotedBatch* batch) { OnSender() = batch; }
            ~VOnSender() { OnSender() = nullptr; }
        } onSender(this);
        while (block != nullptr)
        {
            bool refused = false;
            try
            {
                refused = SendBlock(*block);
            }
            catch (...)
            {
                const std::lock_guard<std::mutex> lock(handOver);
                block->ended = block->failed = true;
                sending = nullptr;
                blockEnded.notify_all();
                throw;
            }
            const std::lock_guard<std::mutex> lock(handOver);
            block->ended = true;
            VBlock* const next = refused ? nullptr : std::exchange(behind, nullptr);
            if (next != nullptr)
                next->handed = true;
            sending = next;
            blockEnded.notify_all();
            block = next;
        }
    }

    // On the sender: the block's statements, then what follows it unless the database refused one; whether it did.
    bool SendBlock(VBlock& block)
    {
        for (const std::size_t i : block.order)
            batch.Add(block.statements[i].text, std::move(block.statements[i].params));
        batch.Flush();
        const bool refused = Refused(block.landed);
        if (!block.commit)
            return refused;
        if (!refused)
            block.commit();
        else if (block.heldBack)
            pendingCommit = block.commit;
        return refused;
    }

    // The order in which the block goes: by text when every statement inserts and each table has one text, else
    // as added.
    static std::vector<std::size_t> Order(const std::vector<VQueued>& statements)
    {
        std::vector<std::size_t> order(statements.size());
        std::map<std::string, std::string> textOfTable;
        std::map<std::string, std::vector<std::size_t>> byText;
        bool byTable = true;
        for (std::size_t i = 0; i < statements.size(); ++i)
        {
            order[i] = i;
            const std::string& text = statements[i].text;
            const std::string head = "insert into ";
            if (!byTable)
                continue;
            if (text.size() <= head.size() ||
                !std::equal(head.begin(), head.end(), text.begin(),
                            [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
            {
                byTable = false;
                continue;
            }
            const std::string table = text.substr(head.size(), text.find_first_of(" (", head.size()) - head.size());
            const auto [known, added] = textOfTable.emplace(table, text);
            byTable = added || known->second == text;
            byText[text].push_back(i);
        }
        if (!byTable)
            return order;
        // The texts in the order of their first statements.
        std::vector<const std::vector<std::size_t>*> texts;
        for (const auto& [text, indexes] : byText)
            texts.push_back(&indexes);
        std::sort(texts.begin(), texts.end(), [](const auto* a, const auto* b) { return a->front() < b->front(); });
        order.clear();
        for (const std::vector<std::size_t>* indexes : texts)
            order.insert(order.end(), indexes->begin(), indexes->end());
        return order;
    }

    // The outcomes of a block, in the order its statements were added. What done throws drops the block's notes
    // not told yet, so that the notes of the blocks after it keep their outcomes.
    void Tell(const VLanded& told)
    {
        telling = true;
        std::size_t untold = told.outcomes.size();
        try
        {
            for (std::size_t i = 0; i < told.outcomes.size(); ++i)
            {
                Note note = std::move(notes.front());
                notes.pop_front();
                --untold;
                Told(note, told.outcomes[i], told.refusedValues[i]);
            }
        }
        catch (...)
        {
            notes.erase(notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(untold));
            telling = false;
            throw;
        }
        telling = false;
    }

    VDone done;
    std::size_t block;
    // The statements queued at which the next block goes (Ramp): the block size but while the blocks grow to it.
    std::size_t due;
    VIBDatabase& database;
    VIBTransaction& transaction;
    std::deque<Note> notes;
    VIBStatementBatch batch;
    // With a block size: what waits for the next block, the block on its way with the order it goes in and its
    // outcomes by statement, and the commit held back by a refusal.
    std::vector<VQueued> queued;
    std::unique_ptr<VBlock> flight;
    std::function<void()> pendingCommit;
    // The hand-over between the caller and the sender: the block the sender is on (none once it has ended), the
    // block handed behind it, and the end of each block.
    std::mutex handOver;
    std::condition_variable blockEnded;
    VBlock* sending = nullptr;
    VBlock* behind = nullptr;
    bool inFlight = false;
    bool telling = false;
    std::size_t overlapped = 0;
    std::size_t wentStraightOn = 0;
    // The refusals told so far.
    std::size_t refusals = 0;
    // Last, so that it is joined before the members its job uses go.
    VWorkerThread sender;
};
