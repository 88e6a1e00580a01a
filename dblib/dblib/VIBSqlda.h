#pragma once

// The client's extended SQL descriptor area (version 1), owned, and the column buffers of an output area.

#include <ibase.h>

#include <memory>

class VIBSqlda
{
public:
    // A zero-filled area with the given number of entries allocated.
    explicit VIBSqlda(short entries);
    VIBSqlda(const VIBSqlda&) = delete;
    VIBSqlda& operator=(const VIBSqlda&) = delete;
    VIBSqlda(VIBSqlda&&) noexcept = default;
    VIBSqlda& operator=(VIBSqlda&&) noexcept = default;

    XSQLDA* Get() const { return reinterpret_cast<XSQLDA*>(storage.get()); }
    XSQLDA* operator->() const { return Get(); }

private:
    std::unique_ptr<unsigned char[]> storage;
};

// Gives every described column of an output area its buffers: varying text becomes fixed text (452, or 453 when
// nullable) of the declared length, text buffers get two spare bytes, nullable columns a null indicator.
void AllocateOutputBuffers(XSQLDA* area);
// Frees what AllocateOutputBuffers gave the described columns.
void FreeOutputBuffers(XSQLDA* area);

// Frees the column buffers of an output area when it goes away.
class VIBOutputBuffers
{
public:
    explicit VIBOutputBuffers(XSQLDA* area) : area(area) { AllocateOutputBuffers(area); }
    VIBOutputBuffers(const VIBOutputBuffers&) = delete;
    VIBOutputBuffers& operator=(const VIBOutputBuffers&) = delete;
    ~VIBOutputBuffers() { FreeOutputBuffers(area); }

private:
    XSQLDA* area;
};
