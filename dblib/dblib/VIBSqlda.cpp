/*
 * Allocates a zero-filled descriptor area and, for an output area the server has described, the
 * column buffers the client writes into; both loops stop at the smaller of sqld and sqln, since
 * more columns may be described than entries were allocated.
 */
#include "dblib/dblib/VIBSqlda.h"

#include <new>

// Room for one entry is the least, as XSQLDA itself contains one; sqln still records the count
// asked for.
VIBSqlda::VIBSqlda(short entries) : storage(new unsigned char[XSQLDA_LENGTH(entries < 1 ? 1 : entries)]())
{
    Get()->version = SQLDA_VERSION1;
    Get()->sqln = entries;
}

void AllocateOutputBuffers(XSQLDA* area)
{
    for (short i = 0; i < area->sqld && i < area->sqln; ++i)
    {
        XSQLVAR& column = area->sqlvar[i];
        const short base = static_cast<short>(column.sqltype & ~1);
        // The nullable bit stays: it is what makes the client fill the indicator, so NULL reads as NULL.
        if (base == SQL_VARYING)
            column.sqltype = static_cast<short>(SQL_TEXT | (column.sqltype & 1));
        const size_t length = column.sqllen > 0 ? static_cast<size_t>(column.sqllen) : 0;
        const size_t size = (base == SQL_VARYING || base == SQL_TEXT) ? length + 2 : length;
        column.sqldata = new (std::nothrow) char[size == 0 ? 1 : size]();
        column.sqlind = (column.sqltype & 1) != 0 ? new (std::nothrow) short(0) : nullptr;
    }
}

void FreeOutputBuffers(XSQLDA* area)
{
    for (short i = 0; i < area->sqld && i < area->sqln; ++i)
    {
        XSQLVAR& column = area->sqlvar[i];
        delete[] column.sqldata;
        column.sqldata = nullptr;
        // The nullable bit must be as AllocateOutputBuffers left it, for it tells whether an
        // indicator was allocated.
        if ((column.sqltype & 1) != 0)
            delete column.sqlind;
        column.sqlind = nullptr;
    }
}
