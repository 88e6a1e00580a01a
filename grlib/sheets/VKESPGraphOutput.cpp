// The output of a kilometre onto a sheet: the page loop, its destinations and the combined document.

#include "grlib/sheets/VKESPGraph.h"

#include <cairo-pdf.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <system_error>

#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/version/ProgramVersion.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VFrameExtractors.h"
#include "calclib/situation/VSituation.h"
#include "grlib/sheets/VSheetSituation.h"

namespace
{

const VDetectOptions& Options()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance());
}

bool IsYes(const wchar_t* key)
{
    return Options().GetVar(key).IsYes();
}

// The full path of a file in a folder; an existing file is logged and then overwritten.
std::wstring OutputPath(const std::wstring& folder, const std::wstring& name)
{
    const VFileName file(folder, name);
    if (file.Exists())
        GetProgramLog().Write(VLogRecord(L"Файл будет перезаписан: " + file.GetFullName(), LogLevelError));
    return file.GetFullName();
}

std::wstring SubFolder(const std::wstring& folder, const std::wstring& name)
{
    const std::wstring path = VFileName(folder, name).GetFullName();
    if (!CreateFolders(path))
        LOCATION_ERROR(L"Не удалось создать папку " + path);
    return path;
}

// Turns a landscape drawing of the given height onto a portrait page: a translation by the page width, then a
// quarter turn.
void TurnToPortrait(cairo_t* context, double sheetHeight)
{
    cairo_translate(context, sheetHeight, 0);
    cairo_rotate(context, std::numbers::pi / 2);
}

// Completes a document so that a failure to write its end is seen here, not lost in a destructor.
void CompleteDocument(VPdfOutput& output, const std::wstring& path)
{
    cairo_surface_finish(output.surface.get());
    if (cairo_surface_status(output.surface.get()) != CAIRO_STATUS_SUCCESS)
        LOCATION_ERROR(L"Не удалось записать файл " + path);
}

// A document is written beside its file (VFileReplacement) and takes its name only when whole: a run cut on the way
// leaves no document that looks finished, and a file the user may not replace is refused before a page is drawn. A
// sheet holds its document for a whole ride: a second sheet of this program writing the same document is refused
// at once rather than made to wait for the ride's end.
std::unique_ptr<VFileReplacement> BeginDocument(const std::wstring& path)
{
    auto replacement =
        std::make_unique<VFileReplacement>(platform::ToPath(path), VReplacementRules{.waitForOther = false});
    if (replacement->Failed())
        LOCATION_ERROR(L"Не удалось открыть файл для записи " + path + L": " + replacement->Refusal());
    return replacement;
}

std::wstring BesidePath(const VFileReplacement& replacement)
{
    return platform::ToWide(replacement.Beside());
}

void PlaceWhole(VFileReplacement& replacement, const std::wstring& path)
{
    if (!replacement.Place())
        LOCATION_ERROR(L"Не удалось записать файл " + path + L": " + replacement.Refusal());
}

// Reverses the page order of a completed document that holds the number of pages in one page list, in place: the
// list keeps its length, so every offset of the file stays right.
void ReversePageOrder(const std::wstring& spoolPath, std::size_t pages, const std::wstring& path)
{
    std::fstream file(platform::ToPath(spoolPath), std::ios::in | std::ios::out | std::ios::binary);
    if (!file)
        LOCATION_ERROR(L"Не удалось записать файл " + path);
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // The page list is written after the last page, next to the end of the file.
    const std::streamoff tailSize = std::min<std::streamoff>(size, static_cast<std::streamoff>(pages) * 24 + 65536);
    std::string tail(static_cast<std::size_t>(tailSize), '\0');
    file.seekg(size - tailSize);
    file.read(tail.data(), tailSize);
    const std::size_t tree = tail.rfind("/Type /Pages");
    const std::size_t open = tree == std::string::npos ? tree : tail.find("/Kids [", tree);
    const std::size_t first = open == std::string::npos ? open : open + 7;
    const std::size_t last = open == std::string::npos ? open : tail.find(']', first);
    if (!file || last == std::string::npos)
        LOCATION_ERROR(L"Не удалось записать файл " + path);
    std::istringstream list(tail.substr(first, last - first));
    std::vector<std::string> references;
    for (std::string number, generation, mark; list >> number >> generation >> mark;)
        references.push_back(number + " " + generation + " " + mark);
    std::string reversed;
    for (auto reference = references.rbegin(); reference != references.rend(); ++reference)
        reversed += " " + *reference;
    if (references.size() != pages || reversed.size() > last - first)
        LOCATION_ERROR(L"Не удалось записать файл " + path);
    reversed.resize(last - first, ' ');
    file.seekp(size - tailSize + static_cast<std::streamoff>(first));
    file.write(reversed.data(), static_cast<std::streamsize>(reversed.size()));
    file.flush();
    if (!file)
        LOCATION_ERROR(L"Не удалось записать файл " + path);
}

