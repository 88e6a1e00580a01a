#pragma once

// The server's application user VELTA held by a test that changes it. The name is the product's own, so a test
// cannot take a name of its own for it: it takes the user itself, one test run of the machine at a time, and leaves
// the server as it found it, also after a run killed in the middle. What the hold did is kept on the server in a
// marker user named for the test process: "TGVELTAMADE<pid>" while VELTA is the test's own, "TGVELTASAVED<pid>",
// with the administrator flag of the server's own VELTA, while that one is set aside. A later hold finds the marker
// of a process that no longer runs and puts back what it says.

#include <optional>
#include <string>

class VApplicationUserHold
{
public:
    // Waits (within a limit) for the hold of another test run, puts back what the holds of ended runs left, and then
    // takes VELTA away: the server's own VELTA is set aside when it has the machine's password of it given in
    // TG_VELTA_PASSWORD, which it is given back with; one of another password (or without that variable) is left
    // alone and the hold refused (RefusedBecause).
    VApplicationUserHold();
    // Removes the VELTA the test left and gives the server's own back.
    ~VApplicationUserHold();
    VApplicationUserHold(const VApplicationUserHold&) = delete;
    VApplicationUserHold& operator=(const VApplicationUserHold&) = delete;

    // Why the hold could not take VELTA away; empty when it did.
    const std::string& RefusedBecause() const { return refusal; }

private:
    int lock = -1;
    std::string marker;
    // The administrator flag of the server's own VELTA set aside; none when there was none.
    std::optional<bool> saved;
    std::string refusal;
};
