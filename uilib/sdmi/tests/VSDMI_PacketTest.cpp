// The end of every SDMI part: info.xml read back with libxml2, and the packet opened back with libzip, plain and
// encrypted.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include "baselib/digest/PacketPassword.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/sdmi/VSDMI_Processor.h"
#include "uilib/sdmi/tests/SdmiTestRide.h"
#include "uilib/sdmi/tests/SdmiXmlReading.h"
#include "uilib/sdmi/tests/SdmiZipCrypto.h"

namespace
{

using VXmlDoc = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;

std::string Attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr)
        return "<none>";
    std::string text = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
}

// Looks at the direct children and returns the first one of the name, or null if there is none.
// The node belongs to the document, so the document must outlive it.
const xmlNode* Child(const xmlNode* node, const std::string& name)
{
    for (const xmlNode* child : Children(node))
        if (name == reinterpret_cast<const char*>(child->name))
            return child;
    return nullptr;
}

// Holds a processor on a fresh test ride. The tests stage small files or fill the context by hand
// instead of running a real part, then call the step that writes info.xml or the packet and read
// the result back.
class SdmiPacket : public testing::Test
{
protected:
    void SetUp() override
    {
        // These texts come back in info.xml: the first as device, the third as deviceid and the
        // sixth as nachvag.
        test.Write([](VDataSet& data)
                   { data.SetHeaderAddonTexts(L"ВПС_1", L"", L"EK-1", L"ТЕРНАВ", L"", L"Иванов", L""); });
        processor = std::make_unique<VSDMI_Processor>(test.Path(), test.Output());
        // The tests run side by side: each stages in a folder of its own.
        processor->stagingFolder = test.Staging();
    }

    // Stages a file of the content.
    void Stage(const std::wstring& name, const std::string& content)
    {
        // The temporary stream is closed at the end of the statement, so the content is on the
        // disk before a packet reads it. Binary mode keeps CR LF as given.
        std::ofstream(WStringToString(processor->stagingFolder + name), std::ios::binary) << content;
        processor->stagedFiles.push_back(name);
    }

