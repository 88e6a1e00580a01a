// Parsing and evaluation of parameter expressions.

#include "calclib/dataset/VFunctionParser.h"

#include <boost/lexical_cast.hpp>
#include <cmath>
#include <cwctype>
#include <functional>
#include <map>
#include <optional>

#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/SpeedDependedBase.h"
#include "calclib/signal/VFIRFilter.h"
#include "calclib/signal/VParameterFunctions.h"
#include "calclib/signal/VWindowStatistics.h"

namespace
{

[[noreturn]] void Fail(const std::wstring& message, std::size_t position, const char* file, int line)
{
    throw VFunctionParserError(LocationErrorText(message, file, line), position);
}

// A macro, so that the file and line in the text are those of the place that raises the error; a
// function would report its own.
#define PARSER_ERROR(message, position) Fail((message), (position), __FILE__, __LINE__)

std::wstring WithArgument(const wchar_t* format, const std::wstring& argument)
{
    std::wstring text(format);
    // The format must hold %1%: without it find gives npos and replace throws std::out_of_range.
    // Only the first one is filled.
    text.replace(text.find(L"%1%"), 3, argument);
    return text;
}

// The text between the first and the last character that is not white space, and its offset.
struct VTrimmed
{
    std::wstring text;
    std::size_t offset = 0;
};

VTrimmed Trim(const std::wstring& text, std::size_t offset)
{
    std::size_t a = 0;
    std::size_t b = text.size();
    while (a < b && std::iswspace(text[a]))
        ++a;
    while (b > a && std::iswspace(text[b - 1]))
        --b;
    // The new offset keeps error positions right after the cut: "  ABS " at offset 4 gives "ABS"
    // at offset 6. White space alone gives an empty text.
    return {text.substr(a, b - a), offset + a};
}

// The arguments of a function, operands (parameter keys or calls) before numbers.
struct VSignature
{
    int operands = 0;
    int numbers = 0;
};

const std::map<std::wstring, VSignature>& Signatures()
{
    // Parse refuses a name that isn't here, so a new function needs a row in this table as well as
    // one in Computations, and its counts must cover the operands and numbers its computation
    // reads. PARAMETER has no row because Parse handles it before the lookup.
    static const std::map<std::wstring, VSignature> table{
        {L"ABS", {1, 0}},
        {L"PK_SKO", {1, 0}},
        {L"CUSTOM_FIR", {1, 0}},
        {L"RICH_TO_RADIUS_SDMI", {1, 0}},
        {L"RICH_TO_CURV_SDMI", {1, 0}},
        {L"SPECTRUM", {1, 0}},
        {L"PHASE", {1, 0}},
        {L"MEAN", {1, 1}},
        {L"SMA", {1, 1}},
        {L"APPROX", {1, 1}},
        {L"VAR_MEAN", {1, 1}},
        {L"AWMA", {1, 1}},
        {L"DWTF", {1, 1}},
        {L"SKO", {1, 1}},
        {L"SNR", {1, 1}},
        {L"MEDIAN", {1, 1}},
        {L"MIN", {1, 1}},
        {L"MIN_ABS", {1, 1}},
        {L"TIME_MEAN", {1, 1}},
        {L"TIME_SKO", {1, 1}},
        {L"TIME_RANGE", {1, 1}},
        {L"OTVOD", {1, 1}},
        {L"DEFLECTION", {1, 1}},
        {L"CURVATURE", {1, 1}},
        {L"DERIVATE", {1, 1}},
        {L"INTEGRATE", {1, 1}},
        {L"DERIVATE2", {1, 1}},
        {L"RANGE", {1, 1}},
        {L"LOW_PASS_SINC", {1, 1}},
        {L"HIGH_PASS_SINC", {1, 1}},
        {L"LOW_PASS_GAUSS", {1, 1}},
        {L"HIGH_PASS_GAUSS", {1, 1}},
        {L"BAND_PASS_SINC", {1, 2}},
        {L"BAND_STOP_SINC", {1, 2}},
        {L"BAND_PASS_GAUSS", {1, 2}},
        {L"BAND_STOP_GAUSS", {1, 2}},
        {L"SUM", {2, 0}},
        {L"DIFF", {2, 0}},
        {L"MULT", {2, 0}},
        {L"COALESCE", {2, 0}},
        {L"GEO_SUM", {2, 0}},
        {L"GEO_SUM3", {3, 0}},
        {L"SCALE", {1, 1}},
        {L"POW", {1, 1}},
        {L"SHIFT", {1, 1}},
        {L"SPEED", {0, 1}},
    };
    return table;
}

// What a computation of one node works with.
struct VCallContext
{
    VFunctionNode& node;
    VParameter& r;
    VAbsCoordData& c;
    VParameter& s;
    VAprinfo& a;

