/*
 * Lays out a sheet, names its files, and creates and empties the providers that its graphs draw
 * from. A subclass constructor creates the areas and axes, has the common providers made and then
 * finishes with the x scale, direction and arrangement, which work on the lists it has filled by
 * then. Kilometre data later passes through the same provider objects: they are emptied and
 * refilled, not replaced, so the elements keep valid pointers. Options are read at the moment of
 * use, and the policy test turns an option's text into a yes or no for a kilometre.
 */
#include "grlib/sheets/VKESPGraph.h"

#include <boost/format.hpp>

#include <cmath>
#include <iomanip>
#include <sstream>
#include <utility>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/options/VDetectOptions.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/elements/VGORSTextElements.h"
#include "grlib/elements/VGraphTextElements.h"
#include "grlib/elements/VHeaderElements.h"

namespace
{

// Margins of the working field, cm.
constexpr double MARGIN_TOP = 0.4;
constexpr double MARGIN_BOTTOM = 0.1;
constexpr double MARGIN_RIGHT = 1.5;
constexpr double HEADER_HEIGHT = 0.4;
constexpr double PAGE_NUMBER_WIDTH = 1.5;
constexpr double LEFT_STRIP_WIDTH = 0.7;
// Strip and gap take 0.9 cm of the left margin, so the strip starts 0.1 cm from the page edge with
// the 1.0 cm margin and at 0.6 cm with the 1.5 cm one.
constexpr double LEFT_STRIP_GAP = 0.2;

const VDetectOptions& Options()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance());
}

// The label is fed first although it is the last parameter, so %1% is the label and %2% the
// number: label 12 and number 3 give "_12_3.pdf". A pattern has to use both, since boost::format
// throws on surplus arguments.
std::wstring FormatName(const wchar_t* pattern, std::int32_t number, const std::wstring& label)
{
    return (boost::wformat(pattern) % label % number).str();
}

} // namespace

VKESPGraph::VKESPGraph(const std::wstring& outputFolder, const std::wstring& tempFolder,
                       const std::wstring& baseName, VSheetFileNames names)
    : header(std::make_shared<VKESPHeaderProvider>()), textLinesA(std::make_shared<VUserTextProvider>()),
      textLinesB(std::make_shared<VUserTextProvider>()), pageNumber(std::make_shared<std::uint64_t>(0)),
      outputFolder(outputFolder), tempFolder(tempFolder), baseFileName(baseName), names(std::move(names))
{
    SetResolution(SHEET_DPI, SHEET_DPI);
    // Centimetres become pixels through 2.54 cm per inch, about 3507.9 by 2480.3 at 300 dpi.
    SetSize(SHEET_WIDTH_CM * SHEET_DPI / 2.54, SHEET_HEIGHT_CM * SHEET_DPI / 2.54);
}

void VKESPGraph::Arrange()
{
    const VDrawingDevice& device = *GetDevice();
    const double left = Options().GetVar(L"LARGE_LEFT_MARGIN").IsYes() ? 1.5 : 1.0;
    for (const auto& placement : areaPlacements)
        placement->Place(MARGIN_TOP, left, MARGIN_BOTTOM, MARGIN_RIGHT, GetWidth(), GetHeight(), GetDevice());

    // Position and size are each rounded down to whole device units, so an area never starts or
    // extends beyond its nominal place by rounding.
    const auto place = [&device](VArea& area, double x, double y, double width, double height) {
        area.SetPosition(std::floor(device.CmToDeviceX(x)), std::floor(device.CmToDeviceY(y)));
        area.SetSize(std::floor(device.CmToDeviceX(width)), std::floor(device.CmToDeviceY(height)));
    };
    // The header ends at the right margin, exactly where the page number begins, because both
    // constants are 1.5 cm.
    const double widthCm = device.DeviceToCmX(GetWidth());
    if (headerArea)
        place(*headerArea, left, 0, widthCm - left - MARGIN_RIGHT, HEADER_HEIGHT);
    if (pageNumberArea)
        place(*pageNumberArea, widthCm - PAGE_NUMBER_WIDTH, 0, PAGE_NUMBER_WIDTH, HEADER_HEIGHT);
    const double stripX = left - LEFT_STRIP_WIDTH - LEFT_STRIP_GAP;
    if (leftStripA)
        place(*leftStripA, stripX, HEADER_HEIGHT, LEFT_STRIP_WIDTH, 14.5);
    if (leftStripB)
        place(*leftStripB, stripX, HEADER_HEIGHT, LEFT_STRIP_WIDTH, 18.5);
}

// The null tests let a sheet clear itself even if it never created some of the providers. The
// switch-point marks are not emptied here; the sheet that fills them has to do it.
void VKESPGraph::ClearData()
{
    for (const auto& provider : {longRailsLeft, longRailsRight, subgrades, passportStatus, sleeperStatus,
                                 threadStatus, sideRangesLeft, sideRangesRight, insulatedJoints, sideTracks,
                                 rfidMarks, operatorMarks, axisRanges, eventLines})
        if (provider)
            provider->Clear();
    for (const auto& provider : {bridges, bridgeAreas})
        if (provider)
            provider->Clear();
    for (const auto& provider : {tunnels, tunnelAreas})
        if (provider)
            provider->Clear();
    if (crossings)
        crossings->Clear();
    if (chamferedJoints)
        chamferedJoints->Clear();
    for (const auto& provider : {switchesA, switchesB})
        if (provider)
            provider->Clear();
    for (const auto& provider : {switchSectionsA, switchSectionsB})
        if (provider)
            provider->Clear();
    // The switch providers point into these records, so they are emptied first; the other order
    // would leave them with dangling pointers.
    kmSwitches.clear();
    // Events that no page has shown stay, so that continuation pages can still draw them.
    if (events)
        events->RemoveDrawn();
}

