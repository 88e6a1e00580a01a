/*
 * Walks the visible points once, converts them to device units and cuts them into chunks that can
 * each be stroked in one style.
 */
#include "grlib/elements/SeriesChunks.h"

#include "baselib/numeric/NumericFunctions.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/providers/VDataProvider.h"

std::vector<VSeriesChunk> CollectSeriesChunks(const VDataProvider& provider, const VAxes& axes, const VIndexSpan& span,
                                              const VSeriesStyles& styles, const VSegmentFiller& filler)
{
    std::vector<VSeriesChunk> chunks;
    VSeriesChunk chunk;
    const bool coloursDiffer = styles.colour != styles.secondColour;
    for (std::uint64_t i = span.first; i <= span.last; ++i)
    {
        const VPlanePoint point{axes.XToDevice(provider.GetX(i)), axes.YToDevice(provider.GetY(i))};
        if (chunk.points.empty())
        {
            chunk.points.push_back(point);
            const bool flagged = provider.GetFlags(i) != 0;
            // The first point's flags decide the style of the whole chunk.
            chunk.colour = flagged ? styles.secondColour : styles.colour;
            chunk.dash = flagged ? styles.secondDash : styles.dash;
        }
        else if (!(AlmostEqual(point.x, chunk.points.back().x) && AlmostEqual(point.y, chunk.points.back().y)))
        {
            // Called before the later point is added, so that the filler's points land between the
            // two.
            if (filler)
                filler(i, chunk.points);
            chunk.points.push_back(point);
        }
        // The test for i > 0 keeps i - 1 from wrapping around at the first point.
        const bool flagChange = coloursDiffer && i > 0 && provider.GetFlags(i - 1) != provider.GetFlags(i);
        // A filler can add several points at once, so a chunk may end above the limit, hence the
        // >=.
        if (flagChange || chunk.points.size() >= SERIES_CHUNK_POINTS || i == span.last)
        {
            chunks.push_back(std::move(chunk));
            chunk = VSeriesChunk{};
        }
    }
    return chunks;
}
