/*
 * Feeds ParseControlPacket a table of JSON and XML control packets and checks both its verdict and
 * the errors it logs. Two helpers assemble valid packets with one part swapped or left out, so a
 * row fails for a single known reason. Errors are compared by position, which makes their order
 * part of the contract.
 */
#include "kesp/acquisition/ControlPacket.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const std::string Missing = "В управляющей посылке отсутствует необходимый параметр: ";

// Holds the fields without outer braces, so that a case can wrap them as a single object or as an
// array element.
const std::wstring FullRoute =
    LR"("siteid":"17","upnom":"12345","putnom":"1","start_km":"100","start_m":"0","end_km":"110","end_m":"0")";

// The route is inserted as it stands and must bring its own braces or brackets, while ombrik gets
// its braces here.
std::wstring JsonPacket(const std::wstring& route, const std::wstring& ombrik = LR"("start":"1","ride":"0")")
{
    return LR"({"common":{"guid":"g-1","regStatus":"1","route":)" + route + LR"(},"ombrik":{)" + ombrik + L"}}";
}

// An empty leaveOut equals none of the names and so gives the complete packet.
std::wstring XmlPacket(const std::wstring& leaveOut)
{
    std::wstring text = L"<registrationStart>";
    for (const wchar_t* field :
         {L"direction", L"putNumber", L"startCOORD_KM", L"startCOORD_M", L"startType", L"kmChange", L"rideType"})
    {
        if (leaveOut != field)
            text += std::wstring(L"<") + field + L">1</" + field + L">";
    }
    return text + L"<RegStart>1</RegStart></registrationStart>";
}
} // namespace

TEST(ControlPacket, AcceptsCompletePacketsAndLogsEveryMissingField)
{
    struct Case
    {
        const char* name;
        std::wstring text;
        bool accepted;
        std::vector<std::string> errors; // exact texts; "*" matches any one line
    };
    // A stop packet, regStatus 0, needs neither route nor ombrik. In a route array the first
    // element alone is checked, and its path carries the index, as in route#0. Some errors name
    // another field than the absent one: a missing end_m is reported as end_km, a missing
    // ombrik/start as common/route/start_type. A blank text of two spaces counts as missing, and
    // siteid isn't demanded. The format is recognised from the very first character, so a leading
    // space or line break is refused.
    const std::vector<Case> cases = {
        {"json route object", JsonPacket(L"{" + FullRoute + L"}"), true, {}},
        {"json stop with a number", LR"({"common":{"regStatus":0}})", true, {}},
        {"json stop with a text", LR"({"common":{"regStatus":"0"}})", true, {}},
        {"json route of three, only the first complete",
         JsonPacket(L"[{" + FullRoute + LR"(},{"upnom":""},{}])"),
         true,
         {}},
        {"json end_km without end_m",
         JsonPacket(LR"({"upnom":"1","putnom":"1","start_km":"1","start_m":"0","end_km":"5"})"),
         false,
         {Missing + "common/route/end_km"}},
        {"json without ombrik/start names start_type",
         JsonPacket(L"{" + FullRoute + L"}", LR"("ride":"0")"),
         false,
         {Missing + "common/route/start_type"}},
        {"json array route with blank upnom, no ride",
         JsonPacket(LR"([{"upnom":"  ","putnom":"1","start_km":"1","start_m":"0","end_km":"2","end_m":"0"},{}])",
                    LR"("start":"1")"),
         false,
         {Missing + "common/route#0/upnom", Missing + "ombrik/ride"}},
        {"json without route",
         LR"({"common":{"regStatus":"1"},"ombrik":{"start":"1","ride":"1"}})",
         false,
         {Missing + "common/route/upnom", Missing + "common/route/putnom", Missing + "common/route/start_km",
          Missing + "common/route/start_m", Missing + "common/route/end_km"}},
        {"xml complete", XmlPacket(L""), true, {}},
        {"xml without kmChange", XmlPacket(L"kmChange"), false, {Missing + "kmChange"}},
        {"xml field as attribute is not read",
         L"<registrationStart direction=\"1\"/>",
         false,
         {Missing + "direction", Missing + "putNumber", Missing + "startCOORD_KM", Missing + "startCOORD_M",
          Missing + "startType", Missing + "kmChange", Missing + "rideType"}},
        {"xml broken", L"<registrationStart><direction>", false, {"*"}},
        {"json broken", L"{\"common\":", false, {"*"}},
        {"empty", L"", false, {"Пустая управляющая посылка"}},
        {"leading space", L" {\"common\":{\"regStatus\":0}}", false, {"Неопознанный формат управляющей посылки"}},
        {"leading line break", L"\n<registrationStart/>", false, {"Неопознанный формат управляющей посылки"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture per case keeps the errors of earlier rows out of the count.
        VLogCapture log;
        EXPECT_EQ(ParseControlPacket(c.text), c.accepted);
        const std::vector<std::string> errors = log.Texts(LogLevelError);
        // Has to stop the test on a mismatch, since the loop below indexes both lists by the same
        // position.
        ASSERT_EQ(errors.size(), c.errors.size());
        for (std::size_t i = 0; i < errors.size(); ++i)
        {
            // The wording for broken input isn't pinned, but exactly one error is still required.
            if (c.errors[i] != "*")
            {
                EXPECT_EQ(errors[i], c.errors[i]);
            }
        }
    }
}
