#pragma once

// The picture lists of a ride: under-car camera images of joints and gaps, the trolley maker's gap pictures, the
// PPR rail cross-section diagrams. A picture (VPicture) is its encoded image bytes with the frame index at which
// it was taken, its kind, time and pulse count, and its content type in the comment; a picture without data is a
// placeholder that is never written. A ride keeps one list per parameter code, stored as one block of records of
// varying size.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/types/VPicture.h"
#include "calclib/params/SharedConstants.h"
#include "calclib/params/VTemplateParameter.h"

class VBaseDataFile;
class VDataBlock;

// The picture's block record: its tag, index, pulse count and type, then the content type (the picture's
// comment), the time and the data as tagged fields; GetFieldSize gives its size. The running position advances.
// Reading leaves the picture unchanged and returns false on a wrong record or field tag or a record past the
// payload.
bool WritePictureRecord(const VPicture& picture, VDataBlock& block, std::uint64_t& position);
bool ReadPictureRecord(VPicture& picture, const VDataBlock& block, std::uint64_t& position);

// The whole file as the picture's data with the other fields given; false, the picture unchanged, when the file
// cannot be read.
bool LoadPictureFromFile(VPicture& picture, const std::filesystem::path& path, const std::wstring& mime,
                         std::int32_t index, std::uint32_t dpp, const VDateTime& time, std::int32_t type);
// The data bytes into the file, replacing it whole (ReplaceFileContents); false, with the reason in refusal when given,
// when it cannot be written.
bool SavePictureToFile(const VPicture& picture, const std::filesystem::path& path, std::wstring* refusal = nullptr);

class VPictureList : public VParameterProto<VPicture>
{
public:
    std::uint64_t GetCount() const override { return pictures.size(); }
    VPicture& GetItem(std::uint64_t i) override { return pictures.at(i); }
    const VPicture& GetItem(std::uint64_t i) const override { return pictures.at(i); }
    void Add(const VPicture& picture) { pictures.push_back(picture); }
    // Back to the constructed state: no pictures, not loaded, "Загрузка не производилась".
    void Reset();

    // Appends the pictures of the first block of the type. False, with the reason as the message, without a
    // block, with an empty one, or at a record that does not read (the pictures read before it stay). True at once
    // when loaded.
    bool Load(VBaseDataFile& file, std::int32_t blockType);
    // Writes the pictures with data as the block of the type; an empty list removes that block.
    bool Save(VBaseDataFile& file, std::int32_t blockType);
    // The block of the pictures with data; false for a list without pictures or a block that cannot be made.
    bool WriteBlock(VDataBlock& block, std::int32_t blockType);
    std::uint64_t GetByteSize() const;

    std::uint64_t CountOfType(std::int32_t type) const;
    // Position of the first picture of the frame index (or pulse count) and kind; -1 when there is none.
    std::int64_t Find(std::uint32_t frame, std::int32_t type) const;
    std::int64_t FindByDpp(std::uint32_t pulses, std::int32_t type) const;
    void RemoveType(std::int32_t type);
    void RemoveEmpty();
    // This list becomes the source's pictures with data whose index lies in [first, last], first taken off
    // their index.
    void CopyRange(const VPictureList& source, std::uint64_t first, std::uint64_t last);
    // The pictures of the track measurement tape of kilometres [first, last] (either order), which keep their
    // kilometre in the pulse count; the copies keep their index.
    void CopyByKm(const VPictureList& source, std::int32_t first, std::int32_t last);

private:
    std::vector<VPicture> pictures;
};
