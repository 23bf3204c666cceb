// One running game a data folder: the claim a session holds on its folder for as long as it runs.
// Two copies of the game on one folder would each keep their own view of the preferences and the
// saved game and write it over the other's (a best score read before the other copy raised it, then
// written back lower), and the second copy's start-up would turn the first one's log and temporary
// files over. The claim is an advisory lock on `grainline.lock` in the folder: the system drops it
// when the process ends however it ends, so a killed copy never keeps the folder from the next one.
#pragma once

#include <memory>
#include <string>

class DataFolderClaim {
public:
    ~DataFolderClaim();
    DataFolderClaim(const DataFolderClaim&) = delete;
    DataFolderClaim& operator=(const DataFolderClaim&) = delete;

    static constexpr const char* kFileName = "grainline.lock";

    // Claims `dir` for this process. Null with `error` saying so when another copy of the game holds
    // it (its process number, when it wrote one). A folder where the lock file can be neither made
    // nor opened (a read-only folder that never had one) cannot be written by anyone either: the
    // claim is then granted without a lock, with `warning` saying why.
    static std::unique_ptr<DataFolderClaim> Take(const std::string& dir, std::string* error, std::string* warning);

private:
    explicit DataFolderClaim(int fd) : fd_(fd) {}
    int fd_ = -1;
};
