#include "dblib/dblib/VIBBlobData.h"

#include "baselib/digest/Base64.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"

#include <cstring>

VIBBlobData::VIBBlobData(const void* bytes, std::uint64_t length)
    : length(length), data(std::make_shared<unsigned char[]>(length))
{
    if (length > 0)
        std::memcpy(data.get(), bytes, length);
}

std::string VIBBlobData::ToBase64() const
{
    return Base64Encode(std::string_view(reinterpret_cast<const char*>(data.get()), data ? length : 0));
}

void VIBBlobData::SaveToFile(const std::wstring& fileName) const
{
    // Written whole beside the file and put in its place: a full disk leaves an earlier file as it was.
    std::wstring reason;
    const std::string bytes(reinterpret_cast<const char*>(data.get()), data ? length : 0);
    if (!ReplaceFileContents(platform::ToPath(fileName), bytes, &reason))
        throw VSIMPLE_EXCEPTION(L"Не удалось записать BLOB в файл.", reason);
}
