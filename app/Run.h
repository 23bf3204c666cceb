// The run modes behind the command line. Returns the process's exit code.
#pragma once

#include <string>
#include <vector>

int RunGrainline(const std::vector<std::string>& args);