VRawData ToRawData(const VImageBuffer& image)
{
    VRawData raw;
    raw.width = static_cast<std::uint64_t>(image.GetWidth());
    raw.height = static_cast<std::uint64_t>(image.GetHeight());
    raw.pixels = std::make_shared<const std::vector<std::uint8_t>>(
        image.GetData(), image.GetData() + raw.width * raw.height * 3);
    return raw;
}

// Keeps an RGB24 surface of the size (device units, rounded) from page to page, so that the memory of a page-sized
// surface is taken once; it is made anew only when the size changes.
void KeepSurface(VCairoSurface& kept, double width, double height)
{
    const int w = static_cast<int>(std::lround(width));
    const int h = static_cast<int>(std::lround(height));
    if (kept && cairo_image_surface_get_width(kept.get()) == w && cairo_image_surface_get_height(kept.get()) == h)
        return;
    kept.reset();
    StoreSurface(kept, cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
}

} // namespace

VPdfOutput VKESPGraph::OpenDocument(const VFileReplacement& file, bool portrait) const
{
    const std::wstring path = BesidePath(file);
    // The page is the A4 sheet in points; the drawing's units of SHEET_DPI are scaled onto it.
    constexpr double pointsPerUnit = 72.0 / SHEET_DPI;
    const double width = GetWidth() * pointsPerUnit;
    const double height = GetHeight() * pointsPerUnit;
    std::optional<VPdfOutput> output;
    try
    {
        output = portrait ? CreatePDFSurface(path, height, width) : CreatePDFSurface(path, width, height);
    }
    catch (const std::exception& error)
    {
        // The user reads of the document saved, not of the file beside it that becomes the document.
        LOCATION_ERROR(L"Не удалось открыть файл для записи " + platform::ToWide(file.Replaced()) + L": " +
                       CharsToWString(error.what()));
    }
    SetDocumentMetadata(*output);
    cairo_scale(output->GetContext(), pointsPerUnit, pointsPerUnit);
    if (portrait)
        TurnToPortrait(output->GetContext(), GetHeight());
    return std::move(*output);
}

void VKESPGraph::SetDocumentMetadata(VPdfOutput& output) const
{
    SetPDFMetadata(output, CAIRO_PDF_METADATA_TITLE, L"ГД");
    SetPDFMetadata(output, CAIRO_PDF_METADATA_SUBJECT, title);
    SetPDFMetadata(output, CAIRO_PDF_METADATA_KEYWORDS,
                   L"ШК - " + GetWidthSourceText(movementSign) + L" Износ - " +
                       Options().GetVar(L"WEAR_SOURCE").GetValue() + L" Зазоры - " +
                       Options().GetVar(L"ZAZOR_SOURCE").GetValue() + L" Кривые - " +
                       Options().GetVar(L"PASSPORT").GetValue());
    SetPDFMetadata(output, CAIRO_PDF_METADATA_CREATOR, GetProgramVersion());
}

VPdfOutput& VKESPGraph::CombinedDocument()
{
    if (!combined)
    {
        combinedFile = BeginDocument(VFileName(outputFolder, GetDocumentFileName()).GetFullName());
        combined = OpenDocument(*combinedFile, IsYes(L"PORTRAIT_ORIENTATION_SINGLE_PDF"));
    }
    return *combined;
}

VKESPGraph::~VKESPGraph() = default;

void VKESPGraph::SetOriginX(double x)
{
    for (const auto& axes : axesList)
        axes->SetOriginX(x);
}

