/*
 * Checks the digests, the keyed digest, Base64 and the packet password against fixed vectors and
 * against each other. Most tests run a table of cases, with a trace that tells which one failed.
 * The input lengths sit around the block and padding borders, where such code breaks first. The
 * last test changes the process-wide packet words and leaves them unset, so a later test in the
 * same process has to set its own.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <regex>
#include <stdexcept>
#include <vector>

#include "baselib/digest/Base64.h"
#include "baselib/digest/HmacSha256.h"
#include "baselib/digest/PacketPassword.h"
#include "baselib/digest/Sha1.h"
#include "baselib/digest/Sha256.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/Strings.h"

namespace
{

// Makes a new Sha1 for each text, because one object serves one digest.
std::string Sha1Text(const std::string& bytes)
{
    Sha1 digest;
    for (char c : bytes)
        digest.AddByte(static_cast<std::uint8_t>(c));
    return digest.Finish();
}

// The cast to unsigned char matters where char is signed: the byte 0xAA would otherwise widen to
// ffffffaa, and the three-character buffer would keep only "ff".
std::string Hex(const std::string& bytes)
{
    std::string hex;
    for (const char byte : bytes)
    {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(byte));
        hex += pair;
    }
    return hex;
}

struct DigestCase
{
    std::string input;
    std::string digest;
};

} // namespace

TEST(Sha1, DigestsWriteEachWordWithoutLeadingZeros)
{
    // 55 bytes are the most that fit one block with their padding, 56 force a second block, and 64
    // leave the last block to padding alone.
    std::vector<DigestCase> cases = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        // 0098ba82 4b5c1642 ...: the first word loses its two leading zeros
        {std::string(64, 'a'), "98ba824b5c16427bd7a1122a5a442a25ec644d"},
        // 07fd89a4 0a3755e2 1a588464 0f23eaf5 9b66df35
        {"463", "7fd89a4a3755e21a588464f23eaf59b66df35"},
    };
    for (const DigestCase& c : cases)
    {
        SCOPED_TRACE(c.input.size());
        EXPECT_EQ(Sha1Text(c.input), c.digest);
    }
}

TEST(Sha256, MatchesTheStandardDigests)
{
    // Besides the padding borders, the million bytes make exactly 15625 full blocks, which runs
    // the loop over whole blocks many times before a tail of padding alone.
    std::vector<DigestCase> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const DigestCase& c : cases)
    {
        SCOPED_TRACE(c.input.size());
        EXPECT_EQ(Sha256Hex(c.input), c.digest);
    }
}

// Ties the two output forms together: the hexadecimal form is checked against fixed values above,
// so agreement here covers the byte order of the raw one.
TEST(Sha256, RawDigestIsTheHexDigestAsBytes)
{
    const std::string digest = Sha256Digest("abc");
    ASSERT_EQ(digest.size(), 32u);
    EXPECT_EQ(Hex(digest), Sha256Hex("abc"));
}

// The test vectors of RFC 4231, section 4; case 5 compares the first 128 bits only, as the RFC does.
TEST(HmacSha256, MatchesTheRfc4231Vectors)
{
    struct Case
    {
        std::string key;
        std::string data;
        std::string mac;
    };
    // The 25-byte key of case 4, the bytes 0x01 to 0x19.
    std::string counting;
    for (char byte = 1; byte <= 25; ++byte)
        counting += byte;
    const std::vector<Case> cases = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {counting, std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {std::string(20, '\x0c'), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {std::string(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
         "be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        // Counted from 1, to match the case numbers of the RFC.
        SCOPED_TRACE(i + 1);
        const std::string mac = HmacSha256(cases[i].key, cases[i].data);
        ASSERT_EQ(mac.size(), 32u);
        // The computed text is cut to the length of the expected one, so case 5 compares 32 digits
        // and the others all 64.
        EXPECT_EQ(Hex(mac).substr(0, cases[i].mac.size()), cases[i].mac);
    }
}

TEST(HmacSha256, DigestComparisonNeedsEveryByteAndTheLength)
{
    EXPECT_TRUE(DigestsEqual("", ""));
    EXPECT_TRUE(DigestsEqual("abc", "abc"));
    EXPECT_FALSE(DigestsEqual("abc", "abd"));
    // A difference in the first byte must survive the equal bytes after it, which holds because
    // differences are gathered with OR.
    EXPECT_FALSE(DigestsEqual("xbc", "abc"));
    EXPECT_FALSE(DigestsEqual("abc", "ab"));
    // The explicit length keeps the zero byte in the string; a comparison that stopped at a zero
    // byte would call the two equal.
    EXPECT_FALSE(DigestsEqual(std::string("a\0", 2), "a"));
}

TEST(Base64, EncodesWithPaddingAndDecodesBack)
{
    // One, two and three input bytes cover both paddings and none. The last case has bytes above
    // 0x7F and a zero byte, and its text uses "/", one of the two alphabet characters that are
    // neither letters nor digits.
    std::vector<DigestCase> cases = {
        {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xFF\x00\x80", 3), "/wCA"},
    };
    for (const DigestCase& c : cases)
    {
        SCOPED_TRACE(c.digest);
        EXPECT_EQ(Base64Encode(c.input), c.digest);
        EXPECT_EQ(Base64Decode(c.digest), c.input);
    }
    // Every byte value once; 256 is 85 groups of three and one byte over, so the text also ends in
    // a padded group.
    std::string binary(256, '\0');
    for (int i = 0; i < 256; ++i)
        binary[i] = static_cast<char>(i);
    EXPECT_EQ(Base64Decode(Base64Encode(binary)), binary);
}

TEST(Base64, DecodesUnpaddedLastGroupAndSkipsLineBreaks)
{
    EXPECT_EQ(Base64Decode("Zg"), "f");
    EXPECT_EQ(Base64Decode("Zm8"), "fo");
    EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy\n"), "foobar");
}

TEST(Base64, RejectsMalformedText)
{
    // In order: a character outside the alphabet, a single character alone, a single character
    // after a full group, and "=" at the start and in the middle of a group.
    for (const char* text : {"Zm9v!", "Z", "Zm9vY", "=m9v", "Zm=v"})
    {
        SCOPED_TRACE(text);
        EXPECT_THROW(Base64Decode(text), std::runtime_error);
    }
}

TEST(PacketPassword, IsTheDigestOfTheNamesAndOneOfTheWords)
{
    const VPacketPasswordWords words{"one", "two", "three", "four", "five"};
    std::string password = BuildPasswordFromNames("24001", "ПЧ-1", "KM", "2024-05-17", words);
    ASSERT_EQ(password.size(), 95u);
    EXPECT_TRUE(std::regex_match(password, std::regex("([0-9A-F]{2}-){31}[0-9A-F]{2}")));

    // The password does not tell which word was drawn, so the test does what a receiver does: it
    // builds the password for each word and looks for a match.
    bool matched = false;
    for (const std::string& word : words)
    {
        std::string digest = Sha256Hex(std::string("24001") + "ПЧ-1" + "KM" + "2024-05-17" + word);
        std::string expected;
        for (std::size_t i = 0; i < digest.size(); i += 2)
            expected += (i ? "-" : "") + digest.substr(i, 2);
        for (char& c : expected)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        matched = matched || expected == password;
    }
    EXPECT_TRUE(matched);

    // Five equal words take chance out of the result. Both calls then hash "abcdw", which shows
    // that the names are joined with nothing between them.
    VPacketPasswordWords same{"w", "w", "w", "w", "w"};
    EXPECT_EQ(BuildPasswordFromNames("a", "b", "c", "d", same), BuildPasswordFromNames("abcd", "", "", "", same));
}

// The program carries no words: they come from the setting, and without five of them there are none.
TEST(PacketPassword, WordsComeFromTheSettingOnly)
{
    TempFolder folder;
    struct Case
    {
        std::string file;
        bool fromSetting;
    };
    // The first case has blanks around the "=" and the words and a CR LF ending, and must still
    // give the plain words. The others lack the line, have four words, an empty word or six words,
    // and must give none at all rather than a partial list.
    const std::vector<Case> cases{
        {"PACKET_PASSWORD_WORDS = one;two; three ;four;five\r\n", true},
        {"OTHER=1\n", false},
        {"PACKET_PASSWORD_WORDS=one;two;three;four\n", false},
        {"PACKET_PASSWORD_WORDS=one;two;;four;five\n", false},
        {"PACKET_PASSWORD_WORDS=one;two;three;four;five;six\n", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string path = folder.Write(".debug", c.file).string();
        const std::optional<VPacketPasswordWords> expected =
            c.fromSetting ? std::optional(VPacketPasswordWords{"one", "two", "three", "four", "five"}) : std::nullopt;
        EXPECT_EQ(ReadPacketPasswordWords(path), expected);
    }
    EXPECT_EQ(ReadPacketPasswordWords((folder.Path() / "missing").string()), std::nullopt);
    // Without words a password is an error that says what to configure.
    SetPacketPasswordWords(std::nullopt);
    // Would fail if setting no words merely made the process read its settings file again.
    EXPECT_FALSE(HasPacketPasswordWords());
    try
    {
        // The words are left to the default argument, whose call of PacketPasswordWords throws
        // before the function's body starts.
        BuildPasswordFromNames("a", "b", "c", "d");
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        // Searched for rather than compared, so the error may carry more text around the message.
        EXPECT_NE(std::string(error.what()).find(WStringToUtf8(NoPacketPasswordWordsText)), std::string::npos)
            << error.what();
    }
}
