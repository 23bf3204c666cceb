#include "Scripts/SavedGameFile.h"

#include "platform/DataFolder.h"
#include "engine/SceneObject.h"

namespace savedgame {

std::string FilePath(const DataFolder& files) { return files.Path() + "/" + kFileName; }

void DeleteFile(DataFolder& files, Logger& log) {
    const std::string path = FilePath(files);
    if (!files.Exists(path)) {
        log.Info("File not found: " + path);
        return;
    }
    if (!files.Delete(path)) {
        // Not reported as deleted: the finished game would come back at the next start.
        log.Error("File not deleted: " + path);
        return;
    }
    log.Info("File deleted: " + path);
}

}  // namespace savedgame
