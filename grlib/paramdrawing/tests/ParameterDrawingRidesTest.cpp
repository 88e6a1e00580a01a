// A drawing's rides, their passport data, the choice of the active and the reference ride, saving and the
// drawing's transaction, over ride files of the test kit and a scratch database on the real server.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <boost/make_shared.hpp>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "grlib/paramdrawing/tests/ParameterDrawingFixture.h"

namespace
{
// Loads ride files into a drawing and checks which rides it holds, which of them it picks, and
// what happens to its transaction. WriteRide makes the files, and its number comes back as the day
// in May 2025; LoadDataSets then takes the files, a database and a way. Where the tests look at
// the order, the rides stand latest first, so the expected indexes follow the dates and not the
// order of the file list. The fixture's dialog plays the user: a test sets its answer before the
// call that will ask, then reads the captions and items it gathered. Transactions are judged by
// the change in the database's count of open ones.
class ParameterDrawingRides : public ParameterDrawingFixture
{
};
} // namespace

// The workstation closes its database before its graph windows go: the drawing that outlives the connection
// goes away without a word (its transaction ended with the connection) instead of ending the program.
TEST_F(ParameterDrawingRides, ADrawingThatOutlivesItsConnectionGoesAwayQuietly)
{
    const auto path = WriteRide("a.c4f", 10);
    // The test closes a connection of its own, so the fixture's db stays open.
    const auto closing = boost::make_shared<VIBDatabase>();
    Connect(*closing);
    auto drawing = MakeDrawing();
    drawing->LoadDataSets(Files({path}), closing, VWayDescriptor{});
    // Proves that there was a transaction to lose; with a zero handle, the quiet end below would
    // show nothing.
    ASSERT_NE(drawing->GetTransaction()->handle, 0u);
    closing->Disconnect();
    // The capture begins after the disconnect, so the check is about what the drawing's own end
    // writes.
    VLogCapture log;
    drawing.reset();
    EXPECT_TRUE(log.Texts(LogLevelError).empty());
}

TEST_F(ParameterDrawingRides, OneRideIsActiveAndReferenceWithoutAskingAndTheTransactionEndsWithTheDrawing)
{
    const auto path = WriteRide("a.c4f", 10);
    // The count is taken before the drawing exists, and the inner block ends the drawing's life
    // before the last check. The expected path is open, open + 1 after the load, then open again.
    const std::size_t open = db->GetOpenTransactionCount();
    {
        auto drawing = MakeDrawing();
        drawing->LoadDataSets(Files({path}), db, VWayDescriptor{});
        EXPECT_EQ(db->GetOpenTransactionCount(), open + 1);
        ASSERT_EQ(drawing->GetDataSets().size(), 1u);
        const auto ride = drawing->GetDataSets()[0];
        // The test has asked for no code itself, so these two are loaded by LoadDataSets.
        for (std::int32_t code : {PRM_ABS_COORD, PRM_DPP})
            EXPECT_TRUE(ride->IsLoaded(code)) << code;
        EXPECT_EQ(drawing->GetActiveDataSet(), ride);
        EXPECT_EQ(drawing->GetReferenceDataSet(), ride);
        // Checked after both getters have run, so neither the load nor the two requests put a
        // question.
        EXPECT_TRUE(dialog->captions.empty());
        // The passport comes from the file: kilometre 100 of the test kit.
        ASSERT_TRUE(drawing->GetAprinfo());
        EXPECT_TRUE(drawing->GetAprinfo()->isLoaded);
        EXPECT_TRUE(drawing->GetAprinfo()->IsKmInRange(100));
        EXPECT_EQ(drawing->GetFirstAbsCoord(), 0);
        EXPECT_NEAR(drawing->GetLastAbsCoord(), 1000, 0.5);
        // Each mark of the pattern is replaced in place: $n by the name, $f by the file name
        // without its folder, $t by date and time, $d by the date alone and $c by the last
        // argument. Other characters, such as the colon and the brackets, stay as written.
        EXPECT_EQ(drawing->FormatLegend(L"$n: $f $t ($d) $c", L"Уровень", 0, L"после выправки"),
                  L"Уровень: a.c4f 10.05.2025 09:30:00 (10.05.2025) после выправки");
        EXPECT_EQ(drawing->GetActualDate().day, 10);
        // An open transaction alone does not count as a change; otherwise a drawing that was only
        // looked at would report something to save.
        EXPECT_FALSE(drawing->IsModified());
    }
    EXPECT_EQ(db->GetOpenTransactionCount(), open) << "the drawing ends its transaction when it goes away";
}

