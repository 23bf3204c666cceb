/*
 * Runs the built executable through the shell and returns its exit code with the output.
 */
#include "tests/TestSupport.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

int RunGrainline(const std::string& args, std::string* output) {
    const std::string cmd = std::string(GRAINLINE_BINARY) + " " + args + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) text.append(buf.data(), n);
    const int status = pclose(pipe);
    if (output) *output = text;
    // A shell that did not exit normally gives -1, like a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
