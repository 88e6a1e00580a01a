/*
 * Saves routes into a temporary folder, looks at the text on disk and loads it back to compare.
 * Other tests give the reader XML written by hand, some odd but accepted and some refused, and
 * check that a refused file adds nothing to the list and that a failed or refused save leaves the
 * old file as it was. File tests share a fixture whose folder has a Cyrillic name, so that paths
 * go through the wide conversions. The last test works on the sections of one route in memory.
 */
#include "report/routes/VXMLRouteList.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
class RouteFiles : public ::testing::Test
{
protected:
    RouteFiles() : folder(temp.Path() / fs::path(u8"Мои маршруты")) { fs::create_directories(folder); }

    std::wstring Folder() const { return platform::ToWide(folder); }
    std::wstring Write(const std::string& name, const std::string& body) const
    {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete when its path is returned. The name goes through char8_t because fs::path would
        // take a plain char string in the platform's narrow encoding, not as UTF-8.
        std::ofstream(folder / fs::path(reinterpret_cast<const char8_t*>(name.c_str())), std::ios::binary) << body;
        return platform::ToWide(folder / fs::path(reinterpret_cast<const char8_t*>(name.c_str())));
    }
    static std::string Read(const std::wstring& path)
    {
        // Binary mode keeps the line ends as they are on disk. A file that does not open gives an
        // empty text and no error.
        std::ifstream in(platform::ToPath(path), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared before folder: members are initialised in the order of declaration, and folder is
    // made from temp.Path().
    TempFolder temp;
    fs::path folder;
};

VRouteSection Section(const std::wstring& direction, const std::wstring& way, std::int32_t startKm, float startM,
                      std::int32_t endKm, float endM)
{
    return VRouteSection{direction, way, startKm, startM, endKm, endM};
}

// A route file that is sound except for the attributes passed in, so a refusal can be put down to
// them.
std::string SectionFile(const std::string& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<route name=\"R\">\n <section " + attributes +
           "/>\n</route>\n";
}
} // namespace

TEST_F(RouteFiles, RoundTripKeepsNameSectionsAndSpecialCharacters)
{
    VRoute route;
    // The name holds characters that XML must escape (&, <, > and the quote). In the file name the
    // angle brackets and quotes become "_" while & stays.
    route.SetName(L"Москва & <Петушки> \"А\"");
    // The sections are added in the reverse of the order in which the route keeps them: direction
    // 9 goes in first and comes out last, and kilometre 3 goes in before kilometre 2.
    route.AddItem(Section(L"9", L"1", 500, 0.5f, 501, 0));
    route.AddItem(Section(L"10", L"1", 3, 300, 25, 12.25f));
    route.AddItem(Section(L"10", L"1", 2, 0, 2, 900));
    const std::wstring path = VXMLRouteList::Save(Folder(), route, L"");
    EXPECT_EQ(path, platform::ToWide(folder / fs::path(u8"Москва & _Петушки_ _А_.xml")));

    const std::string text = Read(path);
    EXPECT_NE(text.find("<route name=\"Москва &amp; &lt;Петушки&gt; &quot;А&quot;\">\n <section direction=\"10\" "
                        "way=\"1\" start_km=\"2\" start_m=\"0.000000\" end_km=\"2\" end_m=\"900.000000\"/>"),
              std::string::npos)
        << text;
    // Metres are written with six decimals. 12.25 and 0.5 have an exact binary form, so nothing is
    // lost and the sections can be compared for equality after loading.
    EXPECT_NE(text.find("start_km=\"3\" start_m=\"300.000000\" end_km=\"25\" end_m=\"12.250000\""), std::string::npos);
    EXPECT_NE(text.find("start_m=\"0.500000\""), std::string::npos);

    VXMLRouteList list;
    list.Load(path);
    // A second load of the same file appends a second route instead of replacing the first or
    // being refused; FindByName then gives position 0, the first of the two.
    list.Load(path);
    ASSERT_EQ(list.GetCount(), 2u);
    const VRoute& back = list.At(0);
    EXPECT_EQ(back.GetName(), route.GetName());
    ASSERT_EQ(back.GetCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(back.GetItem(i), route.GetItem(i));
    // Codes compare as texts: 10 before 9.
    EXPECT_EQ(back.GetItem(0).startKm, 2);
    EXPECT_EQ(back.GetItem(2).direction, L"9");
    EXPECT_EQ(list.FindByName(route.GetName()), 0);
    // The search is for the whole name with its case: a lower-case beginning of it finds nothing.
    EXPECT_EQ(list.FindByName(L"москва"), -1);
    EXPECT_THROW(list.At(2), std::out_of_range);
}

TEST_F(RouteFiles, EmptyRouteAndExplicitFileName)
{
    VRoute route;
    route.SetName(L"Пустой");
    // The explicit name decides only where the file lies; the name inside it is still the route's
    // own, and that is what Load gives back.
    const std::wstring path = VXMLRouteList::Save(Folder(), route, L"Другой.xml");
    EXPECT_EQ(path, platform::ToWide(folder / fs::path(u8"Другой.xml")));
    EXPECT_NE(Read(path).find("<route name=\"Пустой\"/>"), std::string::npos);
    VXMLRouteList list;
    list.Load(path);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.At(0).GetName(), L"Пустой");
    EXPECT_EQ(list.At(0).GetCount(), 0u);
}

// A route new to the folder never goes over a file that another program put under its name since the name was
// found free: that file stays whole, and the save is refused by the name.
TEST_F(RouteFiles, ANewRouteNeverReplacesAFileOfItsName)
{
    VRoute route;
    route.SetName(L"Новый маршрут");
    // With newFile set the first save goes through, because the folder is still empty.
    const std::wstring path = VXMLRouteList::Save(Folder(), route, L"", true);
    EXPECT_NE(Read(path).find("<route name=\"Новый маршрут\"/>"), std::string::npos);
    VRoute other;
    other.SetName(L"Новый маршрут");
    other.AddItem(Section(L"9", L"1", 500, 0.5f, 501, 0));
    try
    {
        VXMLRouteList::Save(Folder(), other, L"", true);
        ADD_FAILURE() << "saved over the file of another";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Маршрут с таким именем уже есть.");
    }
    // Only the refused route has a section, so this word in the file would show that its text had
    // got there.
    EXPECT_EQ(Read(path).find("section"), std::string::npos);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The listing also shows that the refused save leaves no temporary file behind.
    EXPECT_EQ(names, std::vector<std::string>{"Новый маршрут.xml"});
}

TEST_F(RouteFiles, ReaderTakesWhatTheFormatAllows)
{
    VXMLRouteList list;
    // Text, comments and unknown elements are passed over, and "Section" is unknown because case
    // counts. In the section that is read "+7" gives 7 and "1e2" gives 100, while the missing way
    // and end_m become an empty text and 0.
    list.Load(Write("no-name.xml", "<?xml version=\"1.0\"?><route><!-- c -->text<Section start_km=\"1\"/>"
                                   "<other/><section direction=\"5\" start_km=\"+7\" start_m=\"1e2\" end_km=\"-3\"/>"
                                   "</route>"));
    // The root element's name is not checked, only its presence; a root without a name attribute
    // gives the route the name "Маршрут".
    list.Load(Write("other-root.xml", "<routes name=\"Иной\"><section start_km=\"12\" start_m=\"-0.25\"/></routes>"));
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.At(0).GetName(), L"Маршрут");
    ASSERT_EQ(list.At(0).GetCount(), 1u);
    EXPECT_EQ(list.At(0).GetItem(0), Section(L"5", L"", 7, 100, -3, 0));
    EXPECT_EQ(list.At(1).GetName(), L"Иной");
    EXPECT_EQ(list.At(1).GetItem(0), Section(L"", L"", 12, -0.25f, 0, 0));
}

