#include "calclib/norms/DegreeNormModel.h"

#include "calclib/options/VDetectOptions.h"

bool IsCP617InForce()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance()).IsInstructionCP617();
}
