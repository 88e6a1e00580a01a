// The AVIKON picture import over a test-kit ride with its rail gaps, against an AVIKON server on loopback.

#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>
#include <filesystem>
#include <string>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/types/VPicture.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VPictureList.h"
#include "calclib/joints/tests/VTestReplyServer.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/signal/VZazor.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/joints/VAvikonDialog.h"

namespace fs = std::filesystem;

namespace
{
// Appends the value as four bytes, lowest first: -6 becomes FA FF FF FF. The wide parameter lets
// sizes and sums be passed without a cast; only the low 32 bits are kept.
void PutI32(VBytes& bytes, std::int64_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// The reverse of PutI32; the caller must make sure that offset + 3 lies inside the bytes. The top
// byte is widened to unsigned before the shift so that it never moves into the sign bit of an int.
std::int32_t I32(const VBytes& bytes, std::size_t offset)
{
    return static_cast<std::int32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                                     std::uint32_t(bytes[offset + 3]) << 24);
}

VBytes Jpeg()
{
    wxImage image(16, 8);
    image.SetRGB(wxRect(0, 0, 16, 8), 200, 100, 50);
    return EncodeImage(image, wxBITMAP_TYPE_JPEG);
}

// The system coordinate of frame i is 5000 + i; FMRK answers channel 7 and frame 100000 + coordinate.
class VAvikonServer
{
public:
    VAvikonServer()
        : server(VTestReplyServer::SelfCountedRequests, [this](const VBytes& request) { return Answer(request); })
    {
    }

