// Writes the fixtures of c4flib/tests/data into the folder given as the only argument.

#include <filesystem>
#include <iostream>

#include "c4flib/tests/C4fFixtures.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: c4f_make_fixtures FOLDER\n";
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    fixture::WriteAll(argv[1]);
    return 0;
}
