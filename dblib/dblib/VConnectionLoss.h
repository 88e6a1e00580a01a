#pragma once

// What a connection knows of its own loss: the first status that told it lost (the server ended it, the network
// lost it), kept so that every later request is refused at once with the same error codes instead of being sent
// over a connection that may never answer.

#include <ibase.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class VConnectionLoss
{
public:
    // Marks the connection lost when the status tells so (StatusTellsConnectionLost) and it was not marked yet: the
    // codes and the text of that status are kept, for the status itself holds texts of the client's that a later
    // call may overwrite.
    void Note(const ISC_STATUS* status);
    bool IsLost() const { return lost; }
    // Throws the VIBException of the kept loss (the message that the connection is lost, the text of the status
    // that told it, its error codes) when the connection is marked lost; nothing otherwise.
    void RefuseWhenLost(const char* path, int line) const;
    // A connection made anew is not lost.
    void Clear();

private:
    // The threads that share a connection (an import's sender and its reader) both note their calls' statuses and
    // may both be told the loss at once: the kept loss is written once, under the guard, before it is marked lost.
    mutable std::mutex guard;
    std::atomic<bool> lost = false;
    std::vector<ISC_STATUS> codes;
    std::wstring text;
};