    std::int32_t first = 5000;
    // Far above the coordinate of any frame in the ride, so by default no gap lies past the end of
    // the session.
    std::int32_t last = 1 << 30;
    bool boundsFail = false;
    // The number of pictures served before GFRM starts to fail. Each served picture lowers it, so
    // -1 moves away from 0 and never fails, while 2 gives two pictures and then errors.
    int failAfterFrames = -1;
    bool emptyPictures = false;
    // GFRM is answered by nothing, as a server that hangs.
    std::atomic<bool> silentFrames{false};
    VBytes picture = Jpeg();
    // Declared after the fields that Answer reads, so that they are initialised before the server
    // can call it and the server is destroyed before them.
    VTestReplyServer server;

private:
    // Builds the reply from the request's four-letter code, found at bytes 4 to 7; the arguments
    // start at byte 8. A reply opens with a 32-bit number: negative for an error, otherwise 0 or
    // the length of the whole reply including the number itself.
    VTestReply Answer(const VBytes& request)
    {
        const std::string code(request.begin() + 4, request.begin() + 8);
        VTestReply reply;
        if (code == "SSET")
            PutI32(reply.bytes, 0);
        else if (code == "SBEG" || code == "SEND")
        {
            // Only the end bound fails; SBEG is still answered, so the client holds one bound
            // without the other.
            if (boundsFail && code == "SEND")
                PutI32(reply.bytes, -6);
            else
            {
                PutI32(reply.bytes, 8);
                PutI32(reply.bytes, code == "SBEG" ? first : last);
            }
        }
        else if (code == "FMRK")
        {
            // The length is 4 + 1 + 4 = 9: the number itself, the channel and the frame.
            PutI32(reply.bytes, 9);
            reply.bytes.push_back(7);
            // Byte 8 of the request is the channel, so the coordinate starts at 9. Coordinate 5003
            // is answered with frame 105003, which lets a test tell the two numbers apart in the
            // GFRM request that follows.
            PutI32(reply.bytes, 100000 + I32(request, 9));
        }
        else if (code == "GFRM")
        {
            if (silentFrames)
                return VTestReply{{}, true};
            // Returned before the counter is touched, so it stays at 0 and every later GFRM fails
            // too.
            if (failAfterFrames == 0)
            {
                PutI32(reply.bytes, -10);
                return reply;
            }
            --failAfterFrames;
            const VBytes bytes = emptyPictures ? VBytes() : picture;
            // The header takes 4 + 1 + 4 + 4 = 13 bytes before the picture; an empty picture
            // therefore gives a reply of exactly 13.
            PutI32(reply.bytes, 13 + static_cast<std::int64_t>(bytes.size()));
            // The channel and the frame are echoed from the request, followed by the size of the
            // picture.
            reply.bytes.push_back(request[8]);
            PutI32(reply.bytes, I32(request, 9));
            PutI32(reply.bytes, static_cast<std::int64_t>(bytes.size()));
            reply.bytes.insert(reply.bytes.end(), bytes.begin(), bytes.end());
        }
        return reply;
    }
};

// Gives each test its own ride file, an open data set with system coordinates and a server of its
// own. A test sets the server's fields before it starts the loading.
class AvikonDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        // The options are a singleton shared by the whole test program, so they are reset before
        // this test's address and port go in.
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        VCalcOptions::Instance().GetVar(L"AVIKON_SERVER_ADDRESS").SetValue(L"127.0.0.1");
        VCalcOptions::Instance().GetVar(L"AVIKON_SERVER_PORT").SetValue(std::to_wstring(avikon.server.Port()));
        ride.Write(path);
        dataSet = Open();
        // An earlier import's left picture and a PPR diagram.
        VPictureList& pictures = dataSet->GetPictureList(PRM_RA_PICTURES);
        // Type 1 is the left thread, which a completed run replaces; type 7 is neither thread and
        // must survive. Adding them to the list directly leaves the parameter unmarked as changed,
        // which the IsChanged checks rely on.
        pictures.Add(Picture(1, 3));
        pictures.Add(Picture(7, 4));
    }

    // Creates the system coordinate in memory only, with 5000 + i for frame i; with false the ride
    // is left as the file has it. EXPECT is used because ASSERT cannot return from a function with
    // a result, so a ride that failed to open is still returned.
    std::shared_ptr<VDataSet> Open(bool withSystemCoordinate = true)
    {
        auto opened = std::make_shared<VDataSet>();
        EXPECT_TRUE(opened->Open(platform::ToWide(path), VFileOpenMode::ReadWrite))
            << WStringToUtf8(opened->GetLastError());
        if (withSystemCoordinate)
        {
            VUlongParameter& sc = opened->GetUlongParameter(PRM_RA_SYSCOORD);
            sc.Create(opened->GetFrameCount(), 0, 0);
            for (std::uint64_t i = 0; i < sc.GetCount(); ++i)
                sc.GetItem(i) = 5000 + static_cast<std::uint32_t>(i);
        }
        return opened;
    }

    // The three data bytes are no real image; the tests look only at the type of these pictures.
    static VPicture Picture(std::int32_t type, std::uint32_t index)
    {
        VPicture picture;
        picture.type = type;
        picture.index = index;
        picture.data = {1, 2, 3};
        picture.comment = L"image/png";
        return picture;
    }

    // Keeps the order of the gap list, which is also the order in which the pictures of a thread
    // are expected.
    std::vector<std::uint64_t> GapFrames(std::int32_t code) const
    {
        std::vector<std::uint64_t> frames;
        EXPECT_TRUE(dataSet->Load(code));
        const VZazorList& gaps = dataSet->GetZazorList(code);
        for (std::uint64_t i = 0; i < gaps.GetCount(); ++i)
            frames.push_back(static_cast<std::uint64_t>(gaps.GetItem(i).index));
        return frames;
    }

    // Runs "Загрузить изображения" to its end.
    static void Load(VAvikonDialog& dialog)
    {
        dialog.LoadImages();
        // LoadImages returns while the requests are still running, and their results arrive as
        // events, so the loop has to pump events until the loading ends.
        ASSERT_TRUE(PumpEventsUntil([&] { return !dialog.IsLoading(); }));
    }

    // Column 1 holds the status of a message and column 2 its text.
    std::vector<std::wstring> Rows(const VAvikonDialog& dialog, int column) const
    {
        std::vector<std::wstring> rows;
        for (long i = 0; i < dialog.GetMessages()->GetItemCount(); ++i)
            rows.push_back(dialog.GetMessages()->GetItemText(i, column).ToStdWstring());
        return rows;
    }

    // Compares the whole cell, so a count inside a message has to match exactly.
    bool HasRow(const VAvikonDialog& dialog, const std::wstring& text) const
    {
        const std::vector<std::wstring> rows = Rows(dialog, 2);
        return std::find(rows.begin(), rows.end(), text) != rows.end();
    }

    // The order is part of the result: {1, 7} means the untouched list from SetUp.
    std::vector<std::int32_t> TypesOf(const VPictureList& list) const
    {
        std::vector<std::int32_t> types;
        for (std::uint64_t i = 0; i < list.GetCount(); ++i)
            types.push_back(list.GetItem(i).type);
        return types;
    }

    // The folder comes first because the path is built from it, and it is destroyed last, after
    // the fixture has let go of the data set that holds the file open.
    TempFolder folder;
    fs::path path = folder.Path() / "ride.c4f";
    testkit::VSyntheticRide ride;
    VAvikonServer avikon;
    std::shared_ptr<VDataSet> dataSet;
    VLogCapture log;
};