void VKESPGraph::ClearTexts()
{
    textLinesA->Clear();
    textLinesB->Clear();
}

std::wstring VKESPGraph::GetDocumentFileName() const
{
    return baseFileName + names.tag + L".pdf";
}

std::wstring VKESPGraph::GetPageFileName(std::int32_t number, const std::wstring& label) const
{
    return baseFileName + names.tag + FormatName(names.tag.empty() ? L"_%1%_%2%.pdf" : L"_%1%_(%2%).pdf", number,
                                                 label);
}

std::wstring VKESPGraph::GetPageImageFileName(std::int32_t number, const std::wstring& label) const
{
    return baseFileName + names.tag + FormatName(names.tag.empty() ? L"_%1%_%2%.png" : L"_%1%_(%2%).png", number,
                                                 label);
}

std::wstring VKESPGraph::GetTempFileName(std::int32_t number, const std::wstring& label) const
{
    return names.tempLetter + FormatName(L"_%1%_%2%.tmp", number, label);
}

// The elements share the text providers and the page counter, so later changes to these reach the
// page without rebuilding the layer. The areas must already exist when this is called.
void VKESPGraph::CreateSummaryElements()
{
    const auto& device = GetDevice();
    const auto layer = GetLayer(L"Summary");
    layer->AddElement(std::make_shared<VTextElement>(headerArea, device, header));
    layer->AddElement(std::make_shared<VPageNumberElement>(pageNumberArea, device, pageNumber));
    layer->AddElement(std::make_shared<VGORSSummaryElement>(leftStripA, device, textLinesA));
    layer->AddElement(std::make_shared<VAreaFrameElement>(leftStripA, device, 0, FRAME_TOP | FRAME_BOTTOM | FRAME_RIGHT));
    layer->AddElement(std::make_shared<VAreaFrameElement>(leftStripB, device, 0, FRAME_LEFT));
}

void VKESPGraph::SetTitle(const std::wstring& text)
{
    // The title is kept twice, for the document metadata and for the drawn header; both must
    // change together.
    title = text;
    header->title = text;
}

void VKESPGraph::PopPrintPage()
{
    // The queue must not be empty here, as pop_front on an empty deque is undefined.
    printQueue.pop_front();
    if (printQueue.empty())
        std::deque<VRawData>().swap(printQueue);
}

std::uint32_t VKESPGraph::GetCorruptGraphColour()
{
    return Options().GetVar(L"SHOW_CORRUPT_GRAPH").IsYes() ? 0xff000040u : 0u;
}

std::wstring VKESPGraph::FormatLevelText(double value)
{
    // The sign is dropped under that instruction: -12.6 gives "13" there and "-13" otherwise.
    return (boost::wformat(L"%0.0f") % (Options().IsInstruction436() ? std::fabs(value) : value)).str();
}

std::wstring VKESPGraph::FormatFixedText(double value, int decimals)
{
    std::wostringstream text;
    text << std::fixed << std::setprecision(decimals) << (Options().IsInstruction436() ? std::fabs(value) : value);
    return text.str();
}

void VKESPGraph::SetScaleX(double scale)
{
    for (const auto& axes : axesList)
        axes->SelectScaleX(scale);
}

void VKESPGraph::CreateCommonProviders()
{
    bridges = std::make_shared<VAprinfoBridgeData>();
    bridgeAreas = std::make_shared<VAprinfoBridgeData>();
    tunnels = std::make_shared<VAprinfoTunnelData>();
    tunnelAreas = std::make_shared<VAprinfoTunnelData>();
    crossings = std::make_shared<VAprinfoCrossingData>();
    chamferedJoints = std::make_shared<VAprinfoChamferedJointData>();
    // The loop runs over addresses because a list of the pointers themselves would hold copies,
    // and the members would stay null.
    for (auto* provider : {&longRailsLeft, &longRailsRight, &subgrades, &passportStatus, &sleeperStatus,
                           &threadStatus, &sideRangesLeft, &sideRangesRight, &insulatedJoints})
        *provider = std::make_shared<VDequeData>();
    switchesA = std::make_shared<VSwitchData>();
    switchesB = std::make_shared<VSwitchData>();
    switchSectionsA = std::make_shared<VSwitchSectionsData>();
    switchSectionsB = std::make_shared<VSwitchSectionsData>();
    for (auto* provider : {&sideTracks, &rfidMarks, &operatorMarks, &switchPointsA, &switchPointsB, &axisRanges})
        *provider = std::make_shared<VDequeData>();
}

void VKESPGraph::FinishConstruction()
{
    SetScaleX(Options().GetSheetScaleX());
    const bool reversed = INVERSE_X_AXIS::Instance().GetValue();
    for (const auto& axes : axesList)
        axes->SetReversedX(reversed);
    // Arrange is virtual, but during construction it resolves to the class whose constructor is
    // running, so an override in a class derived further is not reached.
    Arrange();
}

// The policy text must match exactly. With degree3 set, a kilometre rated 4 still counts as
// unsatisfactory if it has one overstep of degree 3 in the group; without it, only a rating of 3
// or below does.
bool VKESPGraph::PolicySelects(const std::wstring& policy, const VKESPKmData& km, int group, bool degree3)
{
    if (policy == L"все")
        return true;
    if (policy == L"с неудовлетворительной оценкой")
        return km.GetKmRating() <= 3 || (degree3 && km.CountByDegreeAndGroup(group, 3) > 0);
    if (policy == L"с отступлениями")
        return km.GetAmountByGroup(group) != 0;
    if (policy == L"с ограничениями скорости")
        return km.CountRestrictingOfGroup(group) != 0;
    return false;
}
