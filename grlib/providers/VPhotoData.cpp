/*
 * Picks the pictures of one camera from the ride's list and hands out their bytes as streams. The
 * pictures are copies, but their coordinates are still looked up in the ride on each call.
 */
#include "grlib/providers/VPhotoData.h"

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"

VPhotoData::VPhotoData(std::shared_ptr<VDataSet> dataSet, std::int32_t camera) : dataSet(std::move(dataSet))
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(PRM_ABS_COORD);
    // A source of 0 means that there is no list to read, and the provider stays empty.
    const std::int32_t source = GetPictureSourceCode();
    if (source == 0)
        return;
    // A ride without pictures simply has none to show.
    this->dataSet->Load(source);
    const VPictureList& list = this->dataSet->GetPictureList(source);
    // The pictures keep the order of the ride's list; they are not sorted by coordinate here.
    for (std::uint64_t i = 0; i < list.GetCount(); ++i)
        if (list.GetItem(i).type == camera)
            pictures.push_back(list.GetItem(i));
}

double VPhotoData::GetX(std::uint64_t index) const
{
    // A negative frame index would become a huge one through the cast, and so count as past the
    // ride.
    return dataSet->GetAbsCoord().GetItem(static_cast<std::uint64_t>(pictures.at(index).index));
}

std::stringstream VPhotoData::GetPictureStream(std::uint64_t index) const
{
    const VPicture& picture = pictures.at(index);
    // Each call builds a new stream with its own copy of the bytes, so reading one does not
    // disturb another.
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    for (std::uint8_t byte : picture.data)
        stream.put(static_cast<char>(byte));
    stream.seekg(0);
    return stream;
}