TEST_F(RouteFiles, BadFilesAreRefusedWithTheirMessageAndAppendNothing)
{
    struct Case
    {
        const char* name;
        std::string body;
        std::string message;
    };
    // Kilometres must be whole numbers: no fraction, exponent or leading space, and 99999999999 is
    // beyond the 2147483647 of a 32-bit integer. An attribute that is present but empty is
    // refused, although a missing one counts as 0.
    const std::vector<Case> cases = {
        {"empty.xml", "", "Неправильно составлен шаблон: "},
        {"unclosed.xml", "<route name=\"R\"><section", "Неправильно составлен шаблон: "},
        {"fraction-km.xml", SectionFile("start_km=\"12.5\""), "start_km=\"12.5\""},
        {"exponent-km.xml", SectionFile("end_km=\"1e3\""), "end_km=\"1e3\""},
        {"space-km.xml", SectionFile("start_km=\" 12\""), "start_km=\" 12\""},
        {"empty-km.xml", SectionFile("start_km=\"\""), "start_km=\"\""},
        {"huge-km.xml", SectionFile("start_km=\"99999999999\""), "start_km"},
        {"comma-m.xml", SectionFile("start_m=\"12,5\""), "start_m=\"12,5\""},
        {"empty-m.xml", SectionFile("end_m=\"\""), "end_m=\"\""},
        {"nan-m.xml", SectionFile("start_m=\"nan\""), "start_m=\"nan\""},
        {"inf-m.xml", SectionFile("end_m=\"inf\""), "end_m=\"inf\""},
        {"minus-inf-m.xml", SectionFile("end_m=\"-INF\""), "end_m=\"-INF\""},
    };
    // One list serves all the cases, so a route left by any of them shows in the count at the end.
    VXMLRouteList list;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::wstring path = Write(c.name, c.body);
        try
        {
            list.Load(path);
            ADD_FAILURE() << "loaded";
        }
        catch (const std::runtime_error& error)
        {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            EXPECT_NE(message.find(WStringToString(path)), std::string::npos) << message;
        }
    }
    EXPECT_THROW(list.Load(Folder() + L"/нет такого.xml"), std::runtime_error);
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(RouteFiles, NamesThatAreNoFileNamesStayInTheFolder)
{
    for (const std::wstring name : {L"../../вне", L"a/b\\c", L"..", L".", L"\x01\x1f\x7f", L"x\ny"})
    {
        SCOPED_TRACE(WStringToString(name));
        VRoute route;
        route.SetName(name);
        const fs::path path = platform::ToPath(VXMLRouteList::Save(Folder(), route, L""));
        EXPECT_EQ(path.parent_path(), folder);
        EXPECT_TRUE(fs::is_regular_file(path));
        // The same name given as an explicit file name must be made safe too, not only one derived
        // from the route.
        const fs::path explicitName = platform::ToPath(VXMLRouteList::Save(Folder(), route, name));
        EXPECT_EQ(explicitName.parent_path(), folder);
    }
    // Here only the slash is replaced, since the name is not made of dots alone; ".." is, so both
    // of its dots go.
    EXPECT_EQ(RouteFileName(L"../x"), L".._x.xml");
    EXPECT_EQ(SafeFileName(L".."), L"__");
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(temp.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    // A file that landed beside the routes folder would be counted on the left side only.
    EXPECT_EQ(files, static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator())));
}

