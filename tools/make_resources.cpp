// make_resources <content folder> <Resources folder>: builds the game's data from its sources.

#include "builder/BuildError.h"
#include "builder/Resources.h"
#include "records/Records.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: make_resources <content folder> <Resources folder>\n");
        return 2;
    }
    try
    {
        Builder::RecordRegistry records;
        Builder::RegisterAllRecords(records);
        Builder::BuildResources(argv[1], argv[2], records);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "make_resources: %s\n", e.what());
        return 1;
    }
    return 0;
}