TEST_F(ParameterDrawingRides, OfTwoRidesTheReferenceIsTheOneThatIsNotActiveAndOnlyTheActiveIsAsked)
{
    const auto older = WriteRide("older.c4f", 3);
    const auto newer = WriteRide("newer.c4f", 20);
    auto drawing = MakeDrawing();
    // The answer is a position in the offered list. Position 1 is the older ride, so the test can
    // tell a real choice from the preselected first item.
    dialog->answer = 1;
    drawing->LoadDataSets(Files({older, newer}), db, VWayDescriptor{});
    // Latest first; the passport from the file asked for the active ride.
    const auto& rides = drawing->GetDataSets();
    ASSERT_EQ(rides.size(), 2u);
    EXPECT_EQ(platform::ToPath(rides[0]->GetFileName()).filename(), "newer.c4f");
    ASSERT_EQ(dialog->captions.size(), 1u);
    EXPECT_EQ(dialog->captions[0], L"Выбор активного файла");
    EXPECT_EQ(dialog->messages[0], L"Загруженные файлы");
    // The question about the active ride puts the date before the file name. The items keep the
    // order of the rides, so a position in the list is also an index into GetDataSets.
    EXPECT_EQ(dialog->items,
              (std::vector<std::wstring>{L" 20.05.2025 09:30:00 newer.c4f", L" 03.05.2025 09:30:00 older.c4f"}));
    EXPECT_EQ(dialog->preselected, dialog->items[0]);
    EXPECT_EQ(drawing->GetActiveDataSet(), rides[1]);
    // This request has to come before the count below: it is the call that could have asked a
    // second question. With rides[1] active, rides[0] is the only one left.
    EXPECT_EQ(drawing->GetReferenceDataSet(), rides[0]);
    EXPECT_EQ(dialog->captions.size(), 1u) << "the reference of two rides is not asked for";
    EXPECT_TRUE(rides[0]->GetAprinfo().IsKmInRange(100)) << "every ride gets the passport data";
}

// A ride that lost its a-priori block is drawn beside the others with what it holds: the drawing opens it and gives
// it the passport of the active ride, its codes load from that, and the log names the file and what it lost.
TEST_F(ParameterDrawingRides, ARideThatLostItsAprioriBlockIsDrawnWithWhatItHoldsAndTheLogSaysWhatItLost)
{
    const auto older = WriteRide("older.c4f", 3);
    const auto newer = WriteRide("newer.c4f", 20);
    // The block is damaged in the finished file before the load, so the drawing meets the damage
    // while opening the ride. Only the older file is touched, and the newer one can still supply
    // the passport.
    testkit::DamageBlock(older, PRM_APRINFO, testkit::VDamage::Checksum);
    auto drawing = MakeDrawing();
    // The newer, whole ride is the active one.
    dialog->answer = 0;
    // The capture must exist before the load, because the expected message is written while the
    // rides are opened.
    const VLogCapture log;
    ASSERT_NO_THROW(drawing->LoadDataSets(Files({older, newer}), db, VWayDescriptor{}));
    const auto& rides = drawing->GetDataSets();
    ASSERT_EQ(rides.size(), 2u);
    // The damaged ride is the older of two, hence index 1. The file name is checked next, so that
    // a change in the order cannot make the test examine the whole ride by mistake.
    const auto damaged = rides[1];
    ASSERT_EQ(platform::ToPath(damaged->GetFileName()).filename(), "older.c4f");
    EXPECT_TRUE(damaged->IsLoaded(PRM_ABS_COORD));
    EXPECT_TRUE(damaged->GetAprinfo().IsKmInRange(100));
    // This code is loaded on request, after the drawing has finished its own load, so the ride
    // must stay usable and not merely be listed.
    EXPECT_TRUE(damaged->Load(PRM_CLIMBING_SPEED)) << damaged->GetLastError();
    const std::vector<std::string> errors = log.Texts(LogLevelError);
    // The expected start of the line is the ride's own file name, the text and the display name of
    // the lost parameter. It is converted to UTF-8 because the captured lines are narrow strings.
    const std::string lost = WStringToUtf8(damaged->GetFileName() + L": Не загружен параметр: " +
                                           GetParameterDisplayName(PRM_APRINFO));
    // Other errors may stand beside this one, and the line may go on after the parameter's name,
    // so one line with the right start is enough.
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                            [&lost](const std::string& line) { return line.starts_with(lost); }))
        << testing::PrintToString(errors);
}

