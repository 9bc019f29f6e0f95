// The placing tool against a board and a stand-in scene, with no window: taking an element from the
// palette, leaving it on the board, placing with Shift, dragging placed elements, cancelling and deleting.
#include "mapdocument.h"
#include "placingtool.h"
#include "scene/sceneobject.h"

#include <gtest/gtest.h>

#include <osg/observer_ptr>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

namespace {

// Containers and proxies as the board scene keeps them, without drawing anything.
class StandInView : public PlacingTool::View {
 public:
  explicit StandInView(const Board& board) : board_(board) {
    for (int32_t kind : {kindTailer, kindBrick, kindJumper, kindBlock, kindOpening}) containers[kind] = new osg::Group;
  }
  SceneObject* makeElement(int32_t kind) override {
    if (!containers.count(kind)) return nullptr;
    auto* proxy = new SceneObject("proxy", true);
    proxy->setTag(kind);
    containers[kind]->addChild(proxy);
    return proxy;
  }
  SceneObject* proxyOf(int32_t id) const override {
    const auto proxy = proxies.find(id);
    return proxy != proxies.end() ? proxy->second.get() : nullptr;
  }
  void showAt(SceneObject* proxy, const CellCoords& cell) override { proxy->setPosition(osg::Vec3(cell.x, 0, cell.z)); }
  void drop(SceneObject* proxy) override {
    const osg::Node::ParentList parents = proxy->getParents();
    for (osg::Group* parent : parents) parent->removeChild(proxy);
  }
  void adopt(int32_t id, SceneObject* proxy) override { proxies[id] = proxy; }
  void resync() override {
    ++resyncs;
    for (const BoardElement& e : board_.elements())
      if (SceneObject* proxy = proxyOf(e.id)) proxy->setPosition(osg::Vec3(e.x, 0, e.z));
  }
  void touched() override { ++touches; }

  std::map<int32_t, osg::ref_ptr<osg::Group>> containers;
  std::map<int32_t, osg::ref_ptr<SceneObject>> proxies;
  int resyncs = 0;
  int touches = 0;

