// The saved game: writing the board to gamedata.json and restoring it at the next start.
#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "Scripts/GameRules.h"
#include "Scripts/Pixel.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PrefKeys.h"
#include "Scripts/SavedGameFile.h"
#include "platform/Analytics.h"
#include "platform/DataFolder.h"
#include "platform/Preferences.h"
#include "platform/SaveCodec.h"

static_assert(static_cast<int>(PixelBoard::CellState::Empty) == static_cast<int>(SavedCellState::Empty) &&
                  static_cast<int>(PixelBoard::CellState::Occupied) == static_cast<int>(SavedCellState::Occupied) &&
                  static_cast<int>(PixelBoard::CellState::Blocked) == static_cast<int>(SavedCellState::Blocked),
              "the file's cell states are the board's");

PixelBoard::GameData PixelBoard::MakeGameData() const {
    GameData data;
    data.score = score;
    data.playerLife = playerLife;
    data.fourthColorUnlocked = fourthColorUnlock;
    data.fifthColorUnlocked = fifthColorUnlock;
    data.sixthColorUnlocked = sixthColorUnlock;
    data.seventhColorUnlocked = seventhColorUnlock;
    data.nextScoreTargetG = nextScoreTarget;
    // Every row, not only those below GetLowestEmptyRow: that row is capped at the top row, so
    // stopping there would leave out sand that lies in the top row itself. Above the highest sand
    // there is nothing occupied, so the file is the same as far as the sand goes.
    for (int r = 0; r < numRows; ++r) {
        for (int c = 0; c < numCols; ++c) {
            if (cellStates[r][c] != CellState::Occupied) continue;
            SceneObject* grain = pixelsArr[r][c];
            const Pixel* pixel = grain ? grain->GetComponent<Pixel>() : nullptr;
            if (!pixel) continue;  // an occupied cell always has its grain; without one there is no colour to keep
            data.cells.push_back(CellData{r, c, SavedCellState::Occupied, pixel->GetPixelColorNum()});
        }
    }
    SaveFallingShape(data);
    return data;
}

