#pragma once

// Parameter expressions: a new parameter array of a ride derived from the ride's parameters by nested
// function calls, such as MEAN(WIDTH,10), SUM(MEAN(WIDTH,10),SKO(LEVEL,10)) or SPEED(1). The language has
// no operators, only calls; an operand is a parameter key or a nested call, a number is written with a
// decimal point and without blanks.
//
// The parser works on one ride data set that the caller keeps alive. It has the data set load every
// parameter the expression names (they stay loaded), keeps every array it computes until it is destroyed,
// and copies the final values and corrupt flags into the caller's output array.
//
// Every error of a calculation, the parser's own and those of the computations it runs, reaches the caller
// as one VFunctionParserError (a std::runtime_error) whose text is the message followed by the source
// location and which also tells the character offset in the expression of the call or argument at fault.
// The output is left as it was when a calculation fails.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class VDataSet;
class VParameter;

class VFunctionParserError : public std::runtime_error
{
public:
    VFunctionParserError(const std::string& text, std::size_t position)
        : std::runtime_error(text), position(position)
    {
    }
    // Offset in the expression, characters from 0.
    std::size_t GetPosition() const { return position; }

private:
    std::size_t position;
};

// One call of an expression: its operands and numbers, and the array that holds its value. Operands and
// result are not owned.
struct VFunctionNode
{
    std::wstring name;
    VParameter* operand1 = nullptr;
    VParameter* operand2 = nullptr;
    VParameter* operand3 = nullptr;
    VParameter* result = nullptr;
    double number1 = 0;
    double number2 = 0;
    // Offset of the call in the expression.
    std::size_t position = 0;
};

class VFunctionParser
{
public:
    // Calls nested deeper than this are refused: an expression comes from a user's file.
    static constexpr std::size_t MAX_DEPTH = 64;

    // Has the data set load ABS_COORD when it is not loaded.
    explicit VFunctionParser(VDataSet& dataSet);
    VFunctionParser(const VFunctionParser&) = delete;
    VFunctionParser& operator=(const VFunctionParser&) = delete;
    // Releases the computed arrays, the last created first.
    ~VFunctionParser();

    // Parses and evaluates the expression and writes the result into output: as many points as the result,
    // its values and corrupt flags. Throws VFunctionParserError, never anything else.
    void Calculate(const std::wstring& expression, VParameter& output);

    // The arguments of an argument text, split at the commas outside brackets; empty arguments are dropped.
    // offset is the text's place in the expression; each argument's offset is appended to offsets when given.
    static std::vector<std::wstring> SplitArguments(const std::wstring& text, std::size_t offset = 0,
                                                    std::vector<std::size_t>* offsets = nullptr);

private:
    void Parse(const std::wstring& text, std::size_t offset, std::size_t depth);
    void Evaluate(VFunctionNode& node);
    VParameter& DataSetParameter(std::int32_t code, std::size_t position);
    VParameter& NewArray();

    VDataSet& dataSet;
    std::vector<VFunctionNode> nodes;
    std::vector<std::unique_ptr<VParameter>> arrays;
};
