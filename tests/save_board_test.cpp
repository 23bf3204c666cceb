// The saved game on the real board: what a save writes, what a load restores, and a bad file met
// at start-up, which must leave a clean new game and the file kept aside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/DataFolder.h"
#include "services/SaveCodec.h"
#include "services/LocalDataFolder.h"
#include "tests/save_fixture.h"

namespace {

using SaveBoard = GameFixture;

// Compares the whole text, so a change in key order, spacing or number format of the save fails
// here even if it would still load.
TEST_F(SaveBoard, TheExampleBoardWritesTheExampleLine) {
    Start();
    PixelBoardAccess::score(*board) = 1234;
    PlaceGrain(0, 0, 1);
    PlaceGrain(0, 1, 1);
    board->SaveData();
    EXPECT_EQ(ReadFile(SavePath()), kExampleSave);
    EXPECT_EQ(LogCount("Data saved to " + SavePath()), 1);
}

// Load and save have to be exact inverses for this line: what is read back after the second save
// is the same text, byte for byte.
TEST_F(SaveBoard, TheExampleLineLoadsAndWritesBackUnchanged) {
    WriteSave(kExampleSave);
    Start();
    EXPECT_EQ(PixelBoardAccess::score(*board), 1234);
    EXPECT_EQ(PixelBoardAccess::playerLife(*board), 2);
    EXPECT_EQ(CountCells(CellState::Occupied), 2);
    EXPECT_EQ(ColorAt(0, 0), 1);
    EXPECT_EQ(ColorAt(0, 1), 1);
    // The grain stands where its cell is drawn.
    const Vector3 at = board->CellGrid().Grains()[0][1]->WorldPosition();
    // The grid's entry and the drawn object are separate, so a load that filled the cells but left
    // the grains at the template's place would pass the counts above and fail here.
    EXPECT_EQ(at, Vector3(board->CellCoordinates()[0][1]));
    EXPECT_EQ(LogCount("Data loaded from " + SavePath()), 1);
    // The two events exclude each other: a start reports either a loaded game or a new one.
    EXPECT_EQ(EventCount("Saved_Start"), 1);
    EXPECT_EQ(EventCount("New_Start"), 0);
    board->SaveData();
    EXPECT_EQ(ReadFile(SavePath()), kExampleSave);
}

// 103 rows of 85 cells give 8755 records, the largest cell list a save can hold, so this also
// shows that the reader's size limit leaves room for a full board.
TEST_F(SaveBoard, AFullBoardRoundTrips) {
    const SavedGame full = StripedFullBoard();
    WriteSave(WriteSavedGame(full));
    Start();
    EXPECT_EQ(CountCells(CellState::Occupied), PixelBoard::numRows * PixelBoard::numCols);
    EXPECT_EQ(ColorAt(102, 83), 1);  // the top row is kept too
    // The two unlock flags differ in the file, so a load that mixed them up or set both alike
    // would be noticed.
    EXPECT_TRUE(PixelBoardAccess::sixthColorUnlock(*board));
    EXPECT_FALSE(PixelBoardAccess::seventhColorUnlock(*board));
    board->SaveData();
    SavedGame back;
    std::string error;
    ASSERT_TRUE(ParseSavedGame(ReadFile(SavePath()), back, error)) << error;
    // Compares the parsed games rather than the texts, covering the score, the flags and every
    // cell.
    EXPECT_EQ(back, full);
}

TEST_F(SaveBoard, AnEmptyBoardSavesAnEmptyListAndLoadsEmpty) {
    Start();
    board->SaveData();
    const std::string text = ReadFile(SavePath());
    // The list must be written as an empty array and not left out. The closing brace in the
    // pattern also pins it as the last key.
    EXPECT_NE(text.find(R"("cells":[]})"), std::string::npos) << text;
    session.reset();
    Start();
    EXPECT_EQ(CountCells(CellState::Occupied), 0);
    // A save without sand still counts as a saved game, so the second start must not report a new
    // one.
    EXPECT_EQ(EventCount("Saved_Start"), 1);
}

// Lays 41 rows with a regular pattern of holes and collects the expected records in the same loop.
// The order is row by row, then by column, and the vectors are compared element by element, so a
// save in another order fails.
TEST_F(SaveBoard, SandUpToRow40SavesExactlyItsOccupiedCellsInRowOrder) {
    Start();
    std::vector<SavedCell> expected;
    for (int r = 0; r <= 40; ++r)
        for (int c = 0; c < PixelBoard::numCols; ++c) {
            if ((r * 7 + c) % 5 == 0) continue;  // holes
            if (r == 20 && c == 10) {
                PlaceGrain(r, c, 3, CellState::Blocked);  // never saved
                continue;
            }
            // The remainder by 7 runs through all the palette's numbers, 0 to 6.
            PlaceGrain(r, c, (r + c) % 7);
            expected.push_back({r, c, SavedCellState::Occupied, (r + c) % 7});
        }
    board->SaveData();
    SavedGame saved;
    std::string error;
    ASSERT_TRUE(ParseSavedGame(ReadFile(SavePath()), saved, error)) << error;
    EXPECT_EQ(saved.cells, expected);
}

// The file stores only the next milestone, and the load works out the one before it. The step is
// not constant: 100000 goes back 25000 to 75000, while 150000 goes back 50000 to 100000. The first
// milestone goes back to 0.
TEST_F(SaveBoard, PreviousMilestoneIsDerivedFromTheNextOne) {
    struct Case {
        int next;
        int prev;
    };
    for (const Case c : {Case{25000, 0}, Case{100000, 75000}, Case{150000, 100000}, Case{1100000, 1050000}}) {
        std::string text = kExampleSave;
        // Five characters are replaced by a number that may be longer, which moves the rest of the
        // line along. The search relies on the milestone being the first place where 25000 stands.
        text.replace(text.find("25000"), 5, std::to_string(c.next));
        WriteSave(text);
        session.reset();  // a folder has one running game: the last one lets it go first
        session = StartSession(dir.Path());
        // Stored between the start of the session and its first frame, because the board loads in
        // that frame. The odd value 5 can't be a milestone, so the check below proves that the
        // load wrote over it.
        session->Prefs().SetInt("CurrentMilestone", 5);
        session->RunFrames(1);
        board = FindComponent<PixelBoard>(GetScene(), "PixelBoard");
        EXPECT_EQ(PixelBoardAccess::nextScoreTarget(*board), c.next);
        EXPECT_EQ(PixelBoardAccess::prevScoreTarget(*board), c.prev) << c.next;
        EXPECT_EQ(session->Prefs().GetInt("CurrentMilestone"), c.prev);
        session.reset();
    }
    // On a fresh device the menu's start creates the key before the load writes to it.
    TempDir fresh;
    std::string text = kExampleSave;
    text.replace(text.find("25000"), 5, "100000");
    WriteFile(fresh.File("gamedata.json"), text);
    session.reset();  // a folder has one running game: the last one lets it go first
    session = StartSession(fresh.Path());
    session->RunFrames(1);
    EXPECT_EQ(EventCount("Saved_Start"), 1);
    // The default of -1 tells a key that was never created from one that holds a value.
    EXPECT_EQ(session->Prefs().GetInt("CurrentMilestone", -1), 75000);
}

// Colour 3 appears nowhere else in the example, so the number and the drawn colour can only come
// from the changed record.
TEST_F(SaveBoard, AFileOfPaletteColourThreeRestoresThatColour) {
    std::string text = kExampleSave;
    // The search stops at the first match, so the cell (0, 0) changes and (0, 1) keeps colour 1.
    // The length 12 is that of the text searched for.
    text.replace(text.find(R"("colorNum":1)"), 12, R"("colorNum":3)");
    WriteSave(text);
    Start();
    ASSERT_EQ(ColorAt(0, 0), 3);
    const Color drawn = board->CellGrid().Grains()[0][0]->GetComponent<SpriteView>()->GetColor();
    const Color palette = board->pixelColors[3];
    // One of the three shades of that colour.
    bool shade = false;
    // A shade scales red, green and blue by 1, 0.9 or 0.8 and leaves alpha alone. The load may
    // pick a different one each time, so any of the three is accepted.
    for (float f : {1.0f, 0.9f, 0.8f}) shade = shade || (drawn == Color{palette.r * f, palette.g * f, palette.b * f, palette.a});
    EXPECT_TRUE(shade);
}

// A Blocked record brings a grain with its own colour, while an Empty one brings none even though
// it names a colour.
TEST_F(SaveBoard, EmptyAndBlockedRecordsAreRestoredAsTheirStates) {
    WriteSave(R"({"score":0,"playerLife":2,"fourthColorUnlocked":false,"fifthColorUnlocked":false,"sixthColorUnlocked":false,)"
              R"("seventhColorUnlocked":false,"nextScoreTargetG":25000,"cells":[{"row":0,"col":0,"state":"Blocked","colorNum":2},)"
              R"({"row":0,"col":1,"state":"Empty","colorNum":1}]})");
    Start();
    EXPECT_EQ(board->CellGrid().States()[0][0], CellState::Blocked);
    EXPECT_EQ(ColorAt(0, 0), 2);
    EXPECT_EQ(board->CellGrid().States()[0][1], CellState::Empty);
    EXPECT_EQ(board->CellGrid().Grains()[0][1], nullptr);  // no grain where no sand is
}

// Replaces the first occurrence of the text. If it does not occur, replace throws out_of_range, so
// a changed example line fails the test instead of quietly testing an unchanged file.
std::string ExampleWith(const std::string& from, const std::string& to) {
    std::string text = kExampleSave;
    return text.replace(text.find(from), from.size(), to);
}

// A game that reaches the score cap has its next milestone a whole wide step past it; that save
// must load like any other.
TEST_F(SaveBoard, AGameAtTheScoreCapLoadsWithItsNextMilestone) {
    std::string text = ExampleWith(R"("score":1234)", R"("score":2000000000)");
    const std::string target = R"("nextScoreTargetG":25000)";
    // 2000100000 is still below the largest 32-bit int, 2147483647, so the value can be held
    // without wrapping.
    WriteSave(text.replace(text.find(target), target.size(), R"("nextScoreTargetG":2000100000)"));
    Start();
    EXPECT_EQ(LogCount("Data loaded from " + SavePath()), 1);
    EXPECT_EQ(PixelBoardAccess::score(*board), 2'000'000'000);
    EXPECT_EQ(PixelBoardAccess::nextScoreTarget(*board), 2'000'100'000);
}

// Each case has its own folder and session. The load has to refuse the file as a whole: one bad
// record must not leave the good ones before it on the board.
TEST_F(SaveBoard, ABadFileGivesACleanNewGameAndIsKeptAside) {
    const std::string secondCell = R"({"row":0,"col":1,"state":"Occupied","colorNum":1})";
    struct Case {
        const char* name;
        std::string text;
        std::string reason;
    };
    // The reason is a part of the logged message. The range cases use the first value outside: row
    // 103, column 85, colour 7. A pattern ending in a comma finds the first cell and one ending in
    // the closing bracket the last. The 50 MB file is blanks followed by a good save, which JSON
    // allows, so its size alone must refuse it. The nested arrays must end in an error and not
    // exhaust the stack.
    const std::vector<Case> cases = {
        {"empty", "", "empty"},
        {"truncated", std::string(kExampleSave).substr(0, 150), "not valid JSON"},
        {"not JSON", "<html>hello</html>", "not valid JSON"},
        {"wrong type", ExampleWith(R"("playerLife":2)", R"("playerLife":true)"), "playerLife must be an integer"},
        {"unknown state", ExampleWith(R"("state":"Occupied","colorNum":1},)", R"("state":"Sand","colorNum":1},)"), "is not a cell state"},
        {"numeric state", ExampleWith(R"("state":"Occupied","colorNum":1},)", R"("state":1,"colorNum":1},)"), "name of a cell state"},
        {"row above the board", ExampleWith(R"({"row":0,"col":1,)", R"({"row":103,"col":1,)"), "cells[1].row 103 is outside the board"},
        {"negative row", ExampleWith(R"({"row":0,"col":1,)", R"({"row":-1,"col":1,)"), "cells[1].row -1 is outside the board"},
        {"column past the wall", ExampleWith(R"({"row":0,"col":1,)", R"({"row":0,"col":85,)"), "cells[1].col 85 is outside the board"},
        {"colour outside the palette", ExampleWith(R"("colorNum":1}])", R"("colorNum":7}])"), "cells[1].colorNum 7 is outside the palette"},
        {"negative colour", ExampleWith(R"("colorNum":1}])", R"("colorNum":-1}])"), "colorNum -1 is outside the palette"},
        {"duplicated cell", ExampleWith(R"({"row":0,"col":1,)", R"({"row":0,"col":0,)"), "second record for the cell (0, 0)"},
        {"negative score", ExampleWith(R"("score":1234)", R"("score":-5)"), "score -5 is negative"},
        {"milestone below the first", ExampleWith(R"("nextScoreTargetG":25000)", R"("nextScoreTargetG":0)"), "below the first milestone"},
        {"score beyond any game", ExampleWith(R"("score":1234)", R"("score":2147483000)"), "score 2147483000 is above the highest a game can reach (2000000000)"},
        {"milestone beyond any game", ExampleWith(R"("nextScoreTargetG":25000)", R"("nextScoreTargetG":2147483647)"), "beyond the last milestone"},
        {"a 50 MB file", std::string(50u * 1024u * 1024u, ' ') + kExampleSave, "more than a saved game can"},
        {"deeply nested arrays", std::string(200000, '[') + std::string(200000, ']'), "not valid JSON"},
        {"nested inside an extra key", ExampleWith(R"("score":1234,)", R"("score":1234,"x":)" + std::string(5000, '[') + std::string(5000, ']') + ","), "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        WriteFile(caseDir.File("gamedata.json"), c.text);
        session.reset();  // a folder has one running game: the last one lets it go first
        session = StartSession(caseDir.Path());
        session->Prefs().SetInt("TutorialPassed", 1);
        session->RunFrames(1);
        board = FindComponent<PixelBoard>(GetScene(), "PixelBoard");
        ASSERT_NE(board, nullptr);

        const std::string logged = FindLog("Data Load Error: ", LogLevel::Error);
        // Finds the case's reason anywhere in the message, so a file refused for another cause
        // fails the case.
        EXPECT_NE(logged.find(c.reason), std::string::npos) << logged;
        EXPECT_EQ(EventCount("New_Start"), 1);
        EXPECT_EQ(EventCount("Saved_Start"), 0);
        EXPECT_EQ(FindLog("Data loaded from "), "");
        // Nothing of the file reached the board.
        EXPECT_EQ(PixelBoardAccess::score(*board), 0);
        EXPECT_EQ(PixelBoardAccess::playerLife(*board), 2);
        // The values of a new game: score 0, two lives and the first milestone at 25000.
        EXPECT_EQ(PixelBoardAccess::nextScoreTarget(*board), 25000);
        EXPECT_EQ(CountCells(CellState::Occupied), 0);
        // The file is kept aside, whole, and the next save writes a good one beside it.
        EXPECT_FALSE(Exists(caseDir.File("gamedata.json")));
        // The size is checked for all cases. The contents are compared only for short texts, so a
        // failure does not print megabytes.
        EXPECT_EQ(std::filesystem::file_size(caseDir.File("gamedata.json.bad")), c.text.size());
        if (c.text.size() < 1000) {
            EXPECT_EQ(ReadFile(caseDir.File("gamedata.json.bad")), c.text);
        }
        // Play goes on for a second after the refused load before the save, to show that the new
        // game runs normally.
        session->RunFrames(30);
        board->SaveData();
        SavedGame fresh;
        std::string error;
        EXPECT_TRUE(ParseSavedGame(ReadFile(caseDir.File("gamedata.json")), fresh, error)) << error;
        // The new save must not remove or replace the file set aside.
        EXPECT_TRUE(Exists(caseDir.File("gamedata.json.bad")));
        // The session must go before the folder it works in, which is deleted at the end of this
        // pass of the loop.
        session.reset();
    }
}

// The names go .bad, .bad.1, .bad.2, and a taken name is skipped. Neither text is valid JSON, so
// both starts set their file aside.
TEST_F(SaveBoard, AnOlderFileSetAsideIsNeverReplaced) {
    WriteFile(dir.File("gamedata.json.bad"), "first");
    WriteSave("second");
    Start();
    session.reset();
    WriteSave("third");
    Start();
    EXPECT_EQ(ReadFile(dir.File("gamedata.json.bad")), "first");
    EXPECT_EQ(ReadFile(dir.File("gamedata.json.bad.1")), "second");
    EXPECT_EQ(ReadFile(dir.File("gamedata.json.bad.2")), "third");
}

// The bound itself is allowed. Together with the case above that refuses 2147483000, this pins the
// check as "greater than" and not "at least".
TEST_F(SaveBoard, TheHighestScoreAGameCanReachStillLoads) {
    WriteSave(ExampleWith(R"("score":1234)", "\"score\":" + std::to_string(PixelBoard::kMaxScore)));
    Start();
    EXPECT_EQ(PixelBoardAccess::score(*board), PixelBoard::kMaxScore);
    EXPECT_EQ(EventCount("Saved_Start"), 1);
}

TEST_F(SaveBoard, ANamedPipeInPlaceOfTheSavedGameIsRefusedAtOnceAndSetAside) {
    // The pipe is made before the start, so the first load meets it under the name of the saved
    // game.
    ASSERT_EQ(::mkfifo(SavePath().c_str(), 0600), 0);
    Start();  // would wait for a writer for ever if the pipe were opened as a file
    const std::string logged = FindLog("Data Load Error: ", LogLevel::Error);
    EXPECT_NE(logged.find("\"" + SavePath() + "\" is a named pipe"), std::string::npos) << logged;
    EXPECT_EQ(EventCount("New_Start"), 1);
    struct stat st {};
    // lstat looks at the entry itself without opening it, so the test does not block on the pipe
    // either.
    ASSERT_EQ(::lstat(dir.File("gamedata.json.bad").c_str(), &st), 0);
    // Still a pipe under the new name: it was renamed, not copied or read.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    PlaceGrain(0, 0, 1);
    board->SaveData();
    // The bytes may reach the disk after SaveData has returned, so the write is waited for before
    // the entry is examined.
    FinishWrites();
    ASSERT_EQ(::lstat(SavePath().c_str(), &st), 0);
    // The name was freed by the renaming, so the save makes an ordinary file there and does not
    // write into a pipe.
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(SaveBoard, SettingAsideGoesOnPastAHundredFilesAndKeepsEveryOne) {
    WriteFile(dir.File("gamedata.json.bad"), "bad 0");
    // With the plain .bad name, 121 names are taken, the last of them numbered 120. The next free
    // one is therefore 121.
    for (int n = 1; n <= 120; ++n) WriteFile(dir.File("gamedata.json.bad." + std::to_string(n)), "bad " + std::to_string(n));
    WriteSave("the newest unreadable save");
    Start();
    EXPECT_EQ(ReadFile(dir.File("gamedata.json.bad.121")), "the newest unreadable save");
    EXPECT_EQ(ReadFile(dir.File("gamedata.json.bad")), "bad 0");
    // Every older file is read back with its own text, so an overwritten or shifted one would show
    // up under its number.
    for (int n = 1; n <= 120; ++n) EXPECT_EQ(ReadFile(dir.File("gamedata.json.bad." + std::to_string(n))), "bad " + std::to_string(n));
    EXPECT_FALSE(Exists(SavePath()));
}

TEST_F(SaveBoard, AShapeStillFallingIsSavedWhereItWouldLandAndSettlesAfterTheLoad) {
    Start();
    // A strip of 21 grains in row 0, wider than the block, so that each of the block's columns has
    // sand to land on.
    for (int c = 30; c <= 50; ++c) PlaceGrain(0, c, 2);
    // Sets the starting height directly, far enough above the strip that two frames don't bring
    // the block down.
    PixelBoardAccess::tempTetrominoRow(*board) = 90;
    const std::vector<std::vector<int>> block(8, std::vector<int>(8, 1));
    PixelBoardAccess::CreateTetromino(*board, block, board->CellCoordinates()[0][40].x, 3);
    Frames(2);
    ASSERT_EQ(PixelBoardAccess::shapePixelsList(*board)->size(), 64u);  // in the air still
    // Pausing is what writes the save here; the test does not call SaveData itself.
    session->Pause(true);  // as the player leaves mid-fall

    SavedGame saved;
    std::string error;
    ASSERT_TRUE(ParseSavedGame(ReadFile(SavePath()), saved, error)) << error;
    ASSERT_EQ(saved.cells.size(), 21u + 64u);
    int onTheSand = 0;
    for (std::size_t i = 0; i < saved.cells.size(); ++i) {
        const SavedCell& cell = saved.cells[i];
        // The strip has colour 2, so colour 3 picks out the grains of the block: 8 columns by 8
        // rows, 64 in all.
        if (cell.colorNum == 3) {
            // Straight down onto the sand: eight rows from row 1 in each of the block's columns.
            EXPECT_GE(cell.row, 1);
            EXPECT_LE(cell.row, 8);
            ++onTheSand;
        }
        if (i > 0) {
            const SavedCell& before = saved.cells[i - 1];
            // Strictly increasing by row and then by column. This also rules out two records for
            // one cell, which a load would refuse.
            EXPECT_TRUE(before.row < cell.row || (before.row == cell.row && before.col < cell.col)) << i;
        }
    }
    EXPECT_EQ(onTheSand, 64);

    session.reset();
    Start();
    // Enough frames for the loaded block to spread over the strip and come to rest.
    Frames(300);
    // No grain is lost or doubled. Nothing can be cleared meanwhile either, since a crossing takes
    // at least 85 grains of one colour and there are 21 and 64.
    EXPECT_EQ(CountCells(CellState::Occupied), 21 + 64);
}

// The data folder with a disk that refuses every whole-file write.
class FullDisk final : public DataFolder {
public:
    // Keeps a reference to the real folder and does not own it, so the real one must outlive this
    // object.
    explicit FullDisk(DataFolder& real) : real_(real) {}
    const std::string& Path() const override { return real_.Path(); }
    bool Exists(const std::string& p) const override { return real_.Exists(p); }
    std::optional<std::string> ReadAll(const std::string& p, std::string* e) const override { return real_.ReadAll(p, e); }
    // Writes nothing and reports failure in the way callers expect: false, with the reason in
    // error if they passed a place for it. The other calls go through to the real folder, so
    // reading, renaming and deleting work as usual.
    bool WriteAll(const std::string&, const std::string&, std::string* error) override {
        if (error) *error = "no space left on device";
        return false;
    }
    bool Delete(const std::string& p) override { return real_.Delete(p); }
    bool Rename(const std::string& a, const std::string& b) override { return real_.Rename(a, b); }
    long long Size(const std::string& p) const override { return real_.Size(p); }

private:
    DataFolder& real_;
};

TEST_F(SaveBoard, AFailedSaveIsLoggedAndKeepsTheLastGoodFile) {
    WriteSave(kExampleSave);
    Start();
    FullDisk disk(session->Files());
    // The services are copied, the file service alone is swapped, and the set is handed back, so
    // logging and the rest stay as the session made them. This comes after Start, so the load used
    // the real folder.
    Services services = session->GetEngine().GetServices();
    services.files = &disk;
    session->GetEngine().SetServices(services);
    // Makes the game differ from the file, so a save that got through would change the text
    // compared below.
    PixelBoardAccess::score(*board) = 99999;
    SceneObject* notice = GetScene().Find("SaveErrorNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->ActiveInHierarchy());
    // Captures the error output around this one save, so the message found there can only come
    // from it.
    testing::internal::CaptureStderr();
    board->SaveData();
    const std::string stderrText = testing::internal::GetCapturedStderr();
    // The last good save is still there in full: a failed write must not have emptied or removed
    // it first.
    EXPECT_EQ(ReadFile(SavePath()), kExampleSave);
    EXPECT_EQ(FindLog("Data Save Error: ", LogLevel::Error), "Data Save Error: no space left on device");
    EXPECT_EQ(LogCount("Data saved to " + SavePath()), 0);
    EXPECT_NE(stderrText.find("Data Save Error: no space left on device"), std::string::npos) << stderrText;

    // The card over play shows for a few seconds, once: later failures are in the log only.
    EXPECT_TRUE(notice->ActiveInHierarchy());
    // At 30 frames a second the notice must still show after 2 seconds and be gone after 130
    // frames, a little over 4.
    Frames(60);
    EXPECT_TRUE(notice->ActiveInHierarchy());
    Frames(70);
    EXPECT_FALSE(notice->ActiveInHierarchy());
    board->SaveData();
    Frames(1);
    EXPECT_FALSE(notice->ActiveInHierarchy());
    // Both failures are in the log although only the first one showed the notice.
    EXPECT_EQ(LogCount("Data Save Error: no space left on device", LogLevel::Error), 2);
    // Play goes on.
    EXPECT_FALSE(PixelBoardAccess::gameOverFlag(*board));
}

TEST_F(SaveBoard, ASaveThatFailsAfterItsFrameIsLoggedOnceAtTheNextFrame) {
    Start();
    // The frame writes the bytes beside the file; putting them in place is what fails here.
    std::filesystem::create_directories(SavePath() + "/in-the-way");
    board->SaveData();
    // The message is logged when the write is handed over, before its outcome is known, so it
    // appears even though this write fails.
    EXPECT_EQ(LogCount("Data saved to " + SavePath()), 1);
    session->Files().Size(SavePath());  // returns once the write has finished
    // The write has failed by now, but the error is held until the next frame and not logged from
    // the write itself.
    EXPECT_EQ(FindLog("Data Save Error: ", LogLevel::Error), "");
    Frames(1);
    const std::string logged = FindLog("Data Save Error: ", LogLevel::Error);
    // rfind with position 0 asks whether the message starts with this text. What follows is the
    // system's own wording, which is not compared.
    EXPECT_EQ(logged.rfind("Data Save Error: cannot write \"" + SavePath() + "\": rename failed: ", 0), 0u) << logged;
    Frames(1);
    // A further frame must not report the same failure again.
    EXPECT_EQ(LogCount(logged, LogLevel::Error), 1);
    EXPECT_TRUE(std::filesystem::is_directory(SavePath() + "/in-the-way"));
}

TEST_F(SaveBoard, PauseAndQuitSaveDuringPlayButNotAfterGameOver) {
    Start();
    PlaceGrain(0, 4, 2);
    session->Pause(false);  // resuming does nothing
    EXPECT_FALSE(Exists(SavePath()));
    session->Pause(true);
    EXPECT_TRUE(Exists(SavePath()));

    // Removes the save just written, so a file found later must come from one of the calls that
    // follow.
    std::filesystem::remove(SavePath());
    PixelBoardAccess::gameOverFlag(*board) = true;
    session->Pause(true);
    session->Quit();
    EXPECT_FALSE(Exists(SavePath()));

    // The control for the two calls above: with the flag down again, the same Quit does write, so
    // it was the flag that held the save back.
    PixelBoardAccess::gameOverFlag(*board) = false;
    session->Quit();
    EXPECT_TRUE(Exists(SavePath()));
}

TEST_F(SaveBoard, NothingBeforeTheBoardHasStartedWritesOverTheSavedGame) {
    WriteSave(kExampleSave);
    session.reset();  // a folder has one running game: the last one lets it go first
    // No frame is run after this, so the board exists but has not started and has not read the
    // file.
    session = StartSession(dir.Path());
    board = FindComponent<PixelBoard>(GetScene(), "PixelBoard");
    ASSERT_NE(board, nullptr);
    // The engine holds the pause back from a board that has not started...
    session->Pause(true);
    EXPECT_EQ(ReadFile(SavePath()), kExampleSave);
    // ...and a save asked for directly (the settings screen's home button) finds no loaded game
    // yet: it does not try to write at all.
    board->SaveData();
    EXPECT_EQ(ReadFile(SavePath()), kExampleSave);
    // Covers the success message, whose "saved" is in small letters; the error message is spelt
    // with a capital and is looked for separately.
    EXPECT_EQ(FindLog("Data sav"), "");
    EXPECT_EQ(FindLog("Data Save Error", LogLevel::Error), "");
    session->RunFrames(1);
    // The first frame loads the untouched file, and the score of 1234 shows that it is still
    // whole.
    EXPECT_EQ(PixelBoardAccess::score(*board), 1234);
}

TEST_F(SaveBoard, DeletingTheFileLogsWhatItFound) {
    WriteSave(kExampleSave);
    Start();
    // Saves through the canvas rather than the board, so there is a file to delete in any case.
    canvas->PixelBoardSaveData();
    ASSERT_TRUE(Exists(SavePath()));
    // The game-over path deletes it; a second delete finds nothing.
    PixelBoardAccess::gameOverFlag(*board) = true;
    PixelBoardAccess::gameOverStartTimerFlag(*board) = true;
    // Puts the start of the game-over wait before time zero, so the wait is already over in the
    // next frame and need not be played through.
    PixelBoardAccess::gameOverStartTimer(*board) = -10.0f;
    Frames(1);
    EXPECT_FALSE(Exists(SavePath()));
    EXPECT_EQ(LogCount("File deleted: " + SavePath()), 1);
}

}  // namespace