void PixelBoard::SaveFallingShape(GameData& data) const {
    // A released shape still in the air is part of the player's move: its holder is already empty.
    // Each grain is written where it would come to rest, dropped straight down its column onto the
    // sand (the lowest grains first), so the next start settles it into the pile as the landing
    // would have; the file keeps its form.
    if (!shapePixelsList || shapePixelsList->empty()) return;
    std::vector<const Pixel*> falling;
    for (SceneObject* grain : *shapePixelsList)
        if (const Pixel* p = grain ? grain->GetComponent<Pixel>() : nullptr) falling.push_back(p);
    std::sort(falling.begin(), falling.end(), [](const Pixel* a, const Pixel* b) { return a->row < b->row; });
    Grid<bool> taken{};
    for (int r = 0; r < numRows; ++r)
        for (int c = 0; c < numCols; ++c) taken[r][c] = cellStates[r][c] != CellState::Empty;
    for (const Pixel* p : falling) {
        const int c = p->col;
        if (c < 0 || c >= numCols || p->row < 0 || p->row >= numRows) continue;
        int r = p->row;
        while (r < numRows && taken[r][c]) ++r;  // a cell the sand reached first: rest above it
        if (r >= numRows) continue;              // the column is full: the landing loses it too
        while (r > 0 && !taken[r - 1][c]) --r;
        taken[r][c] = true;
        data.cells.push_back(CellData{r, c, SavedCellState::Occupied, p->GetPixelColorNum()});
    }
    // The file lists its cells from the bottom row up, left to right.
    std::sort(data.cells.begin(), data.cells.end(),
              [](const CellData& a, const CellData& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
}

void PixelBoard::SaveData() {
    // Until the start-up has run there is no path and no restored game: saving then (a pause before
    // the first frame) would write an empty board over the game that is waiting to be loaded.
    if (filePath.empty()) return;
    // A game that is over is never saved, whatever asks (Home from the game-over screen did): the
    // next start would bring the finished game back and end it a second time. A revive lowers the
    // flag before it saves the emptied board.
    if (gameOverFlag) return;
    // A bomb waiting for its throw has no place in the file, and the game may never come back to
    // this scene: rather than lose the purchase, it is undone and paid back, once.
    RefundBoughtBomb();
    WriteSaveFile();
}

void PixelBoard::SaveAtRest() {
    if (filePath.empty() || !restSaveDue || gameOverFlag) return;
    restSaveDue = false;
    WriteSaveFile();
}

void PixelBoard::WriteSaveFile() {
    std::string text;
    GetScene().SavedGames().Write(MakeGameData(), text);
    std::string error;
    // The data folder writes a temporary file and renames it into place, so a failed or interrupted
    // write leaves the previous game whole.
    if (!GetScene().Files().WriteAll(filePath, text, &error)) {
        Log().Error("Data Save Error: " + error);
        // The player would otherwise believe the game kept; the card says it did not.
        if (!saveErrorNoticeShown) {
            saveErrorNoticeShown = true;
            StartRoutine(ShowSaveErrorNotice());
        }
        return;
    }
    Log().Info("Data saved to " + filePath);
}

Routine PixelBoard::ShowSaveErrorNotice() {
    if (!Required(SaveErrorNotice, "SaveErrorNotice")) co_return;
    SaveErrorNotice->SetActive(true);
    // Real time: a save fails as the app is paused, and game time may stand still a while after.
    co_await WaitForRealSeconds{4.0f};
    SaveErrorNotice->SetActive(false);
}

bool PixelBoard::ReadGameDataFile(GameData& data, std::string& error) const {
    DataFolder& files = GetScene().Files();
    // Measured before it is read, so that a huge stray file is refused without being loaded.
    const long long size = files.Size(filePath);
    if (size > static_cast<long long>(kSavedGameMaxBytes)) {
        error = "the file holds " + std::to_string(size) + " bytes, more than a saved game can (" +
                std::to_string(kSavedGameMaxBytes) + ")";
        return false;
    }
    std::string why;
    const std::optional<std::string> text = files.ReadAll(filePath, &why);
    if (!text) {
        error = why.empty() ? "the file cannot be read" : why;
        return false;
    }
    return GetScene().SavedGames().Parse(*text, data, error);
}

bool PixelBoard::CheckGameData(const GameData& data, std::string& error) const {
    if (data.score < 0) {
        error = "score " + std::to_string(data.score) + " is negative";
        return false;
    }
    if (data.score > kMaxScore) {
        error = "score " + std::to_string(data.score) + " is above the highest a game can reach (" +
                std::to_string(kMaxScore) + ")";
        return false;
    }
    if (data.playerLife < 0) {
        error = "playerLife " + std::to_string(data.playerLife) + " is negative";
        return false;
    }
    // A target below the first milestone would put the previous milestone below zero.
    if (data.nextScoreTargetG < rules::kFirstMilestone) {
        error = "nextScoreTargetG " + std::to_string(data.nextScoreTargetG) + " is below the first milestone";
        return false;
    }
    if (data.nextScoreTargetG > kMaxScoreTarget) {
        error = "nextScoreTargetG " + std::to_string(data.nextScoreTargetG) + " is beyond the last milestone (" +
                std::to_string(kMaxScoreTarget) + ")";
        return false;
    }
    const int colours = static_cast<int>(pixelColors.size());
    Grid<bool> seen{};
    for (std::size_t i = 0; i < data.cells.size(); ++i) {
        const CellData& cell = data.cells[i];
        const std::string where = "cells[" + std::to_string(i) + "]";
        if (cell.row < 0 || cell.row >= numRows) {
            error = where + ".row " + std::to_string(cell.row) + " is outside the board (0 to " + std::to_string(numRows - 1) + ")";
            return false;
        }
        if (cell.col < 0 || cell.col >= numCols) {
            error = where + ".col " + std::to_string(cell.col) + " is outside the board (0 to " + std::to_string(numCols - 1) + ")";
            return false;
        }
        if (cell.colorNum < 0 || cell.colorNum >= colours) {
            error = where + ".colorNum " + std::to_string(cell.colorNum) + " is outside the palette (0 to " +
                    std::to_string(colours - 1) + ")";
            return false;
        }
        bool& taken = seen[cell.row][cell.col];
        if (taken) {
            error = where + " is a second record for the cell (" + std::to_string(cell.row) + ", " + std::to_string(cell.col) + ")";
            return false;
        }
        taken = true;
    }
    return true;
}

void PixelBoard::ApplyGameData(const GameData& data) {
    score = data.score;
    playerLife = data.playerLife;
    fourthColorUnlock = data.fourthColorUnlocked;
    fifthColorUnlock = data.fifthColorUnlocked;
    sixthColorUnlock = data.sixthColorUnlocked;
    seventhColorUnlock = data.seventhColorUnlocked;
    nextScoreTarget = data.nextScoreTargetG;
    prevScoreTarget = rules::MilestoneBefore(nextScoreTarget);
    if (Prefs().HasKey(prefkeys::kCurrentMilestone)) Prefs().SetInt(prefkeys::kCurrentMilestone, prevScoreTarget);

    for (const CellData& cell : data.cells) {
        // An "Empty" record names no grain: the cell is already empty, and a grain drawn there would
        // sit outside the grid where nothing could ever move or clear it.
        if (cell.state == SavedCellState::Empty) continue;
        PlaceGrain(cell.row, cell.col, cell.colorNum, static_cast<CellState>(cell.state));
    }
}

void PixelBoard::SetAsideUnreadableFile() {
    // Kept for whoever looks into it; the next save would otherwise write over it. Every file set
    // aside is kept: the name is the first free one of .bad, .bad.1, .bad.2 and on, with no end, and
    // the rename itself refuses to replace a file. Only an unreadable file found at a start adds one,
    // so they cannot pile up faster than the player starts the game.
    DataFolder& files = GetScene().Files();
    int failedRenames = 0;
    for (long long n = 0; failedRenames < 8; ++n) {
        std::string aside = filePath + ".bad";
        if (n > 0) aside += '.' + std::to_string(n);
        if (files.Exists(aside)) continue;
        if (files.Rename(filePath, aside)) {
            Log().Warning("The unreadable saved game was kept as " + aside);
            return;
        }
        // Taken after all (a link to nowhere, another copy of the game), or the folder refuses renames.
        ++failedRenames;
    }
    Log().Warning("The unreadable saved game could not be set aside: " + filePath);
}

void PixelBoard::LoadData() {
    AnalyticsService& analytics = GetScene().Analytics();
    if (!GetScene().Files().Exists(filePath)) {
        analytics.LogEvent("New_Start");
        return;
    }

    // All or nothing: the whole file is read and checked before the board changes, so a bad file
    // leaves a clean new game rather than half of an old one.
    GameData data;
    std::string error;
    bool ok = false;
    try {
        ok = ReadGameDataFile(data, error) && CheckGameData(data, error);
    } catch (const std::exception& e) {
        error = e.what();
        ok = false;
    }
    if (!ok) {
        Log().Error("Data Load Error: " + error);
        analytics.LogEvent("New_Start");
        SetAsideUnreadableFile();
        return;
    }

    ApplyGameData(data);
    Log().Info("Data loaded from " + filePath);
    StartRoutine(OrganizePixels());
    analytics.LogEvent("Saved_Start");
}

void PixelBoard::DeleteGameDataFile() { savedgame::DeleteFile(GetScene().Files(), Log()); }
