// The saved game's file in the data folder: its one name, and its removal at a game over or a
// restart.
#pragma once

#include <string>

class DataFolder;
class Logger;

namespace savedgame {

inline constexpr const char* kFileName = "gamedata.json";

// The file's full path in `files`.
std::string FilePath(const DataFolder& files);

// Deletes the file from `files` if it is there, and logs what happened ("File deleted: ", "File not
// found: ", or the error "File not deleted: ", each with the path).
void DeleteFile(DataFolder& files, Logger& log);

}  // namespace savedgame