TEST_F(AvikonDialog, ACompletedRunReplacesTheLeftAndRightPicturesAndIsSaved)
{
    VAvikonDialog dialog(nullptr, dataSet);
    EXPECT_EQ(dialog.GetTitle(), wxString(L"AVIKON: ride.c4f [GUID: " + dataSet->GetFragmentGuid() + L"]"));
    // Pressed as a button, so that this test also covers its handler; the others call LoadImages
    // directly.
    dialog_test::Press(dialog.GetLoadButton());
    ASSERT_TRUE(PumpEventsUntil([&] { return !dialog.IsLoading(); }));

    const std::vector<std::uint64_t> left = GapFrames(PRM_ZAZOR_LEFT);
    const std::vector<std::uint64_t> right = GapFrames(PRM_ZAZOR_RIGHT);
    // Without gaps on both threads the loop below would prove little, and left[0] would not exist.
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    const std::size_t total = left.size() + right.size();
    const VPictureList& pictures = dataSet->GetPictureList(PRM_RA_PICTURES);
    ASSERT_EQ(pictures.GetCount(), 1 + total) << "the PPR diagram stays, the old left picture goes";
    EXPECT_EQ(pictures.GetItem(0).type, 7);
    for (std::size_t i = 0; i < total; ++i)
    {
        const VPicture& picture = pictures.GetItem(1 + i);
        // Item 0 is the kept diagram, then come all left pictures and then all right ones. With 3
        // left gaps, i = 3 is the first right picture and reads right[0].
        const bool isLeft = i < left.size();
        EXPECT_EQ(picture.type, isLeft ? 1 : 2);
        const std::uint64_t frame = isLeft ? left[i] : right[i - left.size()];
        EXPECT_EQ(picture.index, frame);
        EXPECT_EQ(picture.dpp, dataSet->GetUlongParameter(PRM_DPP).GetItem(frame));
        EXPECT_EQ(picture.comment, L"image/png");
    }
    EXPECT_TRUE(dataSet->IsChanged(PRM_RA_PICTURES));
    EXPECT_TRUE(HasRow(dialog, L"Добавлено " + std::to_wstring(total) + L" изображений"));
    EXPECT_TRUE(HasRow(dialog, L"Всего выгружено изображений: " + std::to_wstring(total)));
    EXPECT_EQ(dialog.GetStatus()->GetValue(), wxString::FromUTF8("Операция завершена"));
    EXPECT_TRUE(dialog.GetSaveButton()->IsEnabled());
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Используются стандартные каналы зазоров"));

    // The requests for the first left gap are at 3 and 4, after the one that carries the GUID and
    // the two for the session bounds.
    const std::vector<VBytes> requests = avikon.server.Requests();
    ASSERT_GE(requests.size(), 5u);
    const std::string guid = WStringToUtf8(dataSet->GetFragmentGuid());
    // The GUID follows the eight bytes of header; the last byte of the request is not part of it
    // and is cut off.
    EXPECT_EQ(std::string(requests[0].begin() + 8, requests[0].end() - 1), guid);
    const VBytes& findFrame = requests[3];
    EXPECT_EQ(std::string(findFrame.begin() + 4, findFrame.begin() + 8), "FMRK");
    // The channel asked for the left thread depends on which way the car was facing.
    EXPECT_EQ(findFrame[8], dataSet->GetCarOrientation() == -1 ? 3 : 2);
    EXPECT_EQ(I32(findFrame, 9), 5000 + static_cast<std::int32_t>(left[0]));
    const VBytes& getFrame = requests[4];
    EXPECT_EQ(std::string(getFrame.begin() + 4, getFrame.begin() + 8), "GFRM");
    // The channel and frame must come from the FMRK answer, not from the ride: a left gap at frame
    // 40 is looked up as 5040 and fetched as channel 7, frame 105040.
    EXPECT_EQ(getFrame[8], 7);
    EXPECT_EQ(I32(getFrame, 9), 105000 + static_cast<std::int32_t>(left[0]));

    // The opener saves the ride: the file holds exactly the pictures of the run beside the diagram.
    ASSERT_TRUE(dataSet->Save(L""));
    dataSet.reset();
    // Read back from the file, so that the comparison sees what was written and not the list in
    // memory.
    const std::shared_ptr<VDataSet> saved = Open(false);
    ASSERT_TRUE(saved->Load(PRM_RA_PICTURES));
    std::vector<std::int32_t> expected(1, 7);
    expected.insert(expected.end(), left.size(), 1);
    expected.insert(expected.end(), right.size(), 2);
    EXPECT_EQ(TypesOf(saved->GetPictureList(PRM_RA_PICTURES)), expected);
}

