// The placing tool against a board and a stand-in scene, with no window: taking an element from the
// palette, leaving it on the board, placing with Shift, dragging placed elements, cancelling and deleting.
#include "mapdocument.h"
#include "placingtool.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// What the board scene shows, without drawing anything: each element's cell by its id, the board's
// own through its changes and the tool's through the view.
class StandInView : public PlacingTool::View {
 public:
  explicit StandInView(const Board& board) : board_(board) {
    QObject::connect(&board, &Board::changed, &context_, [this] { show(); });
  }
  void showAt(int32_t id, const CellCoords& cell) override { shown[id] = cell; }
  void resync() override {
    ++resyncs;
    show();
  }

  std::map<int32_t, CellCoords> shown;
  int resyncs = 0;  // the tool asked for the board as it is

 private:
  void show() {
    shown.clear();
    for (const BoardElement& e : board_.elements()) shown[e.id] = {e.x, e.z};
    if (const std::optional<BoardElement>& held = board_.inHand()) shown[held->id] = {held->x, held->z};
  }
  const Board& board_;
  QObject context_;  // the board's changes reach this view while it lives
};

class PlacingToolTest : public ::testing::Test {
 protected:
  // Places an element through the tool, as a palette click, a move over the board and a click there.
  int32_t placeWithTool(int32_t kind, int32_t x, int32_t z) {
    tool.paletteClick(kind);
    const int32_t id = tool.inHand()->id;
    tool.follow(CellCoords{x, z});
    tool.commit();
    return id;
  }
  // Kind and cell of every placed element, in board order.
  std::vector<std::array<int32_t, 3>> contents() const {
    std::vector<std::array<int32_t, 3>> out;
    for (const BoardElement& e : board.elements()) out.push_back({e.kind, e.x, e.z});
    return out;
  }

  Board board;
  StandInView view{board};
  PlacingTool tool{board, view};
};

TEST_F(PlacingToolTest, PaletteClicksTakeUpCancelOrTakeAnother) {
  const struct {
    const char* name;
    std::optional<int32_t> holding;  // taken up first, if any
    std::optional<int32_t> clicked;  // the kind under the mouse, none over empty space
    int32_t kindAfter;
    bool newInHand;                              // a new element is in hand afterwards
    std::vector<std::array<int32_t, 3>> placed;  // the board afterwards
  } cases[] = {
      {"a brick", std::nullopt, kindBrick, kindBrick, true, {}},
      {"a jumper", std::nullopt, kindJumper, kindJumper, true, {}},
      {"empty space, nothing in hand", std::nullopt, std::nullopt, 0, false, {}},
      {"any element while placing", kindBrick, kindTailer, 0, false, {}},
      // The one in hand is dropped: placed on the board where it stands, and another taken up.
      {"empty space while placing", kindBrick, std::nullopt, kindBrick, true, {{kindBrick, 6, 9}}},
  };
  for (const auto& c : cases) {
    tool.cancel();
    board.clear();
    std::optional<int32_t> first;
    if (c.holding) {
      tool.paletteClick(*c.holding);
      first = tool.inHand()->id;
      tool.follow(CellCoords{6, 9});
    }
    const size_t steps = board.undoStack()->count();
    tool.paletteClick(c.clicked);
    EXPECT_EQ(contents(), c.placed) << c.name;
    EXPECT_EQ(board.undoStack()->count() - steps, c.placed.size()) << c.name << ": one undo step per drop";
    if (!c.placed.empty()) {
      EXPECT_EQ(board.elements().back().id, first) << c.name << ": the element placed is the one that was in hand";
    }
    EXPECT_EQ(tool.placingKind(), c.kindAfter) << c.name;
    EXPECT_EQ(tool.inHand().has_value() && tool.inHand()->id != first, c.newInHand) << c.name;
    if (tool.inHand()) {
      EXPECT_EQ(tool.inHand()->kind, c.kindAfter) << c.name;
      EXPECT_FALSE(board.byId(tool.inHand()->id)) << c.name << ": in hand is not on the board";
    }
    // The scene shows the board and what is in hand, nothing that was let go.
    std::map<int32_t, CellCoords> expected;
    for (const BoardElement& e : board.contents()) expected[e.id] = {e.x, e.z};
    EXPECT_EQ(view.shown, expected) << c.name;
  }
}