    // Writes info.xml into the staging folder, replacing the one of an earlier call, but does not
    // add it to the staged files. The pointer is null if the file cannot be parsed.
    // XML_PARSE_NONET keeps the parser off the network.
    VXmlDoc WriteAndParse(const std::wstring& kind)
    {
        const std::wstring path = processor->stagingFolder + L"info.xml";
        processor->context.WriteInfoXml(kind, path);
        return VXmlDoc(xmlReadFile(WStringToString(path).c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    }

    // The folder and the name are joined without a separator, so outputFolder must end in one. The
    // path is worked out at each call and follows a change of that folder.
    std::wstring PacketPath(const std::wstring& kind) const
    {
        return processor->outputFolder + processor->GetPacketName(kind) + L".zip";
    }

    SdmiTestRide test;
    std::unique_ptr<VSDMI_Processor> processor;
};

// Every entry of the archive: name and content; whether any entry is encrypted.
std::map<std::string, std::string> ReadArchive(const std::wstring& path, bool& encrypted)
{
    std::map<std::string, std::string> entries;
    int error = 0;
    zip_t* zip = zip_open(WStringToUtf8(path).c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(zip, nullptr) << error;
    if (zip == nullptr)
        return entries;
    // Set only once the archive is open. After a failed open the value of the caller stays, which
    // is why the plain packet test starts with true and expects false.
    encrypted = false;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
    {
        zip_stat_t stat;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
        encrypted = encrypted || stat.encryption_method != ZIP_EM_NONE;
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        // An entry that cannot be opened, such as an encrypted one without its password, is
        // missing from the result, but it has already been counted in the flag above.
        if (file == nullptr)
            continue;
        std::string content(stat.size, '\0');
        const zip_int64_t read = zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        if (read == static_cast<zip_int64_t>(stat.size))
            entries[stat.name] = content;
    }
    // The archive was only read, so it is closed without writing anything back.
    zip_discard(zip);
    return entries;
}

} // namespace

TEST_F(SdmiPacket, InfoXmlDescribesTheRideAndTheFiles)
{
    VSDMI_ExportContext& context = processor->context;
    context.AddFileBlockEntry(5, L"ikar_5_0_0.dat", L"Файл данных по плавности хода", L"dat", L"Данные");
    context.AddFileBlockEntry(12, L"ikar_12_0_0.dat", L"Файл данных по плавности хода", L"dat", L"Данные");
    context.AddFileBlockEntry(12, L"ikar_12_1_0.dat", L"Файл данных по плавности хода", L"dat", L"Данные");
    // A column goes to the file added last. LSroug.csv thus gets Km, num and the three position
    // columns, five in all, and the next file gets none.
    context.AddFile(L"LSroug.csv", L"Длинные и короткие неровности", L"LSroug");
    context.AddColumn(L"Km", L"Километр");
    context.AddColumn(L"num");
    context.AddLatLonAltColumns();
    context.AddFile(L"a&b.csv", L"Кавычки \" и <угол>", L"A<B>");

    const VXmlDoc doc = WriteAndParse(L"ikar");
    ASSERT_TRUE(doc);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    ASSERT_STREQ(reinterpret_cast<const char*>(root->name), "result");
    // A main-line ride without a clock: neither park nor km_next and m_next.
    const std::vector<std::string> expected{
        "date",      "deviceid", "device",   "time",     "instruction", "manufacturer", "type",  "railwaydb",
        "direction", "way",      "Assetnum", "km_begin", "m_begin",     "km_end",       "m_end", "filename",
        "softname",  "softver",  "nachvag",  "soprov",   "dtype",       "dver",         "files"};
    // Compares the whole list of names in order, so an additional, missing or moved element fails.
    EXPECT_EQ(Names(Children(root)), expected);
    EXPECT_EQ(Text(Child(root, "date")), "14.05.2025");
    EXPECT_EQ(Text(Child(root, "deviceid")), "EK-1");
    EXPECT_EQ(Text(Child(root, "device")), "ВПС_1");
    EXPECT_EQ(Text(Child(root, "instruction")), "");
    EXPECT_EQ(Text(Child(root, "railwaydb")), "12");
    EXPECT_EQ(Text(Child(root, "km_begin")), "100");
    EXPECT_EQ(Text(Child(root, "filename")), WStringToUtf8(processor->GetPacketName(L"ikar")));
    EXPECT_EQ(Text(Child(root, "nachvag")), "Иванов");
    EXPECT_EQ(Text(Child(root, "dtype")), "ikar");
    EXPECT_EQ(Text(Child(root, "dver")), "2");

    const std::vector<const xmlNode*> files = Children(Child(root, "files"));
    // The three block entries make two blocks, because both entries of km 12 share one. The files
    // with columns follow after the blocks.
    ASSERT_EQ(Names(files), (std::vector<std::string>{"fileblock", "fileblock", "file", "file"}));
    // The block of km 12 before that of km 5, each entry as name, object, attributes.
    const std::vector<const xmlNode*> block12 = Children(files[0]);
    ASSERT_EQ(Names(block12),
              (std::vector<std::string>{"name", "object", "attributes", "name", "object", "attributes"}));
    EXPECT_EQ(Text(block12[0]), "ikar_12_0_0.dat");
    EXPECT_EQ(Text(block12[3]), "ikar_12_1_0.dat");
    EXPECT_EQ(Text(block12[1]), "Файл данных по плавности хода");
    const std::vector<const xmlNode*> items = Children(block12[2]);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(Attribute(items[0], "name"), "FileExt");
    EXPECT_EQ(Text(items[0]), "dat");
    EXPECT_EQ(Attribute(items[1], "name"), "FileTyp");
    EXPECT_EQ(Text(items[1]), "Данные");
    EXPECT_EQ(Text(Children(files[1])[0]), "ikar_5_0_0.dat");

    const std::vector<const xmlNode*> file = Children(files[2]);
    ASSERT_EQ(Names(file), (std::vector<std::string>{"name", "object", "attributes"}));
    EXPECT_EQ(Text(file[0]), "LSroug.csv");
    EXPECT_EQ(Attribute(file[1], "desc"), "Длинные и короткие неровности");
    EXPECT_EQ(Text(file[1]), "LSroug");
    const std::vector<const xmlNode*> columns = Children(file[2]);
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(Attribute(columns[0], "name"), "Km");
    EXPECT_EQ(Attribute(columns[0], "desc"), "Километр");
    EXPECT_EQ(Text(columns[0]), "Km");
    // Without a description the item has its name alone.
    EXPECT_EQ(Attribute(columns[1], "desc"), "<none>");
    EXPECT_EQ(Attribute(columns[4], "name"), "Alt");
    EXPECT_EQ(Attribute(columns[4], "desc"), "Высота");
    // Texts come back as they went in.
    const std::vector<const xmlNode*> escaped = Children(files[3]);
    EXPECT_EQ(Text(escaped[0]), "a&b.csv");
    EXPECT_EQ(Attribute(escaped[1], "desc"), "Кавычки \" и <угол>");
    EXPECT_EQ(Text(escaped[1]), "A<B>");
    // A file without columns still has its attributes element, with nothing in it.
    EXPECT_TRUE(Children(escaped[2]).empty());

    // A reset leaves nothing to describe.
    context.Reset();
    // The same path is written again. The first document is a tree in memory and is not affected.
    const VXmlDoc empty = WriteAndParse(L"ikar");
    EXPECT_TRUE(Children(Child(xmlDocGetRootElement(empty.get()), "files")).empty());
    // After the reset there is no file that could take the column, so adding one is an error.
    EXPECT_THROW(context.AddColumn(L"Km"), VSimpleException);
}

TEST_F(SdmiPacket, RepairSectionReplacesTheBoundsInInfoXml)
{
    // The metres are rounded to whole numbers, 35.4 to 35 and 812.6 to 813, both in the elements
    // and in the packet name. The device ВПС_1 appears in the name as ВПС-1, with a hyphen for its
    // underscore.
    processor->repair = {true, 102, 35.4f, 104, 812.6f};
    const VXmlDoc doc = WriteAndParse(L"grkfpo");
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    EXPECT_EQ(Text(Child(root, "km_begin")), "102");
    EXPECT_EQ(Text(Child(root, "m_begin")), "35");
    EXPECT_EQ(Text(Child(root, "km_end")), "104");
    EXPECT_EQ(Text(Child(root, "m_end")), "813");
    EXPECT_TRUE(Text(Child(root, "filename")).ends_with("_102_104_ВПС-1_35-813")) << Text(Child(root, "filename"));
}

TEST_F(SdmiPacket, PlainPacketHoldsTheStagedFilesUnderTheirNames)
{
    Stage(L"LSroug.csv", "Km;m\r\n100;5\r\n");
    Stage(L"info.xml", "<result/>");
    // An older packet of the same name is replaced.
    std::ofstream(WStringToString(PacketPath(L"grk")), std::ios::binary) << "not a zip";
    processor->WritePacket(L"grk");
    // Status 1 is what a packet that could not be created sets, as the failure test below shows.
    EXPECT_FALSE(processor->HasStatus(1));
    bool encrypted = true;
    const auto entries = ReadArchive(PacketPath(L"grk"), encrypted);
    EXPECT_EQ(entries,
              (std::map<std::string, std::string>{{"LSroug.csv", "Km;m\r\n100;5\r\n"}, {"info.xml", "<result/>"}}));
    EXPECT_FALSE(encrypted);
    // The staged files stay.
    EXPECT_TRUE(std::filesystem::exists(WStringToString(processor->stagingFolder + L"LSroug.csv")));
}

TEST_F(SdmiPacket, EncryptedPacketOpensWithThePasswordOfItsNames)
{
    Stage(L"a.csv", "1;2\r\n");
    Stage(L"info.xml", "<result/>");
    // The words must be set before SetEncryption, which refuses to switch encryption on without
    // them.
    ConfigurePacketPasswordWords();
    processor->SetEncryption(true);
    processor->WritePacket(L"kaps");
    // The receiver derives the password from the names it is given. With 13 in place of 12, the
    // railwaydb value of this ride, nothing can be read, which also shows that the content is
    // really encrypted.
    EXPECT_TRUE(OpenAsReceiver(PacketPath(L"kaps"), "13", "kaps").empty()) << "another password";
    EXPECT_EQ(OpenAsReceiver(PacketPath(L"kaps"), "12", "kaps"),
              (std::map<std::string, std::string>{{"a.csv", "1;2\r\n"}, {"info.xml", "<result/>"}}));
}

// Without the words that sender and receiver share the export is not encrypted with words of the program's own:
// it is refused and says what to configure.
TEST_F(SdmiPacket, EncryptionWithoutTheSharedWordsIsRefused)
{
    // Clears the words, which another test in the same process may have set. The refusal must come
    // from SetEncryption itself, before any packet is begun.
    SetPacketPasswordWords(std::nullopt);
    try
    {
        processor->SetEncryption(true);
        ADD_FAILURE() << "no error";
    }
    catch (const VException& error)
    {
        EXPECT_EQ(error.GetDetails(), NoPacketPasswordWordsText);
    }
}

TEST_F(SdmiPacket, PacketFailures)
{
    // An output folder that is gone: logged, status 1, no exception.
    processor->outputFolder = test.Output() + L"/gone/";
    // The staging folder still exists and the file is really there, so the missing output folder
    // is the one reason for the failure.
    Stage(L"a.csv", "1\r\n");
    {
        const VLogCapture log;
        processor->WritePacket(L"prof");
        EXPECT_TRUE(processor->HasStatus(1));
        // The line says why: the packet is not saved, as the folder of the file it was to be written at first is not
        // there.
        const std::filesystem::path packet = platform::ToPath(PacketPath(L"prof"));
        EXPECT_TRUE(log.Has(LogLevelError, L"Не удалось создать ZIP-файл! Файл " + platform::ToWide(packet) +
                                               L" не сохранён: не удалось создать файл " +
                                               platform::ToWide(TemporaryPathOf(packet)) + L": " +
                                               StringToWString(std::strerror(ENOENT))));
    }
    // A staged file that is missing: the exception, and no packet.
    processor->outputFolder = test.Output() + L"/";
    // The file is listed but was never written. The existing a.csv is still ahead of it in the
    // list, so the packet fails after a file that can be added.
    processor->stagedFiles.push_back(L"missing.csv");
    try
    {
        processor->WritePacket(L"prof");
        ADD_FAILURE() << "no exception";
    }
    catch (const VSimpleException& e)
    {
        EXPECT_EQ(e.what(), L"Ошибка");
        EXPECT_EQ(e.GetDetails(), L"Не удалось добавить файл в ZIP");
    }
    // The failure must not leave a packet with part of the files under the final name.
    EXPECT_FALSE(std::filesystem::exists(WStringToString(PacketPath(L"prof"))));
}