TEST_F(ParameterDrawingRides, TheReferenceRequestedFirstAsksForTheActiveRideFirst)
{
    // A main way's passport valid today: the rides are not asked for their date.
    auto drawing = MakeDrawing(0, 0);
    const auto paths = Files({WriteRide("a.c4f", 3), WriteRide("b.c4f", 4)});
    VWayDescriptor way;
    way.directionCode = L"10101";
    way.wayCode = L"1";
    // The scratch database holds no passport: the load stops after the rides are open, before any transaction.
    EXPECT_NE(Message([&] { drawing->LoadDataSets(paths, db, way); }), "");
    // The failed load leaves its opened rides in the drawing, which is what lets the requests
    // below work without a second load.
    ASSERT_EQ(drawing->GetDataSets().size(), 2u);
    EXPECT_TRUE(dialog->captions.empty());
    dialog->answer = 0;
    // Asking for the reference first settles the active ride. Answer 0 makes rides[0], of day 4,
    // active, so the reference is rides[1], of day 3. The single caption below shows that the
    // second step needed no question.
    EXPECT_EQ(drawing->GetReferenceDataSet(), drawing->GetDataSets()[1]);
    EXPECT_EQ(dialog->captions, std::vector<std::wstring>{L"Выбор активного файла"});
}

TEST_F(ParameterDrawingRides, OfThreeRidesTheReferenceIsPickedAmongTheOthers)
{
    // Two files share a name and a date and differ only by folder, which gives the dialog two
    // items with the same text.
    const auto paths = Files({WriteRide("one/ride.c4f", 5), WriteRide("two/ride.c4f", 5), WriteRide("c.c4f", 1)});
    auto drawing = MakeDrawing();
    dialog->answer = 2; // c.c4f, the oldest, is the last in the rides
    drawing->LoadDataSets(paths, db, VWayDescriptor{});
    const auto& rides = drawing->GetDataSets();
    ASSERT_EQ(drawing->GetActiveDataSet(), rides[2]);
    EXPECT_EQ(dialog->items[2], L" 01.05.2025 09:30:00 c.c4f");

    // Minus one stands for a refusal. Refusing the reference yields a null pointer, while refusing
    // the active ride during a load throws, so callers have to handle both.
    dialog->answer = -1;
    EXPECT_EQ(drawing->GetReferenceDataSet(), nullptr) << "refused: none";
    EXPECT_EQ(dialog->captions.back(), L"Выбор эталонного файла");
    // The active ride is left out, and the file name comes before the date here, the reverse of
    // the question about the active ride.
    EXPECT_EQ(dialog->items,
              (std::vector<std::wstring>{L" ride.c4f 05.05.2025 09:30:00", L" ride.c4f 05.05.2025 09:30:00"}));

    // Both others give the same text: the later of them in the rides is taken.
    dialog->answer = 0;
    EXPECT_EQ(drawing->GetReferenceDataSet(), rides[1]);
    // The three questions are the active ride, the refused reference and the chosen one. A refusal
    // is therefore not remembered, while a choice is: the request below leaves the count at three.
    EXPECT_EQ(dialog->captions.size(), 3u);
    EXPECT_EQ(drawing->GetReferenceDataSet(), rides[1]) << "kept once chosen";
    EXPECT_EQ(dialog->captions.size(), 3u);
}

TEST_F(ParameterDrawingRides, RefusingTheActiveRideStopsTheLoadAndALaterRequestAsksAgain)
{
    const auto paths = Files({WriteRide("a.c4f", 3), WriteRide("b.c4f", 4)});
    // No answer is set here, and the load takes the dialog's initial one as a refusal.
    auto drawing = MakeDrawing();
    const std::size_t open = db->GetOpenTransactionCount();
    try
    {
        drawing->LoadDataSets(paths, db, VWayDescriptor{});
        FAIL() << "no ride was chosen";
    }
    catch (const VUserException& error)
    {
        EXPECT_EQ(error.what(), L"Построение графика прервано пользователем");
    }
    EXPECT_EQ(db->GetOpenTransactionCount(), open);
    dialog->answer = 0;
    // The rides outlive the stopped load, so the request can ask again and return one of them. The
    // two captions are the refused question and this one.
    EXPECT_EQ(drawing->GetActiveDataSet(), drawing->GetDataSets()[0]);
    EXPECT_EQ(dialog->captions.size(), 2u);
}