void VKESPGraph::SetLayersVisible(bool visible)
{
    GetLayer(L"Frames")->SetVisible(visible);
    GetLayer(L"Graphs")->SetVisible(visible);
}

void VKESPGraph::DrawPage(VKmOutputs& outputs)
{
    ++pageCounter;
    *pageNumber = static_cast<std::uint64_t>(pageCounter);

    // The page is recorded once for both documents and goes to disk with them.
    const VRecordingPage page(GetWidth(), GetHeight());
    header->duplicate = IsYes(L"MARK_AS_DUPLICATE");
    Draw(page.GetContext());
    CheckContextAndSurface(page.context, page.surface);
    FinishPage(CombinedDocument(), page.GetSurface());
    ++combinedPages;

    if (outputs.image)
    {
        header->duplicate = false;
        cairo_t* context = outputs.image->GetContext();
        cairo_save(context);
        cairo_set_source_rgb(context, 1, 1, 1);
        cairo_paint(context);
        cairo_restore(context);
        Draw(context);
    }
    if (outputs.document)
        FinishPage(*outputs.document, page.GetSurface());
    if (outputs.print)
    {
        header->duplicate = false;
        printQueue.push_back(ToRawData(RenderPrintPage()));
    }
}

void VKESPGraph::DrawKm(const VKESPKmDataPtr& km, const VSituation& situation)
{
    BeginKm(km, VSheetSituation(situation, *km));
    FinishKm();
}

void VKESPGraph::BeginKm(const VKESPKmDataPtr& km, const VSheetSituation& at)
{
    const VSituation& situation = at.Ride();
    pending.reset();
    drawn.reset();
    loadedKm.reset();
    header->kmDateTime = km->GetFirstFrameTime();
    movementSign = km->GetDirectionSign();
    coordDirection = km->GetDirection();

    auto outputs = std::make_unique<VKmOutputs>();
    outputs->minFrameCoord = km->GetMinFrameCoord();
    outputs->print = printSwitch && IsPrintRequired(km);
    outputs->kmRecord = situation.GetKmRecord(km->km);
    if (IsSaveRequired(km))
    {
        const std::wstring folder = SubFolder(outputFolder, L"Графики");
        outputs->documentPath = OutputPath(
            folder, GetPageFileName(static_cast<std::int32_t>(pageFileCounter++), km->GetAdminSectionPostfix()));
    }
    const bool kmOnly = situation.IsKmOnlyMode();
    if (pageImages && (kmOnly || (IsYes(L"SAVE_POLICY_C4F") && !tempFolder.empty())))
    {
        const std::wstring folder = SubFolder(tempFolder, L"graph");
        const std::wstring path = OutputPath(
            folder, GetTempFileName(static_cast<std::int32_t>(tempImageCounter++), std::to_wstring(km->km)));
        const bool portrait = kmOnly || IsYes(L"PORTRAIT_ORIENTATION_TMP");
        const VCairoSurface surface =
            images->TakeSurface(portrait ? GetHeight() : GetWidth(), portrait ? GetWidth() : GetHeight());
        outputs->image.emplace(path, surface.get());
        if (portrait)
            TurnToPortrait(outputs->image->GetContext(), GetHeight());
    }

    try
    {
        LoadKm(km, at);
    }
    catch (...)
    {
        EmptyKm();
        throw;
    }
    outputs->km = km;
    pending = std::move(outputs);
}

void VKESPGraph::LoadKmFrames(const VKESPKmData&) {}

void VKESPGraph::PrepareKm()
{
    if (!pending)
        return;
    try
    {
        if (pending->km)
        {
            LoadKmFrames(*pending->km);
            loadedKm = std::move(pending->km);
        }
        if (!pending->documentPath.empty())
            BeginKmFile(*pending);
    }
    catch (...)
    {
        pending.reset();
        EmptyKm();
        throw;
    }
}

void VKESPGraph::BeginKmFile(VKmOutputs& outputs)
{
    if (outputs.documentFile)
        return;
    // A name that a folder holds can never take the document: refused before the kilometre is drawn.
    std::error_code error;
    if (std::filesystem::is_directory(platform::ToPath(outputs.documentPath), error))
        LOCATION_ERROR(L"Не удалось открыть файл для записи " + outputs.documentPath + L": " +
                       StringToWString(std::strerror(EISDIR)));
    outputs.documentFile = BeginDocument(outputs.documentPath);
}