// A dropped element is the document's: saved as a record of its own, beside the new element in hand.
TEST(DroppedElement, IsWrittenToTheSavedMap) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  MapDocument document;
  StandInView view{document.board()};
  PlacingTool tool{document.board(), view};
  tool.paletteClick(kindTailer);
  tool.follow(CellCoords{2, 8});
  tool.paletteClick(std::nullopt);
  tool.follow(CellCoords{5, 1});
  EXPECT_TRUE(document.modified());
  const QString file = temp.filePath("dropped.snm");
  ASSERT_TRUE(document.save(file).ok());
  const std::vector<uint8_t> expected =
      writeMap(std::vector<MapRecord>{{kindTailer, cellOf(2, 8)}, {kindTailer, cellOf(5, 1)}});
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
}

TEST_F(PlacingToolTest, TheElementInHandFollowsTheBoardAndIsLeftWhereItStands) {
  tool.paletteClick(kindTailer);
  ASSERT_TRUE(tool.inHand());
  const int32_t id = tool.inHand()->id;
  EXPECT_EQ(tool.inHand(), (BoardElement{id, kindTailer, 0, 0}));  // a new one starts in the corner cell
  EXPECT_EQ(view.shown.at(id), (CellCoords{0, 0}));
  tool.follow(CellCoords{4, 7});
  EXPECT_EQ(view.shown.at(id), (CellCoords{4, 7}));
  tool.follow(std::nullopt);  // off the board: it stays
  EXPECT_EQ(tool.inHand(), (BoardElement{id, kindTailer, 4, 7}));
  EXPECT_TRUE(tool.carrying());
  // Held, it is no edit: the board is unchanged and clean, with nothing to undo.
  EXPECT_TRUE(board.elements().empty());
  EXPECT_TRUE(board.isClean());
  EXPECT_EQ(board.undoStack()->count(), 0);
  tool.commit();
  EXPECT_EQ(contents(), (std::vector<std::array<int32_t, 3>>{{kindTailer, 4, 7}}));
  // Placed under the id it had in hand, so the scene keeps what it showed.
  EXPECT_EQ(board.elements().back().id, id);
  EXPECT_EQ(view.shown, (std::map<int32_t, CellCoords>{{id, {4, 7}}}));
  EXPECT_EQ(board.undoStack()->count(), 1);
  EXPECT_EQ(tool.placingKind(), 0);
  EXPECT_FALSE(tool.inHand());
  EXPECT_FALSE(tool.carrying());
  // A click with nothing in hand places nothing.
  tool.commit();
  EXPECT_EQ(board.elements().size(), 1u);
  board.undoStack()->undo();
  EXPECT_TRUE(board.elements().empty());
}

TEST_F(PlacingToolTest, CancelTakesTheElementInHandAwayAndLeavesTheBoard) {
  placeWithTool(kindBrick, 2, 2);
  tool.paletteClick(kindBrick);
  const int32_t held = tool.inHand()->id;
  tool.follow(CellCoords{3, 3});
  tool.cancel();
  EXPECT_EQ(tool.placingKind(), 0);
  EXPECT_FALSE(tool.inHand());
  EXPECT_FALSE(view.shown.count(held));  // gone from the scene
  EXPECT_EQ(view.shown.size(), 1u);
  EXPECT_EQ(contents(), (std::vector<std::array<int32_t, 3>>{{kindBrick, 2, 2}}));
  EXPECT_EQ(board.undoStack()->count(), 1);
}

TEST_F(PlacingToolTest, DraggingMovesAnElementOrPutsItBack) {
  const struct {
    const char* name;
    std::optional<CellCoords> dropAt;  // none: released off the board
    std::vector<std::array<int32_t, 3>> after;
    int resyncs;  // the scene was told to put the proxy back
  } cases[] = {
      {"onto an empty cell", CellCoords{9, 9}, {{kindTailer, 5, 5}, {kindBrick, 9, 9}}, 0},
      // What stood on the cell is replaced, as a move always does.
      {"onto a taken cell", CellCoords{5, 5}, {{kindBrick, 5, 5}}, 0},
      {"off the board", std::nullopt, {{kindTailer, 5, 5}, {kindBrick, 1, 1}}, 1},
      {"back onto its own cell", CellCoords{1, 1}, {{kindTailer, 5, 5}, {kindBrick, 1, 1}}, 1},
  };
  for (const auto& c : cases) {
    board.clear();
    placeWithTool(kindTailer, 5, 5);
    const int32_t brick = placeWithTool(kindBrick, 1, 1);
    view.resyncs = 0;
    tool.press(board.byId(brick));
    EXPECT_EQ(tool.dragged(), brick) << c.name;
    EXPECT_TRUE(tool.carrying()) << c.name;
    tool.move(CellCoords{7, 8});
    EXPECT_EQ(view.shown.at(brick), (CellCoords{7, 8})) << c.name;
    tool.move(std::nullopt);  // off the board the element stays where it was shown last
    EXPECT_EQ(view.shown.at(brick), (CellCoords{7, 8})) << c.name;
    tool.release(c.dropAt);
    EXPECT_EQ(contents(), c.after) << c.name;
    EXPECT_EQ(view.resyncs, c.resyncs) << c.name;
    // Moved or put back, the scene shows it where the board has it.
    if (const std::optional<BoardElement> moved = board.byId(brick)) {
      EXPECT_EQ(view.shown.at(brick), (CellCoords{moved->x, moved->z})) << c.name;
    }
    EXPECT_EQ(tool.dragged(), 0) << c.name;
  }
}

