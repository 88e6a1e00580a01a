/*
 * Answers whether ЦП-617 is in force through a reading kept per thread and filled by the lambda.
 */
#include "calclib/norms/DegreeNormModel.h"

#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VOptionReading.h"

bool IsCP617InForce()
{
    thread_local VOptionReading<bool> inForce;
    return inForce.Get([] { return VDetectOptions::CheckInitialized(VDetectOptions::Instance()).IsInstructionCP617(); });
}
