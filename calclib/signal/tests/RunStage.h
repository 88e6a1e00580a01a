#pragma once

// Test support of the signal stages: one stage run over its inputs to the end of data.

#include <vector>

#include "baselib/dataflow/VDataProcessor.h"

// Puts every input into the stage, ends the data (Clear, then Flush) and drains the output.
template <typename Inputs, typename In, typename Out>
std::vector<Out> RunStage(VQueuedDataProcessor<In, Out>& stage, const Inputs& inputs)
{
    for (const In& input : inputs)
        stage.Put(input);
    stage.Clear();
    stage.Flush();
    std::vector<Out> found;
    for (; !stage.IsEmpty(); stage.Pop())
        found.push_back(stage.Front());
    return found;
}
