/*
 * Checks that a singleton refuses checked access until its flag is set and that threads share one
 * object. Flags last for the whole process, so each test has a class of its own.
 */
#include "baselib/singleton/VSingleton.h"

#include "baselib/threads/tests/VTestThread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
class VCounterSingleton : public VSingleton<VCounterSingleton>
{
public:
    static constexpr const char* SingletonClassName = "VCounterSingleton";
    int value = 0;
};

class VOtherSingleton : public VSingleton<VOtherSingleton>
{
public:
    static constexpr const char* SingletonClassName = "VOtherSingleton";
};
} // namespace

TEST(Singleton, CheckedAccessFailsUntilInitialised)
{
    try
    {
        VOtherSingleton::CheckInitialized(VOtherSingleton::Instance());
        FAIL() << "no error for an object that was never filled";
    }
    catch (const std::runtime_error& error)
    {
        const std::string text = error.what();
        // The message comes first and the source place follows it after a space.
        EXPECT_EQ(0u, text.find("Object class VOtherSingleton is not initialaized. "));
        EXPECT_NE(std::string::npos, text.find("VSingleton.cpp:"));
    }
    VOtherSingleton::SetInitialized();
    EXPECT_EQ(&VOtherSingleton::Instance(), &VOtherSingleton::CheckInitialized(VOtherSingleton::Instance()));
}

TEST(Singleton, EveryThreadGetsTheSameObject)
{
    // Each thread writes only its own slot, so the vector needs no lock; the joins below make the
    // slots readable here.
    std::vector<VCounterSingleton*> seen(8, nullptr);
    std::vector<VTestThread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &VCounterSingleton::Instance(); });
    for (VTestThread& thread : threads)
        thread.Join();
    for (const auto* object : seen)
        EXPECT_EQ(&VCounterSingleton::Instance(), object);
    // Creating the object through Instance() does not mark it initialised; only SetInitialized
    // does.
    EXPECT_FALSE(VCounterSingleton::IsInitialized());
}