void VKESPGraph::OpenKmDocument(VKmOutputs& outputs)
{
    BeginKmFile(outputs);
    outputs.document = OpenDocument(*outputs.documentFile, IsYes(L"PORTRAIT_ORIENTATION_SPLITTED_PDF"));
}

void VKESPGraph::FinishKm()
{
    DrawBegunKm();
    PlaceKm();
}

void VKESPGraph::DrawBegunKm()
{
    if (!pending)
        return;
    std::unique_ptr<VKmOutputs> outputs = std::move(pending);
    try
    {
        if (outputs->km)
        {
            LoadKmFrames(*outputs->km);
            loadedKm = std::move(outputs->km);
        }
        if (!outputs->documentPath.empty())
            OpenKmDocument(*outputs);
        DrawPages(*outputs);
    }
    catch (...)
    {
        EmptyKm();
        throw;
    }
    ClearTexts();
    // The image keeps the kilometre's last page: written once, when every page has been drawn onto it.
    if (outputs->image)
        images->Write(std::move(*outputs->image));
    if (outputs->document)
    {
        CompleteDocument(*outputs->document, outputs->documentPath);
        outputs->document.reset();
        drawn = std::move(outputs);
    }
}

void VKESPGraph::PlaceKm()
{
    const std::unique_ptr<VKmOutputs> outputs = std::move(drawn);
    if (outputs)
        PlaceWhole(*outputs->documentFile, outputs->documentPath);
}

// A kilometre that did not finish leaves no part of its sheet: its document closes, then its replacement goes.
VKESPGraph::VKmOutputs::~VKmOutputs() = default;

// A kilometre that fails leaves nothing of itself for the next one.
void VKESPGraph::EmptyKm()
{
    SetLayersVisible(true);
    ClearData();
    events->Clear();
    ClearTexts();
}

VImageBuffer VKESPGraph::RenderPrintPage()
{
    KeepSurface(printImage, GetWidth(), GetHeight());
    // As the screen image: no antialiasing, drawn over the blank of a new surface.
    VCairoContext context;
    AttachContext(context, cairo_create(printImage.get()));
    cairo_set_operator(context.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(context.get());
    cairo_set_operator(context.get(), CAIRO_OPERATOR_OVER);
    Draw(context.get());
    CheckContextAndSurface(context, printImage);
    return VImageBuffer::FromSurface(printImage.get());
}

void VKESPGraph::DrawPages(VKmOutputs& outputs)
{
    const VAprinfoKmRecord& kmRecord = outputs.kmRecord;
    double x = std::min(outputs.minFrameCoord, kmRecord.base);
    do
    {
        SetOriginX(x);
        DrawPage(outputs);
        x = situationAxes40->GetMaxX();
        events->RemoveDrawn();
    } while (x - kmRecord.end < 0);
    ClearData();

    // Pages for the events that no page showed; a page that shows none of them still takes the first, so that
    // the loop ends.
    while (events->GetCount() > 0)
    {
        const std::uint64_t before = events->GetCount();
        SetLayersVisible(false);
        SetOriginX(events->GetX(0));
        DrawPage(outputs);
        ClearData();
        SetLayersVisible(true);
        if (events->GetCount() == before)
            events->RemoveFirst();
    }
}

void VKESPGraph::WriteCombinedDocument()
{
    const std::wstring path = VFileName(outputFolder, GetDocumentFileName()).GetFullName();
    VPdfOutput& document = CombinedDocument();
    SetDocumentMetadata(document);
    CompleteDocument(document, path);
    const VOptionVar& sorting = Options().GetVar(L"PAGE_SORTING");
    const bool reverse = (coordDirection == 1 && sorting.ValueIs(L"на убывание пикетажа")) ||
                         (coordDirection == -1 && sorting.ValueIs(L"на нарастание пикетажа"));
    if (reverse && combinedPages > 1)
        ReversePageOrder(BesidePath(*combinedFile), combinedPages, path);
    PlaceWhole(*combinedFile, path);
    combined.reset();
    combinedFile.reset();
    combinedPages = 0;
}
