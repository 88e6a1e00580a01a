#include "dblib/dblib/VIBBlobData.h"

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
class IBBlob : public DbTransactionTest
{
protected:
    void CreateTables() override { Run({"recreate table pictures (id integer, data blob sub_type binary)"}); }

    // Writes the bytes into a BLOB, stores its id in a row and reads the row's BLOB back.
    VIBBlobData RoundTrip(const std::string& bytes)
    {
        VIBBlobData written(bytes.data(), bytes.size());
        ISC_QUAD id{};
        const ISC_QUAD returned = db->WriteBlob(id, transaction, written);
        EXPECT_EQ(std::memcmp(&id, &returned, sizeof(id)), 0);
        std::vector<VIBField> params(1);
        params[0].Assign(SQL_BLOB + 1, &id, 0);
        EXPECT_FALSE(params[0].IsNull());
        db->ExecuteSqlWithParams(transaction, "insert into pictures (id, data) values (1, ?)", params);

        VIBDataHandlerParameter rows;
        db->ExecuteQuery(transaction, "select data from pictures", rows);
        db->ExecuteSql(transaction, "delete from pictures");
        EXPECT_EQ(rows.GetField(0, 0).GetType() & ~1, SQL_BLOB);
        ISC_QUAD stored{};
        std::memcpy(&stored, rows.GetField(0, 0).Entry().sqldata, sizeof(stored));
        VIBBlobData read;
        db->ReadBlob(transaction, stored, read);
        return read;
    }
};

class IBBlobData : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

std::string Bytes(size_t count)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}
} // namespace

TEST_F(IBBlob, BytesComeBackWhateverTheirSegments)
{
    for (const size_t size : {size_t{0}, size_t{1}, size_t{4096}, size_t{4097}, size_t{10000}})
    {
        SCOPED_TRACE(size);
        const std::string bytes = Bytes(size);
        const VIBBlobData read = RoundTrip(bytes);
        ASSERT_EQ(read.length, size);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.data.get()), read.length), bytes);
    }
}

TEST_F(IBBlob, WritingNeedsATransaction)
{
    VIBTransaction none;
    ISC_QUAD id{};
    EXPECT_THROW(db->WriteBlob(id, none, VIBBlobData("x", 1)), VException);
}

TEST_F(IBBlobData, CopiesShareTheirBytes)
{
    VIBBlobData copy;
    {
        const VIBBlobData original("abc", 3);
        copy = original;
        EXPECT_EQ(copy.data.get(), original.data.get());
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.data.get()), copy.length), "abc");
    EXPECT_EQ(copy.ToBase64(), "YWJj");
    EXPECT_EQ(VIBBlobData("ab", 2).ToBase64(), "YWI=");
}

TEST_F(IBBlobData, TheFileCarriesExactlyTheBytes)
{
    const std::string bytes("\x00\x01\xFFtail", 7);
    const VIBBlobData data(bytes.data(), bytes.size());
    ASSERT_EQ(data.length, 7u);
    const auto path = TemporaryScratchPath("blob-", ".bin");
    data.SaveToFile(StringToWString(path.string()));
    std::ifstream file(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, std::string("\x00\x01\xFFtail", 7));
    std::filesystem::remove(path);
    try
    {
        data.SaveToFile(L"/no/such/folder/blob.bin");
        FAIL();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(WStringToString(error.what()), "Не удалось записать BLOB в файл.");
        EXPECT_NE(error.GetDetails().find(L"/no/such/folder/blob.bin"), std::wstring::npos);
    }
}