 private:
  const Board& board_;
};

class PlacingToolTest : public ::testing::Test {
 protected:
  // Places an element through the tool, as a palette click, a move over the board and a click there.
  int32_t placeWithTool(int32_t kind, int32_t x, int32_t z) {
    const int32_t id = board.nextId();
    tool.paletteClick(kind);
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
    bool newInHand;                  // a new element is in hand afterwards
    unsigned left[4];                // children of each kind's container afterwards (index = kind)
    std::vector<std::array<int32_t, 3>> placed;  // the board afterwards
  } cases[] = {
      {"a brick", std::nullopt, kindBrick, kindBrick, true, {0, 0, 1, 0}, {}},
      {"a jumper", std::nullopt, kindJumper, kindJumper, true, {0, 0, 0, 1}, {}},
      {"empty space, nothing in hand", std::nullopt, std::nullopt, 0, false, {0, 0, 0, 0}, {}},
      {"any element while placing", kindBrick, kindTailer, 0, false, {0, 0, 0, 0}, {}},
      // The one in hand is dropped: placed on the board where it stands, and another taken up.
      {"empty space while placing", kindBrick, std::nullopt, kindBrick, true, {0, 0, 2, 0}, {{kindBrick, 6, 9}}},
  };
  for (const auto& c : cases) {
    tool.cancel();
    board.clear();
    view.proxies.clear();
    for (auto& [kind, container] : view.containers) container->removeChildren(0, container->getNumChildren());
    SceneObject* first = nullptr;
    if (c.holding) {
      tool.paletteClick(*c.holding);
      first = tool.elementInHand();
      tool.follow(CellCoords{6, 9});
    }
    const size_t steps = board.undoStack()->count();
    tool.paletteClick(c.clicked);
    EXPECT_EQ(contents(), c.placed) << c.name;
    EXPECT_EQ(board.undoStack()->count() - steps, c.placed.size()) << c.name << ": one undo step per drop";
    if (!c.placed.empty()) {
      EXPECT_EQ(view.proxyOf(board.elements().back().id), first) << c.name << ": the proxy shown is the placed one";
    }
    EXPECT_EQ(tool.placingKind(), c.kindAfter) << c.name;
    EXPECT_EQ(tool.elementInHand() != nullptr && tool.elementInHand() != first, c.newInHand) << c.name;
    if (tool.elementInHand()) {
      EXPECT_EQ(tool.elementInHand()->tag(), c.kindAfter) << c.name;
    }
    for (int32_t kind : {kindTailer, kindBrick, kindJumper})
      EXPECT_EQ(view.containers[kind]->getNumChildren(), c.left[kind]) << c.name << ", kind " << kind;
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
  ASSERT_TRUE(document.save(file, tool.inHand()).ok());
  const std::vector<uint8_t> expected = writeMap(std::vector<MapRecord>{{kindTailer, cellOf(2, 8)}, {kindTailer, cellOf(5, 1)}});
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
}

TEST_F(PlacingToolTest, TheElementInHandFollowsTheBoardAndIsLeftWhereItStands) {
  tool.paletteClick(kindTailer);
  SceneObject* inHand = tool.elementInHand();
  EXPECT_EQ(tool.inHand(), (BoardElement{0, kindTailer, 0, 0}));  // a new one starts in the corner cell
  tool.follow(CellCoords{4, 7});
  EXPECT_EQ(inHand->position(), osg::Vec3(4, 0, 7));
  tool.follow(std::nullopt);  // off the board: it stays
  // The cell is the tool's own: where the scene shows the proxy between two moves does not change it.
  inHand->setPosition(osg::Vec3(11.6f, 0, 2.2f));
  EXPECT_EQ(tool.inHand(), (BoardElement{0, kindTailer, 4, 7}));
  EXPECT_TRUE(tool.carrying());
  const int32_t id = board.nextId();
  tool.commit();
  EXPECT_EQ(contents(), (std::vector<std::array<int32_t, 3>>{{kindTailer, 4, 7}}));
  // Its proxy is the placed element's: handed over, not made again.
  EXPECT_EQ(view.proxyOf(id), inHand);
  EXPECT_EQ(view.containers[kindTailer]->getNumChildren(), 1u);
  EXPECT_EQ(tool.placingKind(), 0);
  EXPECT_EQ(tool.elementInHand(), nullptr);
  EXPECT_FALSE(tool.inHand());
  EXPECT_FALSE(tool.carrying());
  // A click with nothing in hand places nothing.
  tool.commit();
  EXPECT_EQ(board.elements().size(), 1u);
}

TEST_F(PlacingToolTest, CancelTakesTheElementInHandAwayAndLeavesTheBoard) {
  placeWithTool(kindBrick, 2, 2);
  tool.paletteClick(kindBrick);
  osg::observer_ptr<SceneObject> inHand = tool.elementInHand();
  tool.follow(CellCoords{3, 3});
  tool.cancel();
  EXPECT_EQ(tool.placingKind(), 0);
  EXPECT_EQ(tool.elementInHand(), nullptr);
  EXPECT_FALSE(inHand.valid());  // gone from the scene
  EXPECT_EQ(view.containers[kindBrick]->getNumChildren(), 1u);
  EXPECT_EQ(contents(), (std::vector<std::array<int32_t, 3>>{{kindBrick, 2, 2}}));
  EXPECT_EQ(board.undoStack()->count(), 1);
}

TEST_F(PlacingToolTest, DraggingMovesAnElementOrPutsItBack) {
  const struct {
    const char* name;
    std::optional<CellCoords> dropAt;  // none: released off the board
    std::vector<std::array<int32_t, 3>> after;
    int resyncs;                       // the scene was told to put the proxy back
  } cases[] = {
      {"onto an empty cell", CellCoords{9, 9}, {{kindTailer, 5, 5}, {kindBrick, 9, 9}}, 0},
      // What stood on the cell is replaced, as a move always does.
      {"onto a taken cell", CellCoords{5, 5}, {{kindBrick, 5, 5}}, 0},
      {"off the board", std::nullopt, {{kindTailer, 5, 5}, {kindBrick, 1, 1}}, 1},
      {"back onto its own cell", CellCoords{1, 1}, {{kindTailer, 5, 5}, {kindBrick, 1, 1}}, 1},
  };
  for (const auto& c : cases) {
    board.clear();
    view.resyncs = 0;
    placeWithTool(kindTailer, 5, 5);
    const int32_t brick = placeWithTool(kindBrick, 1, 1);
    tool.press(board.byId(brick));
    EXPECT_EQ(tool.dragged(), brick) << c.name;
    EXPECT_TRUE(tool.carrying()) << c.name;
    tool.move(CellCoords{7, 8});
    EXPECT_EQ(view.proxyOf(brick)->position(), osg::Vec3(7, 0, 8)) << c.name;
    tool.move(std::nullopt);  // off the board the proxy stays where it was shown last
    EXPECT_EQ(view.proxyOf(brick)->position(), osg::Vec3(7, 0, 8)) << c.name;
    tool.release(c.dropAt);
    EXPECT_EQ(contents(), c.after) << c.name;
    EXPECT_EQ(view.resyncs, c.resyncs) << c.name;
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
  ASSERT_TRUE(tool.elementInHand());
  EXPECT_EQ(tool.elementInHand()->tag(), kindBrick);
  clickBoard(tool, true, {5, 4});
  EXPECT_EQ(contents(), (Contents{{kindBrick, 3, 4}, {kindBrick, 5, 4}}));
  EXPECT_EQ(board.undoStack()->count(), 2);  // a click each, strokes of one cell
  EXPECT_EQ(tool.placingKind(), kindBrick);
  // A plain click leaves the element in hand and ends placing, one step of its own.
  clickBoard(tool, false, {7, 7});
  EXPECT_EQ(contents(), (Contents{{kindBrick, 3, 4}, {kindBrick, 5, 4}, {kindBrick, 7, 7}}));
  EXPECT_EQ(tool.placingKind(), 0);
  EXPECT_EQ(tool.elementInHand(), nullptr);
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
      {"a row cell by cell", {}, {CellCoords{2, 5}, CellCoords{3, 5}, CellCoords{4, 5}, CellCoords{5, 5}},
       {{kindBrick, 2, 5}, {kindBrick, 3, 5}, {kindBrick, 4, 5}, {kindBrick, 5, 5}}},
      {"a fast move along a row", {}, {CellCoords{2, 5}, CellCoords{6, 5}},
       {{kindBrick, 2, 5}, {kindBrick, 3, 5}, {kindBrick, 4, 5}, {kindBrick, 5, 5}, {kindBrick, 6, 5}}},
      {"a fast move up a column", {}, {CellCoords{7, 9}, CellCoords{7, 6}},
       {{kindBrick, 7, 6}, {kindBrick, 7, 7}, {kindBrick, 7, 8}, {kindBrick, 7, 9}}},
      {"a fast diagonal", {}, {CellCoords{0, 0}, CellCoords{3, 3}},
       {{kindBrick, 0, 0}, {kindBrick, 1, 1}, {kindBrick, 2, 2}, {kindBrick, 3, 3}}},
      {"a fast slant", {}, {CellCoords{10, 1}, CellCoords{6, 3}},
       {{kindBrick, 6, 3}, {kindBrick, 7, 2}, {kindBrick, 8, 2}, {kindBrick, 9, 1}, {kindBrick, 10, 1}}},
      // A brick stays (the same element), a tailer is replaced as a plain place would.
      {"over taken cells", {{kindBrick, cellOf(4, 5)}, {kindTailer, cellOf(6, 5)}}, {CellCoords{3, 5}, CellCoords{7, 5}},
       {{kindBrick, 3, 5}, {kindBrick, 4, 5}, {kindBrick, 5, 5}, {kindBrick, 6, 5}, {kindBrick, 7, 5}}},
      {"back over its own cells", {}, {CellCoords{2, 2}, CellCoords{3, 2}, CellCoords{2, 2}, CellCoords{3, 2}},
       {{kindBrick, 2, 2}, {kindBrick, 3, 2}}},
      // No line across where the mouse left the board.
      {"off the board and back", {}, {CellCoords{1, 1}, std::nullopt, CellCoords{5, 1}}, {{kindBrick, 1, 1}, {kindBrick, 5, 1}}},
      {"pressed off the board", {}, {std::nullopt, CellCoords{4, 4}, CellCoords{5, 4}}, {{kindBrick, 4, 4}, {kindBrick, 5, 4}}},
      {"over that kind only", {{kindBrick, cellOf(2, 2)}, {kindBrick, cellOf(3, 2)}}, {CellCoords{2, 2}, CellCoords{3, 2}},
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
    EXPECT_TRUE(tool.elementInHand()) << c.name;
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
  tool.paletteClick(kindBrick);
  tool.placingPress(true, CellCoords{1, 1});
  tool.cancel();  // a load or a new map under the held button
  EXPECT_FALSE(tool.stroking());
  tool.strokeTo(CellCoords{4, 1});
  board.place(kindJumper, 9, 9);
  EXPECT_EQ(board.undoStack()->count(), 2);
  EXPECT_EQ(contents(), (Contents{{kindBrick, 1, 1}, {kindJumper, 9, 9}}));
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
  EXPECT_EQ(tool.inHand(), (BoardElement{0, kindOpening, -1, -1}));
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