    // The pointers are followed without a check. Parse fills as many operands as the signature
    // counts, so a computation may use o2 or o3 only when its row has two or three.
    VParameter& o() const { return *node.operand1; }
    VParameter& o2() const { return *node.operand2; }
    VParameter& o3() const { return *node.operand3; }
    double n() const { return node.number1; }
    double n2() const { return node.number2; }
    double step() const { return c.GetMeanStep(); }
};

using VComputation = std::function<void(const VCallContext&)>;

template <class Kernel> VComputation Filter1()
{
    // The kernel takes the mean coordinate step divided by the number of the expression: a step of
    // 0.25 and a number of 25 give 0.01.
    return [](const VCallContext& x)
    { VParameterFunctions::ApplyFilter(x.o(), x.c, std::make_shared<const Kernel>(x.step() / x.n()), x.r); };
}

template <class Kernel> VComputation Filter2()
{
    return [](const VCallContext& x)
    {
        // The second number comes first: with a step of 0.25 and the numbers 10 and 50 the kernel
        // gets 0.25 / 50 = 0.005, then 0.25 / 10 = 0.025. An expression that names the smaller
        // number first thus hands the kernel rising values.
        VParameterFunctions::ApplyFilter(x.o(), x.c, std::make_shared<const Kernel>(x.step() / x.n2(), x.step() / x.n()),
                                         x.r);
    };
}

VSpeedAtCoord GreatestSetSpeed(const VAprinfo& a)
{
    // Holds a reference to the a-priori data, so the function must not outlive them.
    return [&a](double x) { return a.GetSpeeds(x).GetMaxSpeed(); };
}

const std::map<std::wstring, VComputation>& Computations()
{
    using W = VWindowStatistics;
    using P = VParameterFunctions;
    using X = const VCallContext&;
    static const std::map<std::wstring, VComputation> table{
        {L"ABS", [](X x) { P::CalcAbs(x.o(), x.r); }},
        {L"PK_SKO",
         [](X x)
         {
             const VAprinfo& a = x.a;
             W::CalcPicketSko(x.o(), x.r, x.c,
                              [&a](double coord) -> std::optional<VPicketSpan>
                              {
                                  const VPicket picket = a.GetPicket(coord);
                                  if (picket.size == 0)
                                      return std::nullopt;
                                  return VPicketSpan{picket.base, picket.end};
                              });
         }},
        {L"CUSTOM_FIR", [](X x) { P::ApplyFilter(x.o(), x.c, std::make_shared<const VCustomFIR>(), x.r); }},
        {L"RICH_TO_RADIUS_SDMI", [](X x) { P::RichToRadiusSdmi(x.o(), x.r); }},
        {L"RICH_TO_CURV_SDMI", [](X x) { P::RichToCurvSdmi(x.o(), x.r); }},
        {L"MEAN", [](X x) { W::CalcMean(x.o(), x.n(), x.r, x.c); }},
        {L"SMA", [](X x) { W::CalcMean(x.o(), x.n(), x.r, x.c); }},
        {L"VAR_MEAN",
         [](X x)
         {
             static const ANP_BASE anp;
             static const JAGGY_BASE jaggy;
             static const ACCELERATION_BASE acceleration;
             // The number picks the base here: 2 takes jaggy, 3 acceleration and every other value
             // anp. The fraction is cut first, so 2.9 still means 2.
             const auto kind = std::trunc(x.n());
             const SPEED_DEPENDED_BASE& base =
                 kind == 2 ? static_cast<const SPEED_DEPENDED_BASE&>(jaggy)
                           : (kind == 3 ? static_cast<const SPEED_DEPENDED_BASE&>(acceleration) : anp);
             P::CalcVarMean(x.o(), x.r, x.c, base, GreatestSetSpeed(x.a));
         }},
        {L"AWMA", [](X x) { W::CalcAwma(x.o(), x.n(), x.r, x.c); }},
        {L"DWTF", [](X x) { P::CalcDwtf(x.o(), x.n(), x.r); }},
        {L"SKO", [](X x) { W::CalcSko(x.o(), x.n(), x.r, x.c); }},
        {L"SNR", [](X x) { W::CalcSnr(x.o(), x.n(), x.r, x.c); }},
        {L"MEDIAN", [](X x) { W::CalcMedian(x.o(), x.n(), x.r, x.c); }},
        {L"MIN", [](X x) { W::CalcMin(x.o(), x.n(), x.r, x.c); }},
        {L"MIN_ABS", [](X x) { W::CalcMinAbs(x.o(), x.n(), x.r, x.c); }},
        {L"TIME_MEAN", [](X x) { W::CalcTimeMean(x.o(), x.n(), x.r, x.c, x.s); }},
        {L"TIME_SKO", [](X x) { W::CalcTimeSko(x.o(), x.n(), x.r, x.c, x.s); }},
        {L"TIME_RANGE", [](X x) { W::CalcTimeRange(x.o(), x.n(), x.r, x.c, x.s); }},
        {L"OTVOD", [](X x) { P::CalcOtvod(x.o(), x.n(), x.r, x.c); }},
        {L"DEFLECTION", [](X x) { P::CalcDeflection(x.o(), x.n(), x.r, x.c); }},
        {L"CURVATURE", [](X x) { P::CalcCurvature(x.o(), x.n(), x.r, x.c); }},
        {L"DERIVATE", [](X x) { P::CalcDerivative(x.o(), x.n(), x.r, x.c); }},
        {L"INTEGRATE", [](X x) { P::CalcIntegral(x.o(), x.n(), x.r, x.c); }},
        {L"DERIVATE2", [](X x) { P::CalcSecondDerivative(x.o(), x.n(), x.r, x.c); }},
        {L"RANGE", [](X x) { W::CalcRange(x.o(), x.n(), x.r, x.c); }},
        {L"LOW_PASS_SINC", Filter1<VLowPassSinc>()},
        {L"HIGH_PASS_SINC", Filter1<VHighPassSinc>()},
        {L"LOW_PASS_GAUSS", Filter1<VLowPassGauss>()},
        {L"HIGH_PASS_GAUSS", Filter1<VHighPassGauss>()},
        {L"BAND_PASS_SINC", Filter2<VBandPassSinc>()},
        {L"BAND_STOP_SINC", Filter2<VBandStopSinc>()},
        {L"BAND_PASS_GAUSS", Filter2<VBandPassGauss>()},
        {L"BAND_STOP_GAUSS", Filter2<VBandStopGauss>()},
        {L"SUM", [](X x) { P::CalcSum(x.o(), x.o2(), x.r); }},
        {L"DIFF", [](X x) { P::CalcDiff(x.o(), x.o2(), x.r); }},
        {L"MULT", [](X x) { P::CalcMult(x.o(), x.o2(), x.r); }},
        {L"COALESCE", [](X x) { P::Coalesce(x.o(), x.o2(), x.r); }},
        {L"GEO_SUM", [](X x) { P::CalcGeoSum(x.o(), x.o2(), x.r); }},
        {L"GEO_SUM3", [](X x) { P::CalcGeoSum3(x.o(), x.o2(), x.o3(), x.r); }},
        {L"SCALE", [](X x) { P::Scale(x.o(), x.r, x.n()); }},
        {L"POW", [](X x) { P::Pow(x.o(), x.r, x.n()); }},
        {L"SHIFT", [](X x) { P::Shift(x.o(), x.r, x.n()); }},
        {L"SPEED",
         [](X x) { P::FillSpeedParameter(x.a, x.r, x.c, static_cast<int>(std::trunc(x.n()))); }},
    };
    return table;
}

// Runs a step of the calculation; an error of the parts it calls becomes the parser's error at the position,
// with the text it had.
template <typename Step> auto Guarded(std::size_t position, Step step) -> decltype(step())
{
    try
    {
        return step();
    }
    catch (const VFunctionParserError&)
    {
        // A parser error from deeper down already has the exact position; wrapping it again would
        // replace that with the outer one.
        throw;
    }
    catch (...)
    {
        throw VFunctionParserError(WStringToString(CurrentErrorText(VErrorText::FullText)), position);
    }
}

} // namespace

