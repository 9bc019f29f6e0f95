// The editor's form: menu, palette view and board view over one scene, the caption and status bar,
// the file menu items and their dialogs. The map is the MapDocument's, the scene the BoardScene's, the
// element in hand the PlacingTool's; the form routes the user's gestures and shows what comes back.
#pragma once

#include "board.h"
#include "mapdocument.h"

#include <osg/Vec3>

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>

class BoardScene;
class Cadencer;
class ElidedLabel;
class FindingsList;
class OsgView;
class PlacingTool;
class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QMenuBar;
class QTimer;
class RecoveryKeeper;

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // One step of the board camera's orbit by middle-button drag.
  void CheckControls();

  // Writes the board to a file, which becomes the current one; on failure shows a message naming the
  // file and the reason. A file changed on disk since it was loaded or saved is overwritten only when
  // the user says so (or saved under another name); a read-only one offers another name.
  bool saveMapTo(const QString& path, ChangedFile ifChanged = ChangedFile::refuse);
  // Reads a file and, only if it could be read, replaces the board with its elements (one undo step);
  // on failure shows a message naming the file and the reason and leaves the board as it was.
  bool loadMapFrom(const QString& path);
  // Writes the board as a level and shows the level checks' warnings; false when nothing was written.
  bool exportLevelTo(const QString& path);
  // An empty board of the size the user chooses (20 x 20 at first); false when cancelled.
  bool newBoard();
  // Asks about unsaved work: true when the caller may go on (saved, discarded, or nothing to lose).
  bool maybeKeepWork();
  // Saves to the current file, or through the dialog for a board never saved.
  bool save();
  bool saveAs();
  // Keeps a recovery copy of unsaved work in `folder` from now on (see RecoveryKeeper); a copy that
  // cannot be written is told once in the status bar.
  void keepRecoveryCopies(const QString& folder);
  // Offers back, one at a time, the copies in that folder of editors that no longer run: of `file` (an
  // absolute path), or every one without it. Each question: restore (the default), discard, or keep for
  // later. True when one was restored: the board is that work, unsaved, under its own file's name.
  bool offerRecovery(const QString& file = QString());
  RecoveryKeeper* recovery() const { return recovery_; }
  // A signal ends the editor: the unsaved work goes into its recovery copy at once, nothing is asked,
  // and the main loop ends with 128 + the signal's number.
  void endBySignal(int signal);
  // Starts the game on the board; a message when the game cannot be found or started, and when it
  // ends with an error or a crash.
  bool play();
  // The board cell under a pixel of the board view, if the mouse ray meets the board there.
  std::optional<CellCoords> boardCellAt(int x, int y) const;
  // The placed element a pixel of the board view shows: the first whose shape the mouse ray meets in
  // front of the floor (the demo snake, the cell cursor and a carried element are looked through),
  // else the one on top in the board cell there.
  std::optional<BoardElement> elementAt(int x, int y) const;
  // The cell a pixel of the board view points at: where the element it shows stands, else the board
  // cell under it.
  std::optional<CellCoords> pointedCellAt(int x, int y) const;

  // What the form works with, for whoever drives it as the user does (the tests, the benchmarks): the map
  // being edited (its board is the document's), the element in hand, the scene both views draw, the
  // board view, the palette view and the clock that steps the scene. The menu items, the status bar's
  // labels, the findings list and the timers carry object names ("load", "statusCell", "findings",
  // "demoSnakeTimer", ...) and are found by them.
  MapDocument& mapDocument() const { return *document; }
  PlacingTool& placingTool() const { return *placing; }
  BoardScene& boardScene() const { return *scene; }
  OsgView* boardView() const { return GLSceneViewer1; }
  OsgView* paletteView() const { return GLSceneViewer2; }
  Cadencer* clock() const { return GLCadencer1; }

 public slots:
  void FormCreate();
  void FormKeyDown(int key);
  void FormKeyPress(QChar key);
  void GLSceneViewer1Click();
  void GLSceneViewer1MouseDown(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers = {});
  void GLSceneViewer1MouseMove(int x, int y);
  void GLSceneViewer1MouseUp(Qt::MouseButton button);
  void GLSceneViewer2Click();
  void GLSceneViewer2MouseMove(int x, int y);
  void GLCadencer1Progress(double deltaTime, double newTime);
  void AsyncTimer1Timer();
  void AsyncTimer2Timer();
  void N2Click();
  void N3Click();
  void N5Click();
  void NNewClick();
  void NExportClick();
  void NPlayClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildMenuAndViews();
  void buildFileMenu();
  void buildEditMenu();
  void buildViewMenu();
  // The element in hand, the lit cell and the status bar's cell follow the mouse (or the camera) now.
  void followPointer();
  void buildViews();
  void buildDialogs();
  // Shows how a file operation went: why not (also on stderr), or its notes, headed by the file when
  // there is one; true when it was done.
  bool shown(const Result<>& outcome, const QString& failedTitle, const QString& notesTitle = {},
             const QString& path = {});
  void updateCaption();
  void updateStatus();
  // The level checker's findings of the last level written: marked on the board, listed, summed up in
  // the status bar.
  void showFindings();
  // A finding chosen in the list: its cell marked above the others and brought to the board's middle.
  void chooseFinding(const std::optional<CellCoords>& cell);
  // Runs a file dialog starting in the last folder used, with a name to suggest if any; the chosen
  // file, or empty when cancelled.
  QString chooseFile(QFileDialog* dialog, const QString& suggested = QString());
  // Stops stepping and drawing while the window is minimised, and takes up again as it was.
  void followMinimised();
  // Asks before going on with a board without exactly one start; true to go on.
  bool startIsWanted();

  // The map being edited, and its board; the file it belongs to is the board's own, as it follows undo
  // and redo.
  MapDocument* document;
  Board* board;
  // The scene both views draw, with its named objects.
  std::unique_ptr<BoardScene> scene;
  // The element in hand and the drag of a placed element.
  std::unique_ptr<PlacingTool> placing;

  // Last mouse position over the board view, pixels from its top-left.
  int32_t mouseX = 0, mouseY = 0;
  // Mouse position at the previous camera step or the last button press.
  int32_t lastMouseX = 0, lastMouseY = 0;
  // The middle button is held over the board view.
  bool middleButtonDown = false;

  // Menu, views and timers, named as the form names them.
  QMenuBar* MainMenu1;
  QMenu* N1;
  QAction* N3;
  QAction* N2;
  QAction* N4;
  QAction* N5;
  QAction* NNew;
  QAction* NSaveAs;
  QAction* NExport;
  QAction* NPlay;
  QMenu* NView;
  QAction* NZoomIn;
  QAction* NZoomOut;
  QAction* NWholeBoard;
  QMenu* NEdit;
  QAction* NUndo;
  QAction* NRedo;
  QLabel* StatusCell;
  QLabel* StatusCounts;
  // The status bar's message, elided at a word to the room it has, the whole on hover.
  ElidedLabel* StatusMessage;
  // Every finding of the last level check, each with its cell.
  FindingsList* Findings;
  OsgView* GLSceneViewer1;
  OsgView* GLSceneViewer2;
  Cadencer* GLCadencer1;
  QTimer* AsyncTimer1;
  QTimer* AsyncTimer2;
  QFileDialog* SaveDialog1;
  QFileDialog* OpenDialog1;
  QFileDialog* ExportDialog;

  bool leftArrowDown_ = false;  // held arrow keys, as the asynchronous key state reads them
  bool rightArrowDown_ = false;
  bool boardPressed_ = false;    // left button went down over the board view
  bool palettePressed_ = false;  // left button went down over the palette view
  bool mouseOverBoard_ = false;
  bool pointerSeen_ = false;                     // where the pointer was as the editor started is known
  std::optional<osg::Vec3> grabbed_;             // the floor point a left drag on no element holds
  static constexpr float wheelZoomStep = 0.85f;  // the camera's distance per wheel notch towards the board
  static constexpr float keyZoomStep = 1.25f;
  std::optional<CellCoords> mouseCell_;  // the cell under the mouse, while it is over the board
  QString lastFolder_;                   // where the file dialogs open next
  QString fpsText_;                      // the last frame rate shown in the caption
  QString findingsSummary_;              // the status bar's message of the last findings, while they hold
  bool minimised_ = false;
  bool snakeRanBeforeMinimised_ = false;
  QPointer<GameRun> game_;  // the game this editor started, while it plays
  RecoveryKeeper* recovery_ = nullptr;
  QString recoveryFolder_;
  bool ending_ = false;  // a signal is ending the editor: nothing more is asked
};
