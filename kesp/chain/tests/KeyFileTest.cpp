// A key file of a section takes fixed-size elements through its buffer: what reaches the disk is every element, byte
// for byte and in order, whatever their size against the buffer's, and a disk without room fails the file for good.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <random>
#include <string>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "kesp/chain/VKeyFile.h"

namespace
{
constexpr std::size_t Buffer = VKeyFile::BUFFER_BYTES;
} // namespace

// Elements smaller than the buffer and dividing it or not, as large as it and larger, written over several buffers
// and flushed on the way, reach the file as they were given.
TEST(KeyFile, EveryElementReachesTheFileByteForByteWhateverItsSizeAgainstTheBuffer)
{
    const std::size_t sizes[] = {1, 8, 12, Buffer - 1, Buffer, Buffer + 1, 3 * Buffer + 5};
    std::mt19937 random(31);
    TempFolder temp;
    for (const std::size_t size : sizes)
    {
        SCOPED_TRACE(size);
        const std::size_t count = (4 * Buffer) / size + 3;
        std::string expected;
        VKeyFile file;
        ASSERT_TRUE(file.Open(temp.Path() / "ключ файла"));
        for (std::size_t i = 0; i < count; ++i)
        {
            std::string element(size, '\0');
            for (char& c : element)
                c = static_cast<char>(random());
            ASSERT_TRUE(file.Append(element.data(), element.size()));
            expected += element;
            if (i == count / 2)
            {
                ASSERT_TRUE(file.Flush());
            }
        }
        ASSERT_TRUE(file.Close());
        EXPECT_EQ(file.Elements(), count);
        EXPECT_TRUE(ReadFileBytes(temp.Path() / "ключ файла") == expected);
    }
}

// On a device without room the first flush of the buffer fails the file: every element after it is refused, small or
// large, the error is the system's, and closing says so.
TEST(KeyFile, ADiskWithoutRoomRefusesEveryElementOnceTheBufferCouldNotBeWritten)
{
    for (const std::size_t size : {std::size_t{4}, std::size_t{12}, Buffer + 1})
    {
        SCOPED_TRACE(size);
        VKeyFile file;
        ASSERT_TRUE(file.Open("/dev/full"));
        const std::string element(size, 'k');
        std::size_t taken = 0;
        while (file.Append(element.data(), element.size()))
        {
            ++taken;
            ASSERT_LE(taken * size, 2 * Buffer + size);
        }
        EXPECT_FALSE(file.Sound());
        EXPECT_EQ(file.Error(), ENOSPC);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(file.Append(element.data(), element.size()));
        EXPECT_EQ(file.Elements(), 0u);
        EXPECT_FALSE(file.Close());
    }
}