TEST_F(PlacingToolTest, PressesThatStartNoDrag) {
  const int32_t brick = placeWithTool(kindBrick, 1, 1);
  tool.press(std::nullopt);  // over no element
  EXPECT_EQ(tool.dragged(), 0);
  tool.paletteClick(kindJumper);
  tool.press(board.byId(brick));  // while placing, a left press is the placing click's
  EXPECT_EQ(tool.dragged(), 0);
  tool.release(CellCoords{3, 3});
  EXPECT_EQ(contents(), (std::vector<std::array<int32_t, 3>>{{kindBrick, 1, 1}}));
}

TEST_F(PlacingToolTest, DeleteRemovesTheElementShownAndEndsItsDrag) {
  const int32_t tailer = placeWithTool(kindTailer, 3, 3);
  const int32_t brick = placeWithTool(kindBrick, 4, 4);
  tool.remove(std::nullopt);
  EXPECT_EQ(board.elements().size(), 2u);
  tool.remove(board.byId(tailer));
  EXPECT_EQ(contents(), (std::vector<std::array<int32_t, 3>>{{kindBrick, 4, 4}}));
  // The dragged element goes (an undo under the mouse): the drag ends and its release does nothing.
  tool.press(board.byId(brick));
  board.remove(brick);
  tool.boardChanged();
  EXPECT_EQ(tool.dragged(), 0);
  tool.release(CellCoords{6, 6});
  EXPECT_TRUE(board.elements().empty());
}

using Contents = std::vector<std::array<int32_t, 3>>;

Contents sorted(Contents contents) {
  std::sort(contents.begin(), contents.end());
  return contents;
}

// A click on the board with the kind in hand, Shift held or not: press, release, click, as the form
// routes them.
void clickBoard(PlacingTool& tool, bool shift, const CellCoords& cell) {
  tool.follow(cell);
  tool.placingPress(shift, cell);
  tool.strokeEnd();
  tool.commit();
}

TEST_F(PlacingToolTest, ShiftClicksPlaceAndKeepTheKindInHandUntilAPlainClick) {
  tool.paletteClick(kindBrick);
  clickBoard(tool, true, {3, 4});
  EXPECT_EQ(contents(), (Contents{{kindBrick, 3, 4}}));
  EXPECT_EQ(tool.placingKind(), kindBrick);
  ASSERT_TRUE(tool.inHand());
  EXPECT_EQ(tool.inHand()->kind, kindBrick);
  clickBoard(tool, true, {5, 4});
  EXPECT_EQ(contents(), (Contents{{kindBrick, 3, 4}, {kindBrick, 5, 4}}));
  EXPECT_EQ(board.undoStack()->count(), 2);  // a click each, strokes of one cell
  EXPECT_EQ(tool.placingKind(), kindBrick);
  // A plain click leaves the element in hand and ends placing, one step of its own.
  clickBoard(tool, false, {7, 7});
  EXPECT_EQ(contents(), (Contents{{kindBrick, 3, 4}, {kindBrick, 5, 4}, {kindBrick, 7, 7}}));
  EXPECT_EQ(tool.placingKind(), 0);
  EXPECT_FALSE(tool.inHand());
  board.undoStack()->undo();
  EXPECT_EQ(contents(), (Contents{{kindBrick, 3, 4}, {kindBrick, 5, 4}}));
  // A Shift press with nothing in hand starts no stroke.
  tool.placingPress(true, CellCoords{9, 9});
  EXPECT_FALSE(tool.stroking());
  tool.strokeTo(CellCoords{10, 9});
  EXPECT_EQ(board.elements().size(), 2u);
}

