#pragma once

// IDEAL_COURSE: the course the ride would have on its plan elements, each element a straight line of the
// course between the element's end frames, in radians, one value per frame. Computed on demand, never stored.

#include "calclib/params/VParameter.h"

class VDataSet;

class VIdealCourse : public VParameter
{
public:
    // model: the elements come from the model curves, else from the curve marking.
    explicit VIdealCourse(bool model = true) : model(model) {}

    // True at once when loaded; false with "Необходимый параметр не загружен" when COURSE, ABS_COORD or the plan
    // elements are missing.
    bool Load(VDataSet& dataSet);

    bool IsModel() const { return model; }

private:
    bool model;
};
