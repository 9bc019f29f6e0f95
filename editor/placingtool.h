// The element in hand and the drag of a placed element, as board edits. The form feeds it what the
// mouse points at (the palette kind under it, the board cell under it, the placed element it shows)
// and it turns presses, moves, releases and clicks into places, moves and removals on the Board. The
// element in hand is the board's open edit; the scene that shows the board is told, through the View
// it is given, what it shows that is no edit of the board.
#pragma once

#include "board.h"
#include "mapfile.h"

#include <optional>

class PlacingTool {
 public:
  // What the tool asks of the scene that shows the board. Edits reach it through Board::changed.
  class View {
   public:
    virtual ~View() = default;
    // Shows an element, placed or in hand, on a board cell, until the board is shown again.
    virtual void showAt(int32_t id, const CellCoords& cell) = 0;
    // Shows the board as it is: every element where it stands, the element in hand (or none) too.
    virtual void resync() = 0;
  };

  PlacingTool(Board& board, View& view) : board_(board), view_(view) {}

  // Kind of the element in hand, 0 when none is being placed.
  int32_t placingKind() const { return board_.inHand() ? board_.inHand()->kind : 0; }
  // The placed element a left drag carries, 0 for none.
  int32_t dragged() const { return dragged_; }
  // An element goes with the mouse: one in hand or one dragged.
  bool carrying() const;
  // The element in hand at its cell (a block with its first value), if one is being placed: the id it
  // keeps once placed.
  const std::optional<BoardElement>& inHand() const { return board_.inHand(); }

  // A click on the palette; `kind` that of the element under the mouse, none over empty space. Over
  // an element while placing, the element in hand goes; over an element otherwise, that kind is taken
  // up; over empty space, the element in hand is placed where it stands and one more of its kind is taken
  // up.
  void paletteClick(std::optional<int32_t> kind);
  // The element in hand goes to the board cell under the mouse; off the board it stays where it was.
  void follow(const std::optional<CellCoords>& cell);
  // A click on the board: the element in hand becomes a placed element where it stands, one undo step;
  // where the board refuses it (an opening off the border) it stays in hand.
  void commit();
  // A left press on the board while placing. With Shift (`stroke`) the element in hand's kind is
  // placed on `cell` at once and stays in hand, and every cell the mouse passes until the release gets
  // one more, all one undo step; cells showing that kind already are passed over, others are replaced
  // as a place always does. Without, the click that follows places the element in hand.
  void placingPress(bool stroke, const std::optional<CellCoords>& cell);
  // The mouse over `cell` during a stroke: one element on every cell of the straight line from the
  // last cell to it, so a fast move leaves no gaps. Off the board the line starts again where the
  // mouse comes back; with the element in hand let go of by the board (replaced), the stroke ends.
  void strokeTo(const std::optional<CellCoords>& cell);
  // The left button up: the stroke ends, the kind stays in hand.
  void strokeEnd();
  // A stroke is being drawn.
  bool stroking() const { return stroke_ == Stroke::drawing; }

  // Leaves placing, removing the element in hand.
  void cancel();

  // A left press on the board showing `shown`: picks that placed element up for a drag, unless placing.
  void press(const std::optional<BoardElement>& shown);
  // The mouse over a board cell: the dragged element is shown there.
  void move(const std::optional<CellCoords>& cell);
  // The left button up over a board cell, none off the board: the dragged element moves there
  // (replacing what stood there), or goes back where it was.
  void release(const std::optional<CellCoords>& cell);
  // Deletes the placed element shown, if any.
  void remove(const std::optional<BoardElement>& shown);

  // The board changed: a drag whose element is gone ends.
  void boardChanged();

 private:
  Board& board_;
  View& view_;
  // Takes up a new element of `kind`, in the corner cell until the mouse is over the board.
  void takeUp(int32_t kind);
  void strokeOn(const CellCoords& cell);

  int32_t dragged_ = 0;
  // A press that started a stroke is drawing until the release, then done until the click that
  // follows it, which places nothing more.
  enum class Stroke { none, drawing, done };
  Stroke stroke_ = Stroke::none;
  std::optional<CellCoords> strokeLast_;
};
