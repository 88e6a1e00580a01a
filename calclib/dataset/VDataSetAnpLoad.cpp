// The unbalanced acceleration of a train category from the measurement (ANP_REAL) and from the model curves
// (ANP_MODEL_PSP), its rate of change (PSI_REAL) and the climbing speed (CLIMBING_SPEED): their loading and the
// getters of the category members. A category's member is made on its first load and stays in its map even when
// the computation fails; the loaded-code map records the code, not the category.

#include <initializer_list>
#include <memory>

#include "baselib/strlib/VException.h"
#include "baselib/types/VSpeeds.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VAnpModel.h"
#include "calclib/dataset/VAnpReal.h"
#include "calclib/dataset/VClimbingSpeed.h"
#include "calclib/dataset/VDataSet.h"

namespace
{
template <class T> T& CategoryMember(std::map<std::uint16_t, std::shared_ptr<T>>& map, std::uint16_t category)
{
    std::shared_ptr<T>& member = map[category];
    if (!member)
        member = std::make_shared<T>();
    return *member;
}
} // namespace

VParameter& VDataSet::GetPsiParameter(std::uint16_t category)
{
    if (auto found = psiReal.find(category); found != psiReal.end())
        return *found->second;
    throw VSimpleException(L"Некорректный код параметра",
                           L"Скорость нарастания Анп для скорости " + SpeedCategoryText(category));
}

VAnpModel& VDataSet::GetAnpModel(std::uint16_t category)
{
    if (auto found = anpModel.find(category); found != anpModel.end())
        return *found->second;
    throw VSimpleException(L"Некорректный код параметра", L"Модельное Анп для скорости " + SpeedCategoryText(category));
}

bool VDataSet::LoadAnpRow(std::int32_t code, std::uint16_t category, std::wstring& detail, bool& keepText)
{
    switch (code)
    {
    case PRM_ANP_REAL:
    {
        if (!LoadInputs({PRM_ABS_COORD, PRM_CURV_FROM_KURS, PRM_PLAN_ELEM_LIST, PRM_LEVEL}, keepText))
            return false;
        DependOnAprinfo(aprinfo);
        VAnpReal& anp = CategoryMember(anpReal, category);
        const bool ok = anp.Load(*this, category);
        detail = anp.message;
        return ok;
    }
    case PRM_ANP_MODEL_PSP:
    {
        if (!LoadInputs({PRM_ABS_COORD}, keepText))
            return false;
        DependOnAprinfo(aprinfo);
        VAnpModel& model = CategoryMember(anpModel, category);
        const bool ok = model.Load(*this, category);
        detail = model.message;
        return ok;
    }
    case PRM_PSI_REAL:
    {
        if (!Load(PRM_ANP_REAL, category))
        {
            keepText = true;
            return false;
        }
        DependOnAprinfo(aprinfo);
        VPsiReal& psi = CategoryMember(psiReal, category);
        const bool ok = psi.Load(*this, category);
        detail = psi.message;
        return ok;
    }
    case PRM_CLIMBING_SPEED:
    {
        if (!LoadInputs({PRM_ABS_COORD, PRM_LEVEL}, keepText))
            return false;
        auto& climbing = static_cast<VClimbingSpeed&>(GetParameter(code));
        const bool ok = climbing.Load(*this);
        detail = climbing.message;
        return ok;
    }
    default:
        break;
    }
    detail = L"Неизвестный параметр";
    return false;
}