TEST_F(ParameterDrawingRides, LoadingRefusesWhatCannotBeDrawnTogether)
{
    const auto wayOne = WriteRide("a.c4f", 3, "1");
    const auto wayTwo = WriteRide("b.c4f", 4, "2");
    const auto missing = folder.Path() / "missing.c4f";
    // One refusal: a label for the trace, the passport source handed to MakeDrawing, the files,
    // the start of the expected message, and the number of rides the drawing still holds
    // afterwards.
    struct Case
    {
        const char* what;
        std::uint32_t aprinfoSource;
        std::vector<std::filesystem::path> files;
        std::string message;
        std::size_t ridesLeft;
    };
    // The last number shows how far a load got. Rides of two ways are compared after both are
    // open, so 2 remain; with a missing second file the first is already open, so 1 remains.
    const std::vector<Case> cases = {
        {"rides of two ways", 1, {wayOne, wayTwo}, "Выделены файлы, которые относятся к разным путям", 2},
        {"passport from a file without files", 1, {}, "Необходимо выделить файл", 0},
        {"station passport without files", 0, {}, "Для построения графика требуются файлы проездов", 0},
        {"a file that does not open", 1, {wayOne, missing}, "Не удалось открыть файл", 1},
    };
    const std::size_t open = db->GetOpenTransactionCount();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto drawing = MakeDrawing(c.aprinfoSource);
        // With an answer ready, a question about the active ride cannot end the load as a refusal
        // and hide the error under test.
        dialog->answer = 0;
        const std::string message = Message([&] { drawing->LoadDataSets(Files(c.files), db, VWayDescriptor{}); });
        ASSERT_NE(message, "");
        // A search with rfind limited to position 0 tests the start of the text. The rest carries
        // the source file name, which the next check looks for.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        EXPECT_NE(message.find(" VParameterDrawing.cpp:"), std::string::npos) << message;
        EXPECT_EQ(drawing->GetDataSets().size(), c.ridesLeft);
        EXPECT_EQ(db->GetOpenTransactionCount(), open);
    }
    // This drawing has loaded nothing, so the request throws instead of returning a null pointer
    // as a refused choice does.
    auto drawing = MakeDrawing();
    EXPECT_NE(Message([&] { drawing->GetReferenceDataSet(); }).find("Не загружен ни один файл"), std::string::npos);
}

TEST_F(ParameterDrawingRides, ApplyingChangesSavesTheChangedRidesAndRenewsAnEditedTransaction)
{
    const auto path = WriteRide("a.c4f", 10);
    auto drawing = MakeDrawing();
    drawing->LoadDataSets(Files({path}), db, VWayDescriptor{});
    const auto ride = drawing->GetDataSets()[0];
    // Opens the file again through a separate data set, so the count is what lies on disk and not
    // what the drawing holds in memory.
    const auto historyRecords = [&]
    {
        VDataSet saved;
        EXPECT_TRUE(saved.Open(platform::ToWide(path), VFileOpenMode::Read));
        return saved.GetBlockRecordCount(PRM_HISTORY);
    };
    const std::int64_t before = historyRecords();
    ride->AddHistory(L"Исправлен уровень");
    EXPECT_TRUE(drawing->IsModified());
    drawing->ApplyChanges();
    EXPECT_FALSE(drawing->IsModified());
    // The lower bound of 0 guards against a negative count before the change. From -1 to 0, for
    // example, would be a rise without a single record, and the comparison with 0 rejects it.
    EXPECT_GT(historyRecords(), std::max<std::int64_t>(before, 0)) << "the ride file holds the new history record";

    // Taken after the first save, so the handle and the count describe a drawing with nothing left
    // to save.
    const isc_tr_handle first = drawing->GetTransaction()->handle;
    const std::size_t open = db->GetOpenTransactionCount();
    drawing->ApplyChanges();
    EXPECT_EQ(drawing->GetTransaction()->handle, first) << "an unedited transaction stays";
    // Marks the transaction as edited while the ride stays unchanged, so the drawing must report a
    // change for either reason.
    drawing->MarkTransactionChanged();
    EXPECT_TRUE(drawing->IsModified());
    drawing->ApplyChanges();
    EXPECT_FALSE(drawing->IsModified());
    // The new handle is not compared with the first. A live handle together with an unchanged
    // count of open transactions shows that the old one ended and another took its place.
    EXPECT_NE(drawing->GetTransaction()->handle, 0u);
    EXPECT_EQ(db->GetOpenTransactionCount(), open) << "committed and replaced by a new one";
}