TEST_F(AvikonDialog, GapsOutsideTheSessionAreCountedAndSkipped)
{
    const std::vector<std::uint64_t> left = GapFrames(PRM_ZAZOR_LEFT);
    ASSERT_GE(left.size(), 2u);
    // The session ends just after the first left gap.
    avikon.last = 5000 + static_cast<std::int32_t>(left[0]);
    VAvikonDialog dialog(nullptr, dataSet);
    Load(dialog);
    const std::size_t total = left.size() + GapFrames(PRM_ZAZOR_RIGHT).size();
    std::size_t inside = 0;
    // Right gaps up to the same frame lie inside the session too; the comparison adds 1 for each
    // of them.
    for (std::uint64_t frame : GapFrames(PRM_ZAZOR_RIGHT))
        inside += frame <= left[0];
    // With 3 left and 3 right gaps, one of the right ones inside, 6 - 1 - 1 = 4 are skipped and
    // the list holds the diagram and two new pictures, 3 in all.
    EXPECT_TRUE(HasRow(dialog, L"Пропущено " + std::to_wstring(total - 1 - inside) + L" измерений вне границ сессии"));
    EXPECT_EQ(dataSet->GetPictureList(PRM_RA_PICTURES).GetCount(), 1 + 1 + inside);
}

TEST_F(AvikonDialog, WithoutSessionBoundsEveryGapIsSkippedAndThePicturesStay)
{
    avikon.boundsFail = true;
    VAvikonDialog dialog(nullptr, dataSet);
    Load(dialog);
    EXPECT_TRUE(HasRow(dialog, L"SEND Answer: Сервер вернул ошибку DATA_NOT_FOUND (-6)"));
    const std::vector<std::wstring> status = Rows(dialog, 1);
    // The failed bound is the only error row: the gaps skipped because of it are not reported as
    // errors, and the run still reaches its closing total.
    EXPECT_EQ(std::count(status.begin(), status.end(), L"Ошибка"), 1);
    EXPECT_TRUE(HasRow(dialog, L"Всего выгружено изображений: 0"));
    // A run that brought no picture must not remove the old left one either.
    EXPECT_EQ(TypesOf(dataSet->GetPictureList(PRM_RA_PICTURES)), (std::vector<std::int32_t>{1, 7}));
    EXPECT_FALSE(dataSet->IsChanged(PRM_RA_PICTURES));
}