TEST_F(PlacingToolTest, AShiftStrokePlacesOneOnEveryCellPassedInOneUndoStep) {
  using Cell = std::optional<CellCoords>;
  const struct {
    const char* name;
    std::vector<MapRecord> before;
    std::vector<Cell> path;  // the press, then the moves; none is off the board
    Contents after;          // sorted
  } cases[] = {
      {"a row cell by cell",
       {},
       {CellCoords{2, 5}, CellCoords{3, 5}, CellCoords{4, 5}, CellCoords{5, 5}},
       {{kindBrick, 2, 5}, {kindBrick, 3, 5}, {kindBrick, 4, 5}, {kindBrick, 5, 5}}},
      {"a fast move along a row",
       {},
       {CellCoords{2, 5}, CellCoords{6, 5}},
       {{kindBrick, 2, 5}, {kindBrick, 3, 5}, {kindBrick, 4, 5}, {kindBrick, 5, 5}, {kindBrick, 6, 5}}},
      {"a fast move up a column",
       {},
       {CellCoords{7, 9}, CellCoords{7, 6}},
       {{kindBrick, 7, 6}, {kindBrick, 7, 7}, {kindBrick, 7, 8}, {kindBrick, 7, 9}}},
      {"a fast diagonal",
       {},
       {CellCoords{0, 0}, CellCoords{3, 3}},
       {{kindBrick, 0, 0}, {kindBrick, 1, 1}, {kindBrick, 2, 2}, {kindBrick, 3, 3}}},
      {"a fast slant",
       {},
       {CellCoords{10, 1}, CellCoords{6, 3}},
       {{kindBrick, 6, 3}, {kindBrick, 7, 2}, {kindBrick, 8, 2}, {kindBrick, 9, 1}, {kindBrick, 10, 1}}},
      // A brick stays (the same element), a tailer is replaced as a plain place would.
      {"over taken cells",
       {{kindBrick, cellOf(4, 5)}, {kindTailer, cellOf(6, 5)}},
       {CellCoords{3, 5}, CellCoords{7, 5}},
       {{kindBrick, 3, 5}, {kindBrick, 4, 5}, {kindBrick, 5, 5}, {kindBrick, 6, 5}, {kindBrick, 7, 5}}},
      {"back over its own cells",
       {},
       {CellCoords{2, 2}, CellCoords{3, 2}, CellCoords{2, 2}, CellCoords{3, 2}},
       {{kindBrick, 2, 2}, {kindBrick, 3, 2}}},
      // No line across where the mouse left the board.
      {"off the board and back",
       {},
       {CellCoords{1, 1}, std::nullopt, CellCoords{5, 1}},
       {{kindBrick, 1, 1}, {kindBrick, 5, 1}}},
      {"pressed off the board",
       {},
       {std::nullopt, CellCoords{4, 4}, CellCoords{5, 4}},
       {{kindBrick, 4, 4}, {kindBrick, 5, 4}}},
      {"over that kind only",
       {{kindBrick, cellOf(2, 2)}, {kindBrick, cellOf(3, 2)}},
       {CellCoords{2, 2}, CellCoords{3, 2}},
       {{kindBrick, 2, 2}, {kindBrick, 3, 2}}},
  };
  for (const auto& c : cases) {
    tool.cancel();
    board.replace(c.before, QStringLiteral("before"));
    const Contents before = contents();
    const std::vector<BoardElement> kept = board.elements();
    const int steps = board.undoStack()->count();
    tool.paletteClick(kindBrick);
    tool.placingPress(true, c.path.front());
    EXPECT_TRUE(tool.stroking()) << c.name;
    for (auto cell = c.path.begin() + 1; cell != c.path.end(); ++cell) tool.strokeTo(*cell);
    tool.strokeEnd();
    tool.commit();  // the click that ends a short stroke places nothing more
    EXPECT_EQ(sorted(contents()), c.after) << c.name;
    for (const BoardElement& e : kept) {
      if (e.kind == kindBrick) {
        EXPECT_EQ(board.byId(e.id), e) << c.name;
      }
    }
    EXPECT_EQ(tool.placingKind(), kindBrick) << c.name;
    EXPECT_TRUE(tool.inHand()) << c.name;
    const bool changed = c.after != sorted(before);
    EXPECT_EQ(board.undoStack()->count(), steps + (changed ? 1 : 0)) << c.name;
    if (!changed) continue;
    board.undoStack()->undo();
    EXPECT_EQ(contents(), before) << c.name;
    board.undoStack()->redo();
    EXPECT_EQ(sorted(contents()), c.after) << c.name;
  }
}

