// The board as a model of its own: the placed elements with their cells, every edit an undo command,
// and the clean state that tells unsaved work. Free of widgets and scene; the form draws what it holds.
#pragma once

#include "mapfile.h"

#include <QObject>
#include <QUndoStack>

#include <optional>
#include <vector>

// One placed element. The id stays with the element through moves, undo and redo, so the scene keeps
// its proxy; column x and row z lie on the board for everything the editor places, but a loaded file
// may put an element anywhere.
struct BoardElement {
  int32_t id;
  int32_t kind;
  int32_t x;
  int32_t z;
  bool operator==(const BoardElement&) const = default;
};

// The board column (or row) of a local coordinate along the board: rounded to nearest, halves to even,
// then held to 0..19, so a hit on the far edge stays in the last cell.
int32_t snapToBoard(float local);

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

  // Each edit is one undo step; an edit that would change nothing pushes nothing.
  // Places a new element of kind 1..3 on (x, z), replacing whatever stood there; returns its id, or none.
  std::optional<int32_t> place(int32_t kind, int32_t x, int32_t z);
  // Removes one element.
  bool remove(int32_t id);
  // Moves an element to (x, z), replacing whatever stood there.
  bool move(int32_t id, int32_t x, int32_t z);
  // Places from a begin to its end are one undo step (a stroke of the mouse), labelled as one place.
  void beginStroke();
  void endStroke();
  // Empties the board (a new map), which then belongs to no file.
  void clear();
  // Replaces the board with the records of a map file (load) or a level (import); unknown kinds place
  // nothing, several elements in one cell are all kept. With `file` the board then belongs to that file
  // (empty for none); without, it stays with its own.
  void replace(const std::vector<MapRecord>& records, const QString& what, std::optional<QString> file = std::nullopt);

  // The map file the board belongs to, absolute, or empty for a board never saved. It follows undo and
  // redo, so a save always writes a board to the file it came from.
  const QString& file() const { return file_; }
  // Names the file the board now belongs to (a save) without an undo step.
  void setFile(const QString& file);

  QUndoStack* undoStack() { return &stack_; }
  bool isClean() const { return stack_.isClean(); }
  void setClean() { stack_.setClean(); }

  // The id the next element will get (the placing tool hands its element in hand over to it).
  int32_t nextId() const { return nextId_; }

 signals:
  // The elements changed (an edit, an undo or a redo).
  void changed();

 private:
  friend class BoardEdit;
  // `fileAfter`: the file the board belongs to after the edit, for the edits that change it.
  void push(std::vector<BoardElement> after, const QString& text, std::optional<QString> fileAfter = std::nullopt);
  void set(const std::vector<BoardElement>& elements, const std::optional<QString>& file);

  std::vector<BoardElement> elements_;
  QString file_;
  int32_t nextId_ = 1;
  int stroke_ = 0;      // the open stroke, 0 for none
  int lastStroke_ = 0;  // each stroke its own, so two strokes in a row stay two steps
  int joining_ = 0;     // the stroke the edit being pushed joins: only places join one
  QUndoStack stack_;
};
