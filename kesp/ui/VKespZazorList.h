#pragma once

// The rail-gap list of the on-board program: a left and a right gap at most 1 m apart share one row. Each gap is
// shown as soon as it arrives; a gap of the other rail that follows within 1 m fills the empty side of that row, so
// the last gap of a ride is on the list too.

#include <cstdint>
#include <optional>

#include "baselib/types/VWayCoord.h"
#include "kesp/chain/VKespZazorExtractor.h"
#include "kesp/ui/VKespListCtrl.h"

// The gap message of the ride control: one gap of one rail.
using VKespGapRecord = VKespZazorValue;

struct VKespGapRow
{
    // mm; -1 when the row holds no gap of that rail.
    float left = -1;
    float right = -1;
    VWayCoord position;
    double coord = 0;
    std::uint32_t dpp = 0;
    // 0 when not given.
    std::int32_t moveDirection = 0;
    std::int32_t carOrientation = 0;
};

class VKespZazorList : public VKespListCtrl
{
public:
    // Gaps of the two rails at most this far apart (m) share a row.
    static constexpr double PairDistance = 1.0;

    VKespZazorList(wxWindow* parent, wxWindowID id);

    // A record of a side other than -1 and 1 is ignored.
    void AddGap(const VKespGapRecord& record);
    // Every row and every gap.
    void Clear();
    // The gap of the row; null for a separator or a row beyond the list.
    const VKespGapRow* GetGapRow(long row) const { return store.Find(row); }
    std::size_t GetGapCount() const { return store.GetCount(); }

    // "12 км 346 м: левый 12 мм; правый 3 мм": the place and the gaps of the row that it holds, cut to whole mm.
    static std::wstring GetGapTitle(const VKespGapRow& gap);
    // The two camera pictures of the activated row, over the main window, once the cameras have answered (asked off
    // the GUI thread).
    void ShowGapImages(wxListEvent& event);

private:
    void AddGapRow(const VKespGapRow& gap);

    VRowStore<VKespGapRow> store;
    // The row of the last gap while the other rail's gap may still join it.
    std::optional<long> open;
};
