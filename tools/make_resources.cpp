// make_resources <content folder> <Resources folder> [<GUI library data folder>]: builds the game's
// data from its sources; with the GUI library's data folder, the GUI data too.

#include "builder/BuildError.h"
#include "builder/GuiData.h"
#include "builder/Resources.h"
#include "records/Records.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
    {
        std::fprintf(stderr, "usage: make_resources <content folder> <Resources folder> [<GUI library data folder>]\n");
        return 2;
    }
    try
    {
        Builder::RecordRegistry records;
        Builder::RegisterAllRecords(records);
        Builder::BuildResources(argv[1], argv[2], records);
        if (argc == 4)
            Builder::BuildGuiData(std::string(argv[1]) + "/GUI", argv[3], std::string(argv[2]) + "/Level/Resources/datafiles");
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "make_resources: %s\n", e.what());
        return 1;
    }
    return 0;
}
