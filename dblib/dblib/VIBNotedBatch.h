#pragma once

// A statement batch (VIBStatementBatch) whose statements each carry a note of their caller's: what tells the
// statement's outcome, such as the row it came from and its text with the values. The note comes back with the
// outcome, in the order the statements were added.

#include "dblib/dblib/VIBStatementBatch.h"

#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

template <class Note>
class VIBNotedBatch
{
public:
    // Called for every statement once it has run, as VIBStatementBatch's done is, with the statement's note.
    using VDone = std::function<void(Note& note, const std::exception_ptr& refusal)>;

    VIBNotedBatch(VIBDatabase& database, VIBTransaction& transaction, VDone done)
        : done(std::move(done)),
          batch(database, transaction, [this](std::size_t, const std::exception_ptr& refusal) { Answered(refusal); })
    {
    }
    VIBNotedBatch(const VIBNotedBatch&) = delete;
    VIBNotedBatch& operator=(const VIBNotedBatch&) = delete;

    // Queues the statement as VIBStatementBatch::Add does; the statements answered meanwhile are the ones before it.
    void Add(const std::string& text, std::vector<VIBField> params, Note note)
    {
        batch.Add(text, std::move(params));
        notes.push_back(std::move(note));
    }
    // Runs what is queued.
    void Flush() { batch.Flush(); }

private:
    void Answered(const std::exception_ptr& refusal)
    {
        Note note = std::move(notes.front());
        notes.pop_front();
        done(note, refusal);
    }

    VDone done;
    std::deque<Note> notes;
    VIBStatementBatch batch;
};
