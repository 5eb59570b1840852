// tavrinox_data FOLDER: writes the monitor's default data set into FOLDER.
#include <cstdio>
#include <string>

#include "tools/DataSet.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavrinox_data FOLDER\n");
        return 2;
    }
    std::string error;
    if (!tools::WriteDataSet(argv[1], error)) {
        std::fprintf(stderr, "tavrinox_data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