TEST_F(PlacingToolTest, AStrokeIsOneStepLabelledAsAPlaceAndNothingElseJoinsIt) {
  board.place(kindJumper, 0, 0);
  const QString placeLabel = board.undoStack()->undoText();
  tool.paletteClick(kindTailer);
  tool.placingPress(true, CellCoords{1, 1});
  tool.strokeTo(CellCoords{2, 1});
  // Deleting during the stroke is a step of its own, and the stroke goes on after it.
  board.remove(board.topAt(0, 0)->id);
  tool.strokeTo(CellCoords{3, 1});
  tool.strokeEnd();
  tool.commit();
  EXPECT_EQ(board.undoStack()->undoText(), placeLabel);
  // A later place, plain or Shift, is a step of its own.
  clickBoard(tool, true, {5, 5});
  EXPECT_EQ(board.undoStack()->count(), 5);
  board.undoStack()->undo();
  board.undoStack()->undo();
  EXPECT_EQ(contents(), (Contents{{kindTailer, 1, 1}, {kindTailer, 2, 1}}));
  board.undoStack()->undo();
  board.undoStack()->undo();
  EXPECT_EQ(contents(), (Contents{{kindJumper, 0, 0}}));
}

TEST_F(PlacingToolTest, LeavingPlacingEndsTheStroke) {
  const struct {
    const char* name;
    std::function<void()> leave;  // under the held button
    Contents after;               // once the mouse went on and a jumper was placed
  } cases[] = {
      {"Escape", [&] { tool.cancel(); }, {{kindBrick, 1, 1}, {kindJumper, 9, 9}}},
      // The board lets go of the element in hand itself, the tool not told.
      {"a new map", [&] { board.clear(); }, {{kindJumper, 9, 9}}},
      {"a load",
       [&] {
         board.replace({{kindTailer, cellOf(6, 6)}}, "load");
       },
       {{kindTailer, 6, 6}, {kindJumper, 9, 9}}},
  };
  for (const auto& c : cases) {
    board.clear();
    tool.paletteClick(kindBrick);
    tool.placingPress(true, CellCoords{1, 1});
    c.leave();
    tool.strokeTo(CellCoords{4, 1});
    EXPECT_FALSE(tool.stroking()) << c.name;
    EXPECT_FALSE(tool.inHand()) << c.name;
    board.place(kindJumper, 9, 9);
    EXPECT_EQ(contents(), c.after) << c.name;
    // The jumper is a step of its own, joined to no stroke.
    board.undoStack()->undo();
    Contents before = c.after;
    before.pop_back();
    EXPECT_EQ(contents(), before) << c.name;
  }
}

}  // namespace

// The level's own kinds on a level board: a block anywhere, with its first value; an opening only on the
// border, where Shift strokes draw it too; each one undo step, and gone again with delete.
TEST_F(PlacingToolTest, BlocksAndOpeningsArePlacedStrokedAndDeletedOnALevel) {
  board.clear({6, 4, BoardFormat::level});
  placeWithTool(kindBlock, 2, 2);
  EXPECT_EQ(board.topAt(2, 2), (BoardElement{board.elements().back().id, kindBlock, 2, 2, firstBlockValue}));
  // A new opening in hand starts on the border's corner; let go inside the field it stays in hand.
  tool.paletteClick(kindOpening);
  EXPECT_EQ(tool.inHand(), (BoardElement{tool.inHand()->id, kindOpening, -1, -1}));
  tool.follow(CellCoords{3, 1});
  tool.commit();
  EXPECT_EQ(tool.placingKind(), kindOpening);
  EXPECT_EQ(board.count(kindOpening), 0);
  tool.follow(CellCoords{6, 1});
  tool.commit();
  EXPECT_EQ(board.count(kindOpening), 1);
  EXPECT_EQ(tool.placingKind(), 0);
  // A Shift stroke along the top border and down into the field: openings on the border cells only.
  tool.paletteClick(kindOpening);
  tool.placingPress(true, CellCoords{0, -1});
  tool.strokeTo(CellCoords{3, -1});
  tool.strokeTo(CellCoords{3, 1});
  tool.strokeEnd();
  EXPECT_EQ(board.count(kindOpening), 5);
  for (int32_t x = 0; x <= 3; ++x) EXPECT_EQ(board.topAt(x, -1)->kind, kindOpening) << x;
  EXPECT_FALSE(board.topAt(3, 0));
  board.undoStack()->undo();
  EXPECT_EQ(board.count(kindOpening), 1);
  tool.cancel();
  // Delete takes a block or an opening away like any other element.
  tool.remove(board.topAt(2, 2));
  tool.remove(board.topAt(6, 1));
  EXPECT_TRUE(board.elements().empty());
  // A map has no border: an opening has nowhere to go.
  board.clear();
  tool.paletteClick(kindOpening);
  tool.follow(CellCoords{0, 0});
  tool.commit();
  EXPECT_TRUE(board.elements().empty());
  tool.cancel();
}