VFunctionParser::VFunctionParser(VDataSet& dataSet) : dataSet(dataSet)
{
    // NewArray sizes each result by the coordinate count and the computations take the
    // coordinates, so they are loaded before any expression is read.
    if (!dataSet.IsLoaded(PRM_ABS_COORD))
        dataSet.Load(PRM_ABS_COORD);
}

VFunctionParser::~VFunctionParser()
{
    // Frees the results from the last to the first. Calculate does not free them, so a parser used
    // for many expressions keeps the arrays of each until it goes.
    while (!arrays.empty())
        arrays.pop_back();
}

void VFunctionParser::Calculate(const std::wstring& expression, VParameter& output)
{
    nodes.clear();
    try
    {
        // On success Parse leaves one node on the stack: those of nested calls are taken off by
        // their callers. Its result points into arrays or the data set.
        Parse(expression, 0, 1);
        const VFunctionNode node = nodes.back();
        nodes.pop_back();
        const VParameter& f = *node.result;
        Guarded(0,
                [&]
                {
                    // Values and corrupt marks are copied, since the result belongs to the parser
                    // or to the data set and the caller's array must not depend on either.
                    output.Create(f.GetCount(), 0, 0.0f);
                    for (std::uint64_t i = 0; i < f.GetCount(); ++i)
                    {
                        output.GetItem(i) = f.GetItem(i);
                        output.SetCorrupt(i, f.IsCorrupt(i));
                    }
                    output.ResetCaches();
                });
    }
    catch (const VFunctionParserError&)
    {
        nodes.clear();
        throw;
    }
    catch (...)
    {
        nodes.clear();
        // Reached by an exception that no Guarded step has turned into a parser error; its own
        // text is not kept, and the position is 0.
        PARSER_ERROR(L"Не удалось вычислить выражение", 0);
    }
}

