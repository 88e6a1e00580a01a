#pragma once

// A statement batch (VIBStatementBatch) whose statements each carry a note of their caller's: what tells the
// statement's outcome, such as the row it came from and its text with the values. The note comes back with the
// outcome, in the order the statements were added.
//
// Made with a block size, the batch sends what is queued on a worker thread of its own (VWorkerThread) once a block
// is full, while its caller reads and plans the next one; the caller touches the database only after Settle, which
// waits for the block on its way and tells its outcomes. The outcomes of a block the database refused nothing of are
// told while the next block is on its way, so a done told no refusal must not reach the database; a block with a
// refusal is told before the next one goes, so that the refusal's done (a rollback to a savepoint, an audit row)
// finds the database as the rows up to its block left it. A block of inserts only, each table of one text, goes to the
// server by text, so that each text's rows fill their EXECUTE BLOCKs; any other block goes in its order. What the
// sender throws (a lost connection) comes out of Settle, Flush or Commit on the caller's thread; the block's notes
// are dropped with it. The sender is joined when the batch goes, after the block on its way, whose outcomes are not
// told.

#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBStatementBatch.h"

#include "baselib/threads/VWorkerThread.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <map>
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

template <class Note> class VIBNotedBatch
{
public:
    // Called for every statement once it has run, as VIBStatementBatch's done is, with the statement's note. A note
    // with TakeRefusedValues (a VIBRefusalText) gets the values of its refused statement first.
    using VDone = std::function<void(Note& note, const std::exception_ptr& refusal)>;

    // Without a block size every statement is sent on the caller's thread, as VIBStatementBatch sends it.
    VIBNotedBatch(VIBDatabase& database, VIBTransaction& transaction, VDone done, std::size_t block = 0)
        : done(std::move(done)), block(block),
          batch(database, transaction,
                VIBStatementBatch::VDoneWithValues(
                    [this](std::size_t, const std::exception_ptr& refusal, const std::vector<VIBField>& values)
                    { Answered(refusal, values); }))
    {
    }
    VIBNotedBatch(const VIBNotedBatch&) = delete;
    VIBNotedBatch& operator=(const VIBNotedBatch&) = delete;

    // Queues the statement as VIBStatementBatch::Add does; the statements answered meanwhile are the ones before it.
    void Add(const std::string& text, std::vector<VIBField> params, Note note)
    {
        if (block == 0)
        {
            batch.Add(text, std::move(params));
            notes.push_back(std::move(note));
            return;
        }
        queued.push_back({text, std::move(params)});
        notes.push_back(std::move(note));
        if (queued.size() >= block && !telling)
            Send({});
    }
    // The block on its way waited for and its outcomes told; nothing more is sent.
    void Settle()
    {
        if (inFlight)
            Told(Landed());
    }
    // How many blocks had their outcomes told while the next block was on its way.
    std::size_t Overlapped() const
    {
        return overlapped;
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
            batch.Flush();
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
    // caller undoes the block (a rollback to a savepoint that taken would release). Without a block size or with
    // nothing queued, what is queued runs at once and taken after it, unless refused. Not from a done: the block
    // would go before the outcomes being told.
    void SendThen(const std::function<void()>& taken)
    {
        if (telling)
            throw std::logic_error("VIBNotedBatch::SendThen while outcomes are told");
        if (block == 0 || queued.empty())
        {
            const std::size_t before = refusals;
            Flush();
            if (refusals == before)
                taken();
            return;
        }
        Send(taken, false);
    }

private:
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

    void Answered(const std::exception_ptr& refusal, const std::vector<VIBField>& values)
    {
        if (block != 0)
        {
            const std::size_t index = order[answered++];
            outcomes[index] = refusal;
            if (refusal)
                refusedValues[index] = values;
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
        const std::exception_ptr failure = sender.Wait();
        const std::size_t count = std::exchange(flight, {}).size();
        if (failure)
        {
            notes.erase(notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(count));
            std::rethrow_exception(failure);
        }
        return {std::exchange(outcomes, {}), std::exchange(refusedValues, {})};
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

    // The block queued goes once the one on its way has landed; the landed block's outcomes are told while the
    // queued one is on its way unless the database refused some of them. What follows the block (a commit) runs on
    // the sender after it unless the database refused a statement of it, when it is held back until the refusals
    // are told (heldBack), or dropped.
    void Send(const std::function<void()>& commit, bool heldBack = true)
    {
        VLanded landed;
        if (inFlight)
        {
            landed = Landed();
            if (queued.empty() || Refused(landed))
                Told(std::exchange(landed, {}));
        }
        if (queued.empty())
        {
            if (commit)
                commit();
            return;
        }
        try
        {
            Start(commit, heldBack);
        }
        catch (...)
        {
            Told(landed);
            throw;
        }
        if (landed.empty())
            return;
        ++overlapped;
        Tell(landed);
    }

    void Start(const std::function<void()>& commit, bool heldBack)
    {
        flight = std::exchange(queued, {});
        outcomes.assign(flight.size(), nullptr);
        refusedValues.assign(flight.size(), {});
        order = Order(flight);
        answered = 0;
        try
        {
            sender.Start(
                [this, commit, heldBack]
                {
                    for (const std::size_t i : order)
                        batch.Add(flight[i].text, std::move(flight[i].params));
                    batch.Flush();
                    if (!commit)
                        return;
                    for (const std::exception_ptr& refusal : outcomes)
                        if (refusal)
                        {
                            if (heldBack)
                                pendingCommit = commit;
                            return;
                        }
                    commit();
                });
        }
        catch (...)
        {
            // No thread: the block stays queued.
            queued = std::exchange(flight, {});
            throw;
        }
        inFlight = true;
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
    std::deque<Note> notes;
    VIBStatementBatch batch;
    // With a block size: what waits for the next block, the block on its way with the order it goes in and its
    // outcomes by statement, and the commit held back by a refusal.
    std::vector<VQueued> queued;
    std::vector<VQueued> flight;
    std::vector<std::size_t> order;
    std::vector<std::exception_ptr> outcomes;
    std::vector<std::vector<VIBField>> refusedValues;
    std::size_t answered = 0;
    std::function<void()> pendingCommit;
    bool inFlight = false;
    bool telling = false;
    std::size_t overlapped = 0;
    // The refusals told so far.
    std::size_t refusals = 0;
    // Last, so that it is joined before the members its job uses go.
    VWorkerThread sender;
};
