#pragma once

// The tests that need root for all or part of their work: another user's files, a file system or a network of their
// own, an immutable folder. They carry the label root (ROOT of tg_add_test): CI runs them as root and every other
// test as a user who is not root.

#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

// Whether this process is not root, so that a test passes over the work that needs root (skips, or leaves out the
// case) and says why. Where the tests of the label root run apart, as root (TG_ROOT_TESTS_APART set, as CI sets it
// for its run of the other tests as a user who is not root), a test that asks here as another user has no label root
// and would never run that work: that fails it.
inline bool LacksRoot()
{
    if (::geteuid() == 0)
        return false;
    const char* apart = std::getenv("TG_ROOT_TESTS_APART");
    if (apart != nullptr && *apart != '\0')
        ADD_FAILURE() << "this test needs root for some of its work: name it in ROOT of its tg_add_test, so that it "
                         "runs as root";
    return true;
}
