// grainline: the command line's entry point.
#include <string>
#include <vector>

#include "app/Run.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunGrainline(args);
}
