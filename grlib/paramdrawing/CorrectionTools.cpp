// The correction tools: measurement failures, shifts, reversals, swaps and alignments of parameters, the course
// angle, rail gaps, the coordinate shifts, stretches and the even step, and the correlation read-outs.

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "grlib/actions/VCoordinateActions.h"
#include "grlib/actions/VParameterCorrectionActions.h"
#include "grlib/actions/VRailGapActions.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VGraphDescription.h"
#include "grlib/elements/VGraphTextElements.h"
#include "grlib/paramdrawing/DrawingIcons.h"
#include "grlib/paramdrawing/VToolBuilder.h"
#include "grlib/providers/VCorrelationInfo.h"

namespace
{
// Handed to the reload action as its confirmation text; it warns that unsaved changes will be
// lost. PlanTools.cpp has its own constant with the same wording, so a new text has to go into
// both.
const wchar_t* const RELOAD_CONFIRMATION = L"Все несохраненные изменения будут отменены.";

// A step of a description: a single-precision number as a whole.
double StepOf(const std::wstring& text)
{
    // The text is read as a float and then widened, so "0.1" yields about 0.1000000015 and not the
    // nearest double. The whole text must be a number: an empty string or trailing characters
    // raise boost::bad_lexical_cast.
    return boost::lexical_cast<float>(text);
}

std::wstring DisplayName(const std::wstring& codeName)
{
    // An unknown code name reaches the lookup as 0, because ParameterCode reports it that way
    // instead of throwing.
    return GetParameterDisplayName(ParameterCode(codeName));
}

// The format needs exactly one placeholder: boost::format throws on a missing or surplus argument,
// so a title with a second one has to use the other overload.
std::wstring Format(const wchar_t* format, const std::wstring& first)
{
    return (boost::wformat(format) % first).str();
}

std::wstring Format(const wchar_t* format, const std::wstring& first, const std::wstring& second)
{
    return (boost::wformat(format) % first % second).str();
}

// "Отбраковать" and "Восстановить" over the selection, with their keys when the tool names them, and the reload
// of the failure marks.
void AddCorruption(const VToolBuilder& tool, const VFunctionText& function)
{
    const std::int32_t code = ParameterCode(function.arguments[0]);
    const std::wstring name = DisplayName(function.arguments[0]);
    // The caller lets through one or three arguments only, so three means that both keys are
    // present: CORRUPT(P) has none, CORRUPT(P,A,B) gives A to the first command and B to the
    // second.
    const bool keyed = function.arguments.size() == 3;
    // Both keys are parsed before the first action is registered. A key text that does not parse
    // therefore throws while the tool has still added nothing to the drawing.
    const VKeyCombination corruptKey = keyed ? ParseKeyCombination(function.arguments[1]) : VKeyCombination{};
    const VKeyCombination restoreKey = keyed ? ParseKeyCombination(function.arguments[2]) : VKeyCombination{};
    const auto text = [&](const wchar_t* verb, const VKeyCombination& key)
    {
        // The base text keeps one %s for the parameter name. With keys, " [%s]" is appended and
        // the two-value Format is chosen, which keeps the number of placeholders equal to the
        // number of values.
        const std::wstring base = std::wstring(verb) + L" параметр '%s'";
        return keyed ? Format((base + L" [%s]").c_str(), name, KeyCombinationToText(key)) : Format(base.c_str(), name);
    };
    const auto& selection = tool.site.selection;
    const auto corrupt =
        std::make_shared<VCorruptParameterAction>(selection, tool.ride, true, code, text(L"Отбраковать", corruptKey));
    const auto restore =
        std::make_shared<VCorruptParameterAction>(selection, tool.ride, false, code, text(L"Восстановить", restoreKey));
    tool.AxesMenu(corrupt);
    tool.AxesMenu(restore);
    // Reloads PRM_CORRUPT rather than the tool's own parameter, so the command does the same
    // whichever parameter the tool names.
    tool.AxesMenu(std::make_shared<VReloadParameterAction>(tool.ride, PRM_CORRUPT, true, RELOAD_CONFIRMATION,
                                                           L"Восстановить отбраковку"));
    if (keyed)
    {
        tool.Key(corrupt, corruptKey);
        tool.Key(restore, restoreKey);
    }
}

// Answers false before anything is built when the keyword is not a gap tool, which lets the next
// group try it.
bool AddGapTool(const VToolBuilder& tool, const VFunctionText& function, const VToolDescription& entry)
{
    const auto& keyword = function.keyword;
    const auto& axes = tool.site.axes;
    if (keyword == L"SHIFT_ZAZOR")
    {
        RequireArguments(function, entry, {1});
        tool.AxesMenu(std::make_shared<VShiftZazorAction>(axes, tool.ride, ParameterCode(function.arguments[0]),
                                                          tool.drawing.GetInputDialog(), entry.name));
    }
    else if (keyword == L"SYNC_ZAZOR_PPR")
    {
        RequireArguments(function, entry, {1});
        tool.AxesMenu(std::make_shared<VSyncZazorPPRAction>(axes, tool.ride, ParameterCode(function.arguments[0]),
                                                            entry.name));
    }
    else if (keyword == L"COPY_ZAZOR")
        tool.AxesMenu(std::make_shared<VCopyZazorAction>(axes, tool.ride, entry.name));
    else
        return false;
    return true;
}

// Each branch checks the argument count before it reads args, so args[1] is never touched for a
// tool that has only one argument. A new branch has to keep that order.
bool AddParameterTool(const VToolBuilder& tool, const VFunctionText& function, const VToolDescription& entry)
{
    const auto& keyword = function.keyword;
    const auto& args = function.arguments;
    const auto& ride = tool.ride;
    const auto& selection = tool.site.selection;
    if (keyword == L"CORRUPT")
    {
        RequireArguments(function, entry, {1, 3});
        AddCorruption(tool, function);
    }
    else if (keyword == L"ALIGN_PARAMETER_MEAN")
    {
        RequireArguments(function, entry, {2});
        // The first argument is the reference and the second is the parameter being corrected, so
        // the title names them in reverse. ALIGN_PARAMETER_MEAN(A,B) reads as correcting B by A
        // within the selection.
        tool.AxesMenu(std::make_shared<VAlignParameterMean>(
            selection, ride, ParameterCode(args[0]), ParameterCode(args[1]),
            Format(L"Корректировать параметр '%s' по параметру '%s' (по выделенному участку)", DisplayName(args[1]),
                   DisplayName(args[0]))));
    }
    else if (keyword == L"ALIGN_PARAMETER")
    {
        RequireArguments(function, entry, {2});
        // Read as a full double, not through StepOf, and before the action exists, so a bad number
        // leaves no menu entry. The title prints it with the stream's default six significant
        // digits: 1520.25 stays as it is, while 1520.1234 shows as 1520.12.
        const double value = boost::lexical_cast<double>(args[1]);
        tool.AxesMenu(std::make_shared<VAlignParameter>(
            selection, ride, ParameterCode(args[0]), value,
            (boost::wformat(L"Сместить параметр '%1%' к '%2%' (по выделенному участку)") % DisplayName(args[0]) %
             value)
                .str()));
    }
    else if (keyword == L"ALIGN_PARAMETER_MEAN_ON_LINES")
    {
        RequireArguments(function, entry, {2});
        tool.AxesMenu(std::make_shared<VAlignParameterMeanOnLines>(
            ride, ParameterCode(args[0]), ParameterCode(args[1]),
            Format(L"Корректировать параметр '%s' по параметру '%s' (по прямым)", DisplayName(args[1]),
                   DisplayName(args[0]))));
    }
    else if (keyword == L"ALIGN_PARAMETER_MEAN_ON_CHECK_SECTIONS")
    {
        RequireArguments(function, entry, {1});
        tool.AxesMenu(std::make_shared<VAlignParameterMeanOnCheckSections>(
            ride, ParameterCode(args[0]),
            Format(L"Корректировать параметр '%s' по контрольным участкам", DisplayName(args[0]))));
    }
    else if (keyword == L"SHIFT_PARAMETER")
    {
        RequireArguments(function, entry, {2});
        // One step serves both directions: SHIFT_PARAMETER(P,0.5) puts +0.5 on Ctrl+Up and -0.5 on
        // Ctrl+Down. The actions are registered by key alone, without a menu entry.
        const double step = StepOf(args[1]);
        const std::int32_t code = ParameterCode(args[0]);
        tool.Key(std::make_shared<VShiftParameterAction>(tool.site.axes, ride, code, step, L"Сдвинуть вверх"),
                 Ctrl(KEY_UP_ARROW));
        tool.Key(std::make_shared<VShiftParameterAction>(tool.site.axes, ride, code, -step, L"Сдвинуть вниз"),
                 Ctrl(KEY_DOWN_ARROW));
    }
    else if (keyword == L"REVERSE_PARAMETER")
    {
        RequireArguments(function, entry, {1});
        tool.AxesMenu(std::make_shared<VReverseParameterAction>(
            ride, ParameterCode(args[0]),
            Format(L"Развернуть порядок измерений параметра '%s'", DisplayName(args[0]))));
    }
    else if (keyword == L"SWAP_PARAMETERS")
    {
        RequireArguments(function, entry, {2});
        tool.AxesMenu(std::make_shared<VSwapParametersAction>(
            tool.site.axes, ride, ParameterCode(args[0]), ParameterCode(args[1]),
            Format(L"Переставить местами параметры %1% и %2%", DisplayName(args[0]), DisplayName(args[1]))));
    }
    else
        return false;
    return true;
}

// A pair of opposite coordinate actions, by the tool's step or, without exactly one argument, by screen steps.
template <class Action>
std::pair<std::shared_ptr<Action>, std::shared_ptr<Action>> CoordinatePair(const VToolBuilder& tool,
                                                                           const VFunctionText& function,
                                                                           const wchar_t* less, const wchar_t* more)
{
    // With one argument the pair gets a fixed step: 0.5 makes -0.5 for the first action and +0.5
    // for the second. The order matters, because the callers unpack the pair as less, then more.
    if (function.arguments.size() == 1)
    {
        const double step = StepOf(function.arguments[0]);
        return {std::make_shared<Action>(tool.ride, -step, less), std::make_shared<Action>(tool.ride, step, more)};
    }
    // A different constructor: -1 and 1 count steps whose length depends on the axes. A tool with
    // several arguments also ends up here, and they are not read.
    return {std::make_shared<Action>(tool.ride, -1, tool.site.axes, less),
            std::make_shared<Action>(tool.ride, 1, tool.site.axes, more)};
}

// Has no description entry to hand to RequireArguments. SHIFT_COORD and SCALE_COORD look at the
// argument count in CoordinatePair, and the other keywords here read no arguments.
bool AddCoordinateTool(const VToolBuilder& tool, const VFunctionText& function)
{
    const auto& keyword = function.keyword;
    const auto& ride = tool.ride;
    if (keyword == L"AUTOCORRECTION" || keyword == L"AUTOCORRECTION_NONLINEAR")
    {
        const bool linear = keyword == L"AUTOCORRECTION";
        const std::shared_ptr<VAction> action = linear ? std::make_shared<VAutocorrectionAction>(ride)
                                                       : std::make_shared<VAutocorrectionNonlinearAction>(ride);
        tool.AxesMenu(action);
        tool.Toolbar(action, linear ? YELLOW_LIGHTNING_XPM : RED_LIGHTNING_XPM);
    }
    else if (keyword == L"FIX_COURSE_DEVIATION")
        tool.AxesMenu(std::make_shared<VFixCourseDeviation>(tool.site.selection, ride,
                                                            L"Корректировать курсовой угол (по выделенному участку)"));
    else if (keyword == L"SHIFT_COORD")
    {
        // The titles spell out the hot keys as plain text, so a change of the Ctrl combinations
        // below needs the titles changed with it.
        const auto [left, right] = CoordinatePair<VShiftCoordinatesAction>(tool, function, L"Сдвинуть влево (Ctrl+L)",
                                                                          L"Сдвинуть вправо (Ctrl+R)");
        tool.Key(left, Ctrl('L'));
        tool.Toolbar(left, SHIFT_LEFT_XPM);
        tool.Key(right, Ctrl('R'));
        tool.Toolbar(right, SHIFT_RIGHT_XPM);
        tool.AxesMenu(std::make_shared<VShiftCoordinatesAction>(ride, tool.drawing.GetInputDialog(), L"Сдвинуть ..."));
    }
    else if (keyword == L"SCALE_COORD")
    {
        const auto [compress, stretch] =
            CoordinatePair<VScaleCoordinatesAction>(tool, function, L"Сжать (Alt -)", L"Растянуть (Alt +)");
        tool.Key(compress, Alt('-'));
        tool.Toolbar(compress, COMPRESS_XPM);
        // The key under "+" without Shift.
        tool.Key(stretch, Alt('='));
        tool.Toolbar(stretch, STRETCH_XPM);
    }
    else if (keyword == L"ALIGN_COORD")
        tool.AxesMenu(std::make_shared<VAlignCoordinatesAction>(ride, L"Установить постоянный шаг измерений"));
    else
        return false;
    return true;
}

void AddCorrelation(const VToolBuilder& tool, const VFunctionText& function, const VToolDescription& entry)
{
    RequireArguments(function, entry, {1, 2});
    const auto& args = function.arguments;
    std::shared_ptr<VTextProvider> provider;
    // One argument compares the same parameter on the active and the reference ride; two arguments
    // compare two parameters inside the active ride.
    if (args.size() == 1)
    {
        // Checked before the reference ride is asked for, since the comparison needs two loaded
        // rides. The error is raised before any element is added.
        if (tool.drawing.GetDataSets().size() < 2)
            LOCATION_ERROR(L"Для расчета коэффициента корреляции требуется два проезда");
        provider = std::make_shared<VCorrelationInfo>(tool.ride, tool.drawing.GetReferenceDataSet(),
                                                      ParameterCode(args[0]));
    }
    else
        provider = std::make_shared<VParameterCorrelationInfo>(tool.ride, ParameterCode(args[0]),
                                                               ParameterCode(args[1]));
    tool.AddElement(std::make_shared<VTextElement>(tool.site.axes->GetArea(), tool.drawing.GetDevice(), provider));
}
} // namespace

bool AddCorrectionTool(const VToolSite& site, const VFunctionText& function, const VToolDescription& tool)
{
    const VToolBuilder builder(site);
    if (function.keyword == L"CORRELATION")
    {
        AddCorrelation(builder, function, tool);
        return true;
    }
    // The first group that knows the keyword ends the chain, and the groups share no keyword, so
    // their order does not affect the result. False from the last one tells AddTool to try the
    // next family.
    return AddGapTool(builder, function, tool) || AddParameterTool(builder, function, tool) ||
           AddCoordinateTool(builder, function);
}
