/*
 * Lets a scan read a file of any size through one movable view. At and Copy serve a request from
 * the current window [start, end) when it fits and otherwise have MapFrom replace the window;
 * FindMarker walks the rest of the file window by window on top of At. A null view means no
 * window, whatever start and end hold.
 */
#include "c4flib/VScanWindow.h"

#include <algorithm>
#include <cstring>

#include <boost/format.hpp>

#include "baselib/strlib/RussianCounts.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VBlockHeader.h"

namespace
{
constexpr std::uint64_t BlockHeaderSize = VBlockHeader::Size;
} // namespace

// The caller keeps position + 128 within the file, as a new window is cut at the file's end and
// not checked again. The pointer is valid only until the next call that maps another window.
const std::uint8_t* VScanWindow::At(std::uint64_t position)
{
    if (!(view && position >= start && position + BlockHeaderSize <= end) && !MapFrom(position))
        return nullptr;
    return view + (position - start);
}

bool VScanWindow::Copy(std::uint64_t position, std::size_t n, std::uint8_t* target)
{
    // A new window ends at most ScanWindowSize bytes after position, so n must not exceed that.
    if (!(view && position >= start && position + n <= end) && !MapFrom(position))
        return false;
    std::memcpy(target, view + (position - start), n);
    return true;
}

std::optional<std::uint64_t> VScanWindow::FindMarker(std::uint64_t from, bool& failed)
{
    const std::uint64_t size = file.GetSize();
    std::uint64_t position = from;
    while (position + BlockHeaderSize <= size)
    {
        if (!At(position))
        {
            // Only ever set, so the caller clears it first to tell a failed mapping from a file
            // without a further marker.
            failed = true;
            return std::nullopt;
        }
        // Every position p with p + 128 <= end is examined in this window: its marker lies in
        // [p + 120, p + 127).
        const std::uint8_t* first = view + (position + VBlockHeader::MarkerOffset - start);
        // With end = 1000 the search stops before 999, so the last match starts at 992 and gives
        // position 872, whose 128 bytes end exactly at 1000; the next window then begins at 873.
        const std::uint8_t* last = view + (end - 1 - start);
        const void* hit =
            last - first >= 7 ? memmem(first, static_cast<std::size_t>(last - first), "DATABLK", 7) : nullptr;
        if (hit)
            return static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(hit) - view) + start -
                   VBlockHeader::MarkerOffset;
        // The next window starts with the first position whose 128 bytes did not fit into this one.
        position = end - BlockHeaderSize + 1;
    }
    return std::nullopt;
}

bool VScanWindow::MapFrom(std::uint64_t position)
{
    Release();
    // AlignDown goes strictly below position, so the view may begin up to one granularity early
    // and exceed ScanWindowSize by that much.
    start = file.AlignDown(position);
    end = std::min(position + VDataFileLayout::ScanWindowSize, file.GetSize());
    view = file.MapView(start, static_cast<std::size_t>(end - start));
    if (!view)
    {
        VLogStream(LogLevelError) << (boost::wformat(L"VBaseDataFile::InitBlockList(): Не удалось спроецировать "
                                                     L"память размером %1% по смещению %2%") %
                                      ByteCountText(end - start) % start)
                                         .str();
        return false;
    }
    return true;
}

void VScanWindow::Release()
{
    if (view)
        file.UnmapView(view);
    view = nullptr;
}
