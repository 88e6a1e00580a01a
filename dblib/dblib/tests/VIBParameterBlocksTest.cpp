/*
 * Checks the parameter blocks and requests sent to a Firebird server byte by byte, and the parsing
 * of what comes back, with no server involved. The builder tests compare whole strings and probe
 * the longest input that fits against one byte more, which has to throw. The parser tests feed
 * hand-made answers, backup headers and version texts through tables of cases, including cut-off
 * ones. Everything binary is written with the Bytes helper, so an expected value reads as tag,
 * length and value.
 */
#include "baselib/folders/tests/TemporaryScratch.h"
#include "dblib/dblib/VBackupFileHeader.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBDatabaseUser.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBServiceRun.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace
{
class ParameterBlocks : public ::testing::Test
{
protected:
    // The locale belongs to the whole process, so TearDown puts "C" back for the tests that
    // follow. A failed ASSERT here keeps the test body from running where C.UTF-8 is not
    // installed.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// Takes ints so that values above 127, such as 200, can be written without a narrowing error.
// Zeros are kept, because each value is appended as a char and not as a C string.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}
} // namespace

TEST_F(ParameterBlocks, Firebird21AttachBlockIsByteExact)
{
    // After the leading 1, each item is a tag, a one-byte length and the value: 28, 5, "VELTA".
    // There is no role item here, and the character set is NONE.
    EXPECT_EQ(BuildAttachBlockV21("VELTA", "pw"),
              Bytes({1, 28, 5}) + "VELTA" + Bytes({29, 2}) + "pw" + Bytes({48, 4}) + "NONE");
}

TEST_F(ParameterBlocks, Firebird3AttachBlockCarriesRoleAndCharacterSet)
{
    EXPECT_EQ(BuildAttachBlockV3("u", "secret", "RDB$ADMIN", "WIN1251"), Bytes({1, 28, 1}) + "u" + Bytes({29, 6}) +
                                                                             "secret" + Bytes({60, 9}) + "RDB$ADMIN" +
                                                                             Bytes({48, 7}) + "WIN1251");
    // A 128-character name needs the length byte read as unsigned: as a signed char it would
    // compare as -128. The block takes 1 + 130 + 34 + 11 + 9 = 185 bytes, within the 256 checked
    // below.
    const std::string user(128, 'a');
    const std::string block = BuildAttachBlockV3(user, std::string(32, 'b'), "RDB$ADMIN", "WIN1251");
    EXPECT_EQ(static_cast<unsigned char>(block[2]), 128);
    EXPECT_LE(block.size(), 256u);
}

TEST_F(ParameterBlocks, ServiceAttachAddsTheRoleOnlyForTheSuiteUser)
{
    EXPECT_EQ(BuildServiceAttachBlock("VELTA", "p"),
              Bytes({2, 2, 28, 5}) + "VELTA" + Bytes({29, 1}) + "p" + Bytes({60, 9}) + "RDB$ADMIN");
    // The name is matched with its case: "velta" gets no role item.
    EXPECT_EQ(BuildServiceAttachBlock("velta", "p"), Bytes({2, 2, 28, 5}) + "velta" + Bytes({29, 1}) + "p");
    // The limit is 128 bytes: 2 + (2 + 100) + (2 + 22) = 128 passes, and one more password
    // character throws.
    EXPECT_NO_THROW(BuildServiceAttachBlock(std::string(100, 'u'), std::string(22, 'p')));
    EXPECT_THROW(BuildServiceAttachBlock(std::string(100, 'u'), std::string(23, 'p')), std::runtime_error);
    // The role counts towards the limit: 2 + 7 + 109 + 11 = 129. Without the role's 11 bytes this
    // password would fit.
    EXPECT_THROW(BuildServiceAttachBlock("VELTA", std::string(107, 'p')), std::runtime_error);
}

TEST_F(ParameterBlocks, AddUserRequestIsByteExactAndFitsItsBuffer)
{
    // Lengths take two bytes here, low byte first, unlike the one-byte lengths of the attach
    // blocks. The flag adds item 13 with a four-byte 1 and no length.
    EXPECT_EQ(BuildAddUserRequest("VELTA", "pw", false), Bytes({4, 7, 5, 0}) + "VELTA" + Bytes({8, 2, 0}) + "pw");
    EXPECT_EQ(BuildAddUserRequest("VELTA", "pw", true),
              Bytes({4, 7, 5, 0}) + "VELTA" + Bytes({8, 2, 0}) + "pw" + Bytes({13, 1, 0, 0, 0}));
    // Exactly full: 1 + (3 + 200) + (3 + 44) + 5 = 256. The password below has 6 + 39 = 45
    // characters and makes it 257.
    EXPECT_EQ(BuildAddUserRequest(std::string(200, 'u'), std::string(44, 'p'), true).size(), 256u);
    try
    {
        BuildAddUserRequest(std::string(200, 'u'), "secret" + std::string(39, 'p'), true);
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        // The message has to say that the input is too long without quoting the name or the
        // password.
        const std::string text = error.what();
        EXPECT_NE(text.find("слишком длинные"), std::string::npos) << text;
        EXPECT_EQ(text.find("uuu"), std::string::npos) << text;
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    }
    // Without the five bytes of the flag the password may be five characters longer: 1 + 203 + 52
    // = 256.
    EXPECT_NO_THROW(BuildAddUserRequest(std::string(200, 'u'), std::string(49, 'p'), false));
}

TEST_F(ParameterBlocks, BackupAndValidationRequests)
{
    EXPECT_EQ(BuildBackupRequest("/db.fdb"), Bytes({1, 106, 7, 0}) + "/db.fdb" + Bytes({5, 6, 0}) + "stdout");
    // With options the request is full at 1 + (3 + 238) + (3 + 6) + 5 = 256 bytes. A path of 239
    // is refused even without options, where the request would take only 252, so the path's limit
    // does not depend on them.
    EXPECT_NO_THROW(BuildBackupRequest(std::string(238, 'd'), 9));
    EXPECT_THROW(BuildBackupRequest(std::string(239, 'd')), std::runtime_error);
    EXPECT_EQ(BuildShutdownRequest("/x"), Bytes({8, 106, 2, 0}) + "/x" + Bytes({7, 0, 0, 0, 0}));
    EXPECT_EQ(BuildValidateRequest("/x"), Bytes({3, 106, 2, 0}) + "/x" + Bytes({108, 0x11, 0, 0, 0}));
    EXPECT_EQ(BuildOnlineRequest("/x"), Bytes({8, 106, 2, 0}) + "/x" + Bytes({108, 0, 2, 0, 0}));
    // 1 + (3 + 247) + 5 = 256 bytes fit; a path one character longer does not.
    EXPECT_NO_THROW(BuildValidateRequest(std::string(247, 'p')));
    EXPECT_THROW(BuildValidateRequest(std::string(248, 'p')), std::runtime_error);
}

TEST_F(ParameterBlocks, RestoreAndRepairRequests)
{
    // The character set fix is two items, 13 and 14, both naming WIN1251. They stand between the
    // path and the options.
    const std::string fix = Bytes({13, 7, 0}) + "WIN1251" + Bytes({14, 7, 0}) + "WIN1251";
    EXPECT_EQ(BuildRestoreRequest("/db.fdb", VRestoreCharsetFix::None, isc_spb_res_create),
              Bytes({2, 5, 5, 0}) + "stdin" + Bytes({106, 7, 0}) + "/db.fdb" + Bytes({108, 0, 0x20, 0, 0, 107}));
    // Options are four bytes, low byte first: 6144 is 0x1800, hence 0, 0x18, 0, 0. The closing 107
    // is a bare tag with no value.
    EXPECT_EQ(BuildRestoreRequest("/d", VRestoreCharsetFix::Win1251, 6144),
              Bytes({2, 5, 5, 0}) + "stdin" + Bytes({106, 2, 0}) + "/d" + fix + Bytes({108, 0, 0x18, 0, 0, 107}));
    // 1 + 8 + (3 + 240) + 5 + 1 = 258 bytes, over the 256 a request may take.
    EXPECT_THROW(BuildRestoreRequest(std::string(240, 'd'), VRestoreCharsetFix::None, 0), std::runtime_error);
    EXPECT_EQ(BuildMendRequest("/x"), Bytes({3, 106, 2, 0}) + "/x" + Bytes({108, 4, 0, 0, 0}));
    EXPECT_EQ(BuildBackupRequest("/d", 9),
              Bytes({1, 106, 2, 0}) + "/d" + Bytes({5, 6, 0}) + "stdout" + Bytes({108, 9, 0, 0, 0}));
}

TEST_F(ParameterBlocks, BackupHeaderIsDescribedLineByLine)
{
    struct Case
    {
        std::string bytes;
        std::string text;
    };
    // A length of 200 goes wrong if its byte is read as a signed char. In the same case the block
    // size bytes 0, 128, 0, 0 give 128 * 256 = 32768.
    const std::string name(200, 'n');
    // The second case has the unknown items 9 and 10, the latter empty: they are skipped by their
    // length and add no line. Its version is a one-byte number where the first case uses four
    // bytes. In the third, a first byte of 1 marks a database file, which is answered with a text
    // and not an exception.
    const std::vector<Case> cases = {
        {Bytes({0, 1, 3}) + "day" + Bytes({2, 4, 10, 0, 0, 0, 3, 5}) + "Linux" + Bytes({4, 1, 0, 5, 1, 1}) +
             Bytes({6, 4, 0, 128, 0, 0, 7, 200}) + name + Bytes({8, 1, 1, 0}),
         "Дата резервного копирования: day\nВерсия бэкапа: 10\nВерсия ОС: Linux\nСжатие: 0\nПереносимость: 1\n"
         "Размер блока: 32768\nФайл БД: " +
             name + "\nBackup volume: 1\n"},
        {Bytes({0, 9, 2, 1, 2, 2, 1, 8, 10, 0, 0}), "Версия бэкапа: 8\n"},
        {Bytes({1, 0, 0, 0}), "DB files are not supported."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DescribeBackupHeader(c.bytes), c.text);
    }
}

TEST_F(ParameterBlocks, BackupHeaderThatRunsPastItsBytesIsAnError)
{
    // In order: no bytes, no closing 0, a value shorter than its length, a tag without a length,
    // again no closing 0, a number of five bytes and a number of none.
    const std::vector<std::string> broken = {
        std::string(),           Bytes({0}),
        Bytes({0, 1, 3}) + "da", Bytes({0, 1, 2}) + "ok" + Bytes({7}),
        Bytes({0, 1, 2}) + "ok", Bytes({0, 6, 5, 1, 2, 3, 4, 5, 0}),
        Bytes({0, 2, 0, 0}),
    };
    for (const auto& bytes : broken)
    {
        SCOPED_TRACE(bytes.size());
        EXPECT_THROW(DescribeBackupHeader(bytes), VException);
    }
}

TEST_F(ParameterBlocks, ServerVersionClasses)
{
    struct Case
    {
        std::wstring text;
        int serverClass;
    };
    // Versions 3 to 5 share one class, while 2.5 and 6.0 are unknown. An error text in place of a
    // version means unreachable, but an empty text is only unknown.
    const std::vector<Case> cases = {
        {L"LI-V3.0.11.33703 Firebird 3.0", SV_FIREBIRD_3}, {L"LI-V4.0.5.3140 Firebird 4.0", SV_FIREBIRD_3},
        {L"WI-V5.0.1.1469 Firebird 5.0", SV_FIREBIRD_3},   {L"LI-V6.0.0.1 Firebird 6.0", SV_UNKNOWN},
        {L"WI-V2.1.7.18553 Firebird 2.1", SV_FIREBIRD_21}, {L"WI-V2.5.9.27139 Firebird 2.5", SV_UNKNOWN},
        {L"не удалось соединиться", SV_UNREACHABLE},       {L"", SV_UNKNOWN},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(WStringToString(c.text));
        EXPECT_EQ(ServerVersionClass(c.text), c.serverClass);
    }
    EXPECT_EQ(ServerVersionNumber(L"WI-V2.5.9.27139 Firebird 2.5"), L"2.5");
}

TEST_F(ParameterBlocks, ValidationLinesNamingACounterBecomeReportLines)
{
    // The tab before the colon becomes a space, the word "errors" is dropped and a newline is
    // added.
    EXPECT_EQ(ValidationReportLine("Number of record level errors\t: 3"), "Количество ошибок record level : 3\n");
    EXPECT_EQ(ValidationReportLine("Validation started"), "");
}

TEST_F(ParameterBlocks, ServiceOutputEndsOnlyWithAnEmptyLineAndTheEndItem)
{
    struct Case
    {
        std::string answer;
        VServiceOutputState state;
        std::string text;
        int unexpectedByte;
    };
    // An answer is 62, a two-byte length, the text and a closing byte. Closing 1 or 2 after text
    // means more to come; an empty text ends the output only with 1. A timeout after text still
    // delivers that text.
    const std::vector<Case> cases = {
        {Bytes({62, 3, 0}) + "abc" + Bytes({1}), VServiceOutputState::More, "abc", 0},
        {Bytes({62, 3, 0}) + "abc" + Bytes({2}), VServiceOutputState::More, "abc", 0},
        {Bytes({62, 0, 0, 1}), VServiceOutputState::End, "", 0},
        {Bytes({62, 3, 0}) + "abc" + Bytes({0}), VServiceOutputState::Unexpected, "abc", 0},
        {Bytes({62, 0, 0, 2}), VServiceOutputState::Unexpected, "", 2},
        {Bytes({1, 0, 0, 0}), VServiceOutputState::Unexpected, "", 1},
        {Bytes({62, 10, 0}) + "abc", VServiceOutputState::Unexpected, "", 2},
        // Nothing within the query's time: the action runs and is asked again.
        {Bytes({62, 0, 0, isc_info_svc_timeout, 1}), VServiceOutputState::Waiting, "", 0},
        {Bytes({62, 3, 0}) + "abc" + Bytes({isc_info_svc_timeout, 1}), VServiceOutputState::More, "abc", 0},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        std::string answer = cases[i].answer;
        // The padding makes the size argument matter: a claimed length of 10 would end at byte 13,
        // inside the 16-byte buffer, yet past the 6 bytes of the answer.
        answer.resize(16, '\0');
        const VServiceOutputLine line = ParseServiceOutputLine(answer.data(), cases[i].answer.size());
        EXPECT_EQ(line.state, cases[i].state);
        EXPECT_EQ(line.text, cases[i].text);
        if (line.state == VServiceOutputState::Unexpected)
        {
            EXPECT_EQ(line.unexpectedByte, cases[i].unexpectedByte);
        }
    }
}

TEST_F(ParameterBlocks, StreamedBackupPiecesAndRequestsForTheBackupFileAreRead)
{
    // The explicit length 4 is needed because the literal starts with a zero byte.
    std::string piece = Bytes({63, 4, 0}) + std::string("\0\1\2\3", 4) + Bytes({1});
    const VServiceOutputLine data = ParseServiceOutputLine(piece.data(), piece.size(), isc_info_svc_to_eof);
    EXPECT_EQ(data.state, VServiceOutputState::More);
    EXPECT_EQ(data.text, std::string("\0\1\2\3", 4));
    // Without the third argument a line item is expected, so the same bytes are refused.
    EXPECT_EQ(ParseServiceOutputLine(piece.data(), piece.size()).state, VServiceOutputState::Unexpected);

    struct Case
    {
        std::string answer;
        size_t wanted;
        VServiceOutputState state;
        std::string text;
    };
    // Item 78 carries the wanted byte count in four bytes, low byte first: 0, 0, 4, 0 is 4 * 65536
    // = 262144. An answer without it wants 0 bytes.
    const std::vector<Case> cases = {
        {Bytes({78, 0, 0, 4, 0, 62, 0, 0, 1}), 262144, VServiceOutputState::End, ""},
        {Bytes({78, 0, 0, 0, 0, 62, 3, 0}) + "abc" + Bytes({1}), 0, VServiceOutputState::More, "abc"},
        {Bytes({62, 0, 0, 1}), 0, VServiceOutputState::End, ""},
    };
    for (const Case& c : cases)
    {
        std::string answer = c.answer;
        answer.resize(32, '\0');
        // The padded size is passed here, so zeros after the closing byte must not change the
        // result.
        const VFeedingAnswer taken = ParseFeedingAnswer(answer.data(), answer.size());
        EXPECT_EQ(taken.wanted, c.wanted);
        EXPECT_EQ(taken.line.state, c.state);
        EXPECT_EQ(taken.line.text, c.text);
    }
}

// A header that cannot be read gives 0, where DescribeBackupHeader throws. Format numbers 10, 9
// and 8 map to 3, 1 and 2.
TEST_F(ParameterBlocks, BackupFileFormatIsReadFromItsHeader)
{
    struct Case
    {
        std::string bytes;
        int version;
    };
    const std::vector<Case> cases = {
        {Bytes({1, 2, 1, 10}), 0}, {Bytes({0, 1, 2, 0x41, 0x42, 2, 1, 10}), 3},
        {Bytes({0, 2, 1, 8}), 2},  {Bytes({0, 2, 1, 9}), 1},
        {Bytes({0, 1, 5, 0}), 0},  {Bytes({0, 0, 0}), 0},
        {Bytes({0, 2}), 0},        {std::string(), 0},
    };
    const auto path = TemporaryScratchPath("fbk-");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before it is read. Opening it truncates what the previous case wrote.
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(GetBackupFileVersion(path.string()), c.version);
    }
    std::filesystem::remove(path);
    EXPECT_EQ(GetBackupFileVersion("/no/such/file.fbk"), 0);
}