// The second failure is forced by a non-empty folder at the temporary path: it can neither be
// opened as a file nor removed by a plain delete.
TEST_F(RouteFiles, FailedWriteIsReportedAndLeavesTheOldFile)
{
    VRoute route;
    route.SetName(L"Старый");
    const std::wstring path = VXMLRouteList::Save(Folder(), route, L"");
    const std::string before = Read(path);
    EXPECT_THROW(VXMLRouteList::Save(Folder() + L"/нет папки", route, L""), std::runtime_error);
    // The new text cannot be written beside the old file.
    fs::create_directories(TemporaryPathOf(folder / fs::path(u8"Старый.xml")) / "внутри");
    // The added section makes the new text differ from the old one, so the comparison at the end
    // can tell them apart.
    route.AddItem(Section(L"1", L"1", 1, 0, 2, 0));
    try
    {
        VXMLRouteList::Save(Folder(), route, L"");
        ADD_FAILURE() << "saved";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find("Не удалось записать файл маршрута: "), std::string::npos);
    }
    EXPECT_EQ(Read(path), before);
}

TEST(RouteSections, RemoveAndReplaceActOnTheFirstEqualSection)
{
    VRoute route;
    const VRouteSection a = Section(L"1", L"1", 1, 0, 2, 0);
    const VRouteSection b = Section(L"1", L"1", 5, 0, 6, 0);
    route.AddItem(b);
    route.AddItem(a);
    route.ReplaceSection(a, Section(L"2", L"1", 9, 0, 9, 500));
    // The route holds a before b although b was added first. The replacement takes the place of a
    // without sorting again: direction 2 stands at position 0, ahead of direction 1.
    EXPECT_EQ(route.GetItem(0).direction, L"2");
    // By now a is gone, so this call changes nothing, and neither does the removal of a section
    // that was never there.
    route.ReplaceSection(a, b);
    route.RemoveSection(Section(L"3", L"1", 1, 0, 2, 0));
    EXPECT_EQ(route.GetCount(), 2u);
    route.RemoveSection(b);
    ASSERT_EQ(route.GetCount(), 1u);
    EXPECT_EQ(route.GetItem(0).direction, L"2");
    EXPECT_THROW(route.GetItem(1), std::out_of_range);
}