std::vector<std::wstring> VFunctionParser::SplitArguments(const std::wstring& text, std::size_t offset,
                                                          std::vector<std::size_t>* offsets)
{
    std::vector<std::wstring> arguments;
    std::size_t start = 0;
    auto add = [&](std::size_t from, std::size_t count)
    {
        arguments.push_back(text.substr(from, count));
        if (offsets != nullptr)
            offsets->push_back(offset + from);
    };
    while (start < text.size())
    {
        const std::size_t comma = text.find(L',', start);
        if (comma == std::wstring::npos)
        {
            add(start, text.size() - start);
            break;
        }
        const std::size_t open = text.find(L'(', start);
        // A bracket before the next comma means the argument is a call, whose own commas must not
        // split it. In "SUM(A,B),3" the first comma is at 5 and the bracket at 3; the depth
        // returns to 0 at 7, so "SUM(A,B)" is taken with offset 0 and, past the comma at 8, "3"
        // with offset 9.
        if (open != std::wstring::npos && open < comma)
        {
            std::size_t depth = 1;
            std::size_t k = open + 1;
            for (; k < text.size(); ++k)
            {
                if (text[k] == L'(')
                    ++depth;
                else if (text[k] == L')' && --depth == 0)
                    break;
            }
            if (k >= text.size())
                PARSER_ERROR(WithArgument(L"Отсутствует закрывающая скобка: %1%", text.substr(start)), offset + start);
            add(start, k + 1 - start);
            start = k + 1;
            if (start < text.size() && text[start] == L',')
                ++start;
            continue;
        }
        // An empty argument is skipped, not reported: "A,,5" gives "A" and "5". The count check in
        // Parse works on what is left.
        if (comma > start)
            add(start, comma - start);
        start = comma + 1;
    }
    return arguments;
}

