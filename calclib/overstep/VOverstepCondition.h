#pragma once

// The test that decides whether a measured value, together with the length of the run it would join,
// belongs to an overstep; and the combinators that join such tests. Conditions are small value objects that keep
// no state between tests; a composite holds copies of its members and evaluates them in template-argument order,
// stopping as soon as the answer is known.

#include <tuple>
#include <utility>

class VOverstepCondition
{
public:
    virtual ~VOverstepCondition() = default;
    // length: metres from the first point of the run to the point being tested.
    virtual bool Test(double value, double length) const = 0;
};

// True when every member holds; a member after the first false one is not evaluated.
template <class... Conditions> class VAllOfCondition : public VOverstepCondition
{
public:
    explicit VAllOfCondition(Conditions... members) : members(std::move(members)...) {}

    bool Test(double value, double length) const override
    {
        return std::apply([&](const auto&... member) { return (member.Test(value, length) && ...); }, members);
    }

private:
    std::tuple<Conditions...> members;
};

// True when the first member holds, else the answer of the second.
template <class First, class Second> class VAnyOfCondition : public VOverstepCondition
{
public:
    VAnyOfCondition(First first, Second second) : first(std::move(first)), second(std::move(second)) {}

    bool Test(double value, double length) const override
    {
        return first.Test(value, length) || second.Test(value, length);
    }

private:
    First first;
    Second second;
};

template <class Condition> class VNotCondition : public VOverstepCondition
{
public:
    explicit VNotCondition(Condition member) : member(std::move(member)) {}

    bool Test(double value, double length) const override { return !member.Test(value, length); }

private:
    Condition member;
};
