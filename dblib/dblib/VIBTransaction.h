#pragma once

// A client transaction handle as its caller holds it. The record does nothing when it goes away: a started
// transaction stays open until it is committed or rolled back through its connection, or the connection ends.

#include <ibase.h>

struct VIBTransaction
{
    // 0 while not started.
    isc_tr_handle handle = 0;
    // A statement has run in the transaction since it started.
    bool executed = false;
    // Started read-only: the server refuses every change in it.
    bool readOnly = false;
};