void VFunctionParser::Parse(const std::wstring& text, std::size_t offset, std::size_t depth)
{
    // Bounds the recursion. Calculate starts at 1, so MAX_DEPTH levels of calls pass and the next
    // one is refused before it is read.
    if (depth > MAX_DEPTH)
        PARSER_ERROR(L"Слишком глубокая вложенность функций (более " + std::to_wstring(MAX_DEPTH) + L")", offset);
    // The first opening and the last closing bracket enclose the arguments of the outer call: in
    // "SUM(ABS(A),B)" they are at 3 and 12, and "ABS(A),B" goes on with offset 4.
    const std::size_t open = text.find(L'(');
    const std::size_t close = text.rfind(L')');
    if (close != std::wstring::npos && (open == std::wstring::npos || close < open))
        PARSER_ERROR(WithArgument(L"Неверная расстановка скобок: %1%", Trim(text, 0).text), offset + close);
    VTrimmed name = Trim(text.substr(0, open), offset);
    VTrimmed arguments;
    if (open != std::wstring::npos)
    {
        const std::size_t end = close == std::wstring::npos ? text.size() : close;
        arguments = Trim(text.substr(open + 1, end - open - 1), offset + open + 1);
    }
    VFunctionNode node;
    node.name = name.text;
    node.position = name.offset;

    auto keyCode = [&](const std::wstring& key, std::size_t position)
    {
        const std::int32_t code = Guarded(position, [&] { return GetParameterIdByCodeName(key); });
        if (code == 0)
            PARSER_ERROR(WithArgument(L"Неизвестный параметр: %1%", arguments.text), position);
        return code;
    };

    if (node.name == L"PARAMETER")
    {
        const std::int32_t code = keyCode(arguments.text, arguments.offset);
        // Points at the data set's own array, with no copy and no entry in arrays, so nothing may
        // write through this result.
        node.result = &DataSetParameter(code, arguments.offset);
        nodes.push_back(node);
        return;
    }
    const auto signature = Signatures().find(node.name);
    if (signature == Signatures().end())
        PARSER_ERROR(WithArgument(L"Неизвестная функция: %1%", node.name), node.position);

    std::vector<std::size_t> offsets;
    const std::vector<std::wstring> parts = SplitArguments(arguments.text, arguments.offset, &offsets);
    const VSignature expected = signature->second;
    if (parts.size() != static_cast<std::size_t>(expected.operands + expected.numbers))
        PARSER_ERROR(WithArgument(L"Неверное количество параметров функции: %1%", node.name), node.position);

    // The argument index picks the field to fill. For BAND_PASS_SINC, with one operand and two
    // numbers, argument 0 goes to operand1, 1 to number1 and 2 to number2.
    VParameter** operands[] = {&node.operand1, &node.operand2, &node.operand3};
    double* numbers[] = {&node.number1, &node.number2};
    for (std::size_t k = 0; k < parts.size(); ++k)
    {
        const std::wstring& part = parts[k];
        if (k < static_cast<std::size_t>(expected.operands))
        {
            if (part.find(L'(') != std::wstring::npos)
            {
                // The nested call is parsed and computed in full before this one goes on, and
                // leaves its node on top. The array outlives the node taken off, since it belongs
                // to arrays or to the data set.
                Parse(part, offsets[k], depth + 1);
                *operands[k] = nodes.back().result;
                nodes.pop_back();
            }
            else
            {
                *operands[k] = &DataSetParameter(keyCode(part, offsets[k]), offsets[k]);
            }
            continue;
        }
        double value = 0;
        try
        {
            value = StringToDouble(part);
        }
        catch (const boost::bad_lexical_cast&)
        {
            PARSER_ERROR(WithArgument(L"Неверное числовое значение: %1%", part), offsets[k]);
        }
        // The conversion may accept text such as inf or nan, which would spread through the whole
        // result.
        if (!std::isfinite(value))
            PARSER_ERROR(WithArgument(L"Неверное числовое значение: %1%", part), offsets[k]);
        *numbers[k - expected.operands] = value;
    }
    // The operands are ready by now, so the innermost call is computed first. The node is pushed
    // afterwards because the stack takes a copy, which needs the result that Evaluate sets.
    Guarded(node.position, [&] { Evaluate(node); });
    nodes.push_back(node);
}

void VFunctionParser::Evaluate(VFunctionNode& node)
{
    // The set speed, the pickets and the speed-dependent bases come from the a-priori data; a lost one refuses the
    // expression with its block's text instead of computing it from nothing.
    dataSet.RequireInputs({PRM_SPEED, PRM_APRINFO});
    // Each call writes to an array of its own, so a computation does not overwrite its operand,
    // which can be the data set's own series.
    VParameter& r = NewArray();
    node.result = &r;
    const auto computation = Computations().find(node.name);
    // SPECTRUM, PHASE and APPROX have no computation: their value stays all zero.
    if (computation == Computations().end())
        return;
    computation->second(
        VCallContext{node, r, dataSet.GetAbsCoord(), dataSet.GetParameter(PRM_SPEED), dataSet.GetAprinfo()});
}

VParameter& VFunctionParser::DataSetParameter(std::int32_t code, std::size_t position)
{
    // The return type is written out: without it the lambda would return a copy, not the data
    // set's array whose address Parse keeps.
    return Guarded(position,
                   [&]() -> VParameter&
                   {
                       if (!dataSet.IsLoaded(code))
                           dataSet.RequireInputs({code});
                       return dataSet.GetParameter(code);
                   });
}

VParameter& VFunctionParser::NewArray()
{
    auto array = std::make_unique<VParameter>();
    // As long as the coordinates, so that item i of each result belongs to coordinate i.
    array->Create(dataSet.GetAbsCoord().GetCount(), 0, 0.0f);
    // Parse keeps plain pointers to these arrays. They stay right when the vector grows, because
    // only the unique_ptr moves, not the parameter.
    arrays.push_back(std::move(array));
    return *arrays.back();
}
