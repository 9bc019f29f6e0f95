// The board as a model of its own: the placed elements with their cells, every edit an undo command,
// and the clean state that tells unsaved work. Free of widgets and scene; the form draws what it holds.
#pragma once

#include "levelboard.h"
#include "mapfile.h"

#include <QObject>
#include <QUndoStack>

#include <optional>
#include <vector>

// The board column (or row) of a local coordinate along the board, counted from the first cell's centre:
// rounded to nearest, halves to even, then held to first..last, so a hit on the far edge stays in the
// last cell.
int32_t snapToBoard(float local, int32_t first = 0, int32_t last = boardSize - 1);

class Board : public QObject {
  Q_OBJECT
 public:
  explicit Board(QObject* parent = nullptr);

  // In the order they were placed or loaded; each kind's elements in this order are its container's.
  const std::vector<BoardElement>& elements() const { return elements_; }
  // The elements as map records, in element order (the map writer groups the kinds).
  std::vector<MapRecord> records() const;
  // The element drawn on top in a cell (the last one there), if any.
  std::optional<BoardElement> topAt(int32_t x, int32_t z) const;
  std::optional<BoardElement> byId(int32_t id) const;
  // Elements of a kind.
  int count(int32_t kind) const;
  // The board's size and format; they follow undo and redo with the file.
  const BoardShape& shape() const { return shape_; }

  // Each edit is one undo step; an edit that would change nothing pushes nothing.
  // Places a new element of kind 1..5 on (x, z), replacing whatever stood there; returns its id, or none.
  // An opening goes on the border ring only; a block gets `value` (firstBlockValue when it is none a
  // block can have).
  std::optional<int32_t> place(int32_t kind, int32_t x, int32_t z, int32_t value = firstBlockValue);
  // Removes one element.
  bool remove(int32_t id);
  // Moves an element to (x, z), replacing whatever stood there.
  bool move(int32_t id, int32_t x, int32_t z);
  // Places from a begin to its end are one undo step (a stroke of the mouse), labelled as one place.
  void beginStroke();
  void endStroke();
  // Empties the board (a new map or level of that shape), which then belongs to no file. This and
  // replace let go of the element in hand: it was held over the board that goes.
  void clear(const BoardShape& shape = {});
  // Replaces the board with the records of a map file (load); unknown kinds place nothing, several
  // elements in one cell are all kept. With `file` the board then belongs to that file (empty for
  // none) and is a 20 x 20 map; without, it stays with its own.
  void replace(const std::vector<MapRecord>& records, const QString& what, std::optional<QString> file = std::nullopt);
  // Replaces the board with elements (their ids are given anew) on a board of `shape` that belongs to
  // `file` (a level opened).
  void replace(std::vector<BoardElement> elements, const BoardShape& shape, const QString& what, const QString& file);

  // The file the board belongs to, absolute, or empty for a board never saved. It follows undo and
  // redo, so a save always writes a board to the file it came from.
  const QString& file() const { return file_; }
  // Names the file the board now belongs to and its format (a save) without an undo step.
  void setFile(const QString& file, std::optional<BoardFormat> format = std::nullopt);

  QUndoStack* undoStack() { return &stack_; }
  bool isClean() const { return stack_.isClean(); }
  void setClean() { stack_.setClean(); }

  // The element in hand: one open edit, begun, moved, then committed or cancelled. Until committed it
  // is none of elements() and no undo step, and taking it up, moving or cancelling it signals no change;
  // contents() hold it.
  // Begins it: a new element of kind 1..5 on (x, z) (a block with its first value), with the id it keeps
  // once committed; none for another kind. One already open is cancelled first.
  std::optional<int32_t> beginInHand(int32_t kind, int32_t x, int32_t z);
  // The element in hand, if one is open.
  const std::optional<BoardElement>& inHand() const { return inHand_; }
  // The element in hand goes to (x, z).
  void moveInHand(int32_t x, int32_t z);
  // Places the element in hand where it stands, as place does (one undo step) but under its own id, and
  // closes the edit; none, and it stays in hand, where place refuses it (an opening off the border).
  std::optional<int32_t> commitInHand();
  // Closes the edit, the board as it was.
  void cancelInHand();
  // The board as it is written and played: the elements, then the one in hand as if placed, unless it
  // cannot stand where it is or its cell already holds its kind (as right after a Shift placing).
  std::vector<BoardElement> contents() const;

 signals:
  // The elements changed (an edit, an undo or a redo).
  void changed();

 private:
  friend class BoardEdit;
  // Whom the board belongs to: its file and its shape, which change together.
  struct Owner {
    QString file;
    BoardShape shape;
  };
  // `ownerAfter`: the file and shape after the edit, for the edits that change them.
  void push(std::vector<BoardElement> after, const QString& text, std::optional<Owner> ownerAfter = std::nullopt);
  void set(const std::vector<BoardElement>& elements, const std::optional<Owner>& owner);
  // Whether an element of `kind` may stand on (x, z): an opening on the border ring only.
  bool mayStand(int32_t kind, int32_t x, int32_t z) const;
  std::optional<int32_t> placeAs(int32_t id, int32_t kind, int32_t x, int32_t z, int32_t value);

  std::vector<BoardElement> elements_;
  QString file_;
  BoardShape shape_;
  int32_t nextId_ = 1;
  std::optional<BoardElement> inHand_;  // the open edit's element
  int stroke_ = 0;                      // the open stroke, 0 for none
  int lastStroke_ = 0;                  // each stroke its own, so two strokes in a row stay two steps
  // Per cell of the shape and its ring, 1 + the index of the element on top there, 0 for none: what a
  // cell shows is looked up, not searched for, on the largest board too.
  std::vector<uint32_t> top_;
  int joining_ = 0;  // the stroke the edit being pushed joins: only places join one
  QUndoStack stack_;
};
