#pragma once

// The race of a clearing with another program that clears the same entries meanwhile: a tree made from a seed
// (nested folders, Cyrillic names with spaces, files of a few bytes) and a thread that removes random entries of it,
// files and whole folders, from the moment the clearing starts. Whatever the interleaving, the clearing must take
// what went as removed; the remover counts what it removed while the clearing ran, so that a test can tell the race
// took place, and a test races seeds until one clearing met a removal (RaceSeeds).

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"

struct VRaceTree
{
    std::vector<std::filesystem::path> folders;
    std::vector<std::filesystem::path> files;
};

// Makes below root (which exists) a tree of the seed: folders three deep at most, files in each; the names of the
// files end as the filter gives them (".part", "" and others), so that a clearing of some of them has its own.
inline VRaceTree MakeRaceTree(const std::filesystem::path& root, unsigned seed, std::size_t fileCount = 240,
                              const std::vector<std::string>& endings = {".pdf", ".part", ""})
{
    static const char* const words[] = {"отчёт", "лента ГРК", "км 12", "Графики", "ёлка", "путь 2 А", "data"};
    std::mt19937 random(seed);
    VRaceTree tree;
    std::vector<std::filesystem::path> places = {root};
    for (std::size_t n = 0; n < fileCount; ++n)
    {
        const std::filesystem::path& place = places[random() % places.size()];
        const std::string name = std::string(words[random() % std::size(words)]) + " " + std::to_string(n);
        if (random() % 8 == 0 &&
            std::distance(root.begin(), root.end()) + 3 > std::distance(place.begin(), place.end()))
        {
            std::filesystem::create_directories(place / name);
            tree.folders.push_back(place / name);
            places.push_back(place / name);
            continue;
        }
        const std::filesystem::path file = place / (name + endings[random() % endings.size()]);
        std::ofstream(file) << (random() % 2 == 0 ? "" : "%PDF-1.5");
        tree.files.push_back(file);
    }
    return tree;
}

// Removes entries of the tree in an order of the seed, each a file or a folder whole, on a thread of its own: it
// starts when Start is called and stops when every chosen entry is gone or Stop is called.
class VRaceRemover
{
public:
    VRaceRemover(const VRaceTree& tree, unsigned seed)
    {
        std::mt19937 random(seed);
        chosen = tree.files;
        chosen.insert(chosen.end(), tree.folders.begin(), tree.folders.end());
        std::shuffle(chosen.begin(), chosen.end(), random);
        chosen.resize(chosen.size() / 2);
        thread = VTestThread([this] { Remove(); }, "the remover of the race");
    }
    VRaceRemover(const VRaceRemover&) = delete;
    VRaceRemover& operator=(const VRaceRemover&) = delete;
    ~VRaceRemover() { Stop(); }

    void Start() { started = true; }
    // Stops the remover; the removals it made while the clearing ran (between Start and Stop).
    std::size_t Stop()
    {
        stopped = true;
        started = true;
        thread.Join();
        return removedMeanwhile;
    }
    // The removals begun so far, and those made: a removal made by a later look at Made than Begun's count of a
    // former look was begun and made wholly between the two looks.
    std::size_t Begun() const { return begun; }
    std::size_t Made() const { return removedMeanwhile; }
    // Starts the remover and runs the clearing: whether a removal was begun and made while it ran. The remover may be
    // done before the clearing starts, or not run at all meanwhile, on a loaded machine.
    bool MetWhile(const std::function<void()>& clearing)
    {
        Start();
        const std::size_t begunBefore = Begun();
        clearing();
        return Made() > begunBefore;
    }

private:
    void Remove()
    {
        while (!started)
            std::this_thread::yield();
        for (const std::filesystem::path& entry : chosen)
        {
            if (stopped)
                return;
            std::error_code ignored;
            ++begun;
            if (std::filesystem::remove_all(entry, ignored) > 0 && !stopped)
                ++removedMeanwhile;
        }
    }

    std::vector<std::filesystem::path> chosen;
    std::atomic<bool> started = false;
    std::atomic<bool> stopped = false;
    std::atomic<std::size_t> begun = 0;
    std::atomic<std::size_t> removedMeanwhile = 0;
    VTestThread thread;
};

// The seeds raced and whether a race of them met a removal.
struct VRaces
{
    unsigned seeds = 0;
    bool met = false;
};

// Races seeds 1, 2, ... (race tells whether its clearing met a removal, VRaceRemover::MetWhile): at least `least` of
// them, and more until one met a removal, while the tests' wait lasts; a failure of the test ends them.
inline VRaces RaceSeeds(unsigned least, const std::function<bool(unsigned seed)>& race)
{
    VRaces races;
    WaitFor(
        [&]
        {
            ++races.seeds;
            races.met = race(races.seeds) || races.met;
            return (races.met && races.seeds >= least) || ::testing::Test::HasFailure();
        });
    return races;
}