TEST_F(AvikonDialog, AFailedRequestStopsTheRunAndChangesNothing)
{
    // Two pictures have already arrived when the error comes. They must be dropped, since the list
    // changes only after a complete run.
    avikon.failAfterFrames = 2;
    VAvikonDialog dialog(nullptr, dataSet);
    Load(dialog);
    EXPECT_TRUE(HasRow(dialog, L"GFRM Answer: Сервер вернул ошибку INTERNAL (-10)"));
    EXPECT_EQ(TypesOf(dataSet->GetPictureList(PRM_RA_PICTURES)), (std::vector<std::int32_t>{1, 7}));
    EXPECT_FALSE(dialog.GetSaveButton()->IsEnabled()) << "only the close box is left after a failed run";
    EXPECT_NE(dialog.GetStatus()->GetValue(), wxString::FromUTF8("Операция завершена"));
}

TEST_F(AvikonDialog, EmptyPicturesAddNothingButAreLogged)
{
    avikon.emptyPictures = true;
    VAvikonDialog dialog(nullptr, dataSet);
    Load(dialog);
    EXPECT_TRUE(HasRow(dialog, L"Всего выгружено изображений: 0"));
    // The row about added pictures is left out when there are none; only the closing total reports
    // 0.
    EXPECT_FALSE(HasRow(dialog, L"Добавлено 0 изображений"));
    const std::vector<std::string> info = log.Texts(LogLevelInfo);
    EXPECT_TRUE(std::any_of(info.begin(), info.end(),
                            [](const std::string& line) {
                                // rfind with position 0 matches only at the start of the line, so
                                // this is a prefix test; the numbers between the prefix and the
                                // size are left open.
                                return line.rfind("Загрузка изображений: SC Req ", 0) == 0 &&
                                       line.find("; Image 0 bytes") != std::string::npos;
                            }));
    EXPECT_EQ(TypesOf(dataSet->GetPictureList(PRM_RA_PICTURES)), (std::vector<std::int32_t>{1, 7}));
}

TEST_F(AvikonDialog, AHangingServerHoldsNeitherTheMessagesNorTheClosing)
{
    avikon.silentFrames = true;
    // On the heap, because Destroy deletes the window itself and would do so to a local object as
    // well.
    auto* dialog = new VAvikonDialog(nullptr, dataSet);
    dialog->Show();
    dialog->LoadImages();
    EXPECT_TRUE(dialog->IsLoading());
    EXPECT_FALSE(dialog->GetLoadButton()->IsEnabled());
    // The messages of the exchanges before the hanging one come while it hangs.
    EXPECT_TRUE(PumpEventsUntil([&] { return HasRow(*dialog, L"Запрос индексов границы сессии"); }));
    EXPECT_TRUE(dialog->IsLoading());
    // Closed while GFRM is still unanswered. The pumping that follows carries out the deferred
    // deletion and lets any late event arrive, which must not touch the ride.
    dialog->Destroy();
    PumpEvents();
    EXPECT_EQ(TypesOf(dataSet->GetPictureList(PRM_RA_PICTURES)), (std::vector<std::int32_t>{1, 7}));
    EXPECT_FALSE(dataSet->IsChanged(PRM_RA_PICTURES));
}

TEST_F(AvikonDialog, ARideWithoutASystemCoordinateStopsBeforeConnecting)
{
    dataSet.reset(); // the file is held exclusively
    dataSet = Open(false);
    VAvikonDialog dialog(nullptr, dataSet);
    Load(dialog);
    // Comparing whole columns proves that this error is the only message: no row about a
    // connection or a total follows it.
    EXPECT_EQ(Rows(dialog, 2), std::vector<std::wstring>{L"В файле отсутствует системная координата"});
    EXPECT_EQ(Rows(dialog, 1), std::vector<std::wstring>{L"Ошибка"});
    // Unlike after a failed request, the save button stays enabled here.
    EXPECT_TRUE(dialog.GetSaveButton()->IsEnabled());
    EXPECT_TRUE(avikon.server.Requests().empty());
}
} // namespace
