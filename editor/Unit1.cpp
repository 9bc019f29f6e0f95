#include "Unit1.h"

#include "boardscene.h"
#include "datafile.h"
#include "desktop.h"
#include "elidedlabel.h"
#include "files.h"
#include "findingslist.h"
#include "levelmap.h"
#include "placingtool.h"
#include "recovery.h"
#include "scene/cadencer.h"
#include "scene/looks.h"
#include "scene/osgview.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QCompleter>
#include <QAbstractItemView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <QCursor>
#include <QEnterEvent>
#include <QWheelEvent>

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstdio>
#include <utility>

// A message box whose text shows as it is: a file named like HTML is no markup.
static void tellPlainly(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// The material pictures live in the form's library, which is linked statically.
static void initMaterialResources() { Q_INIT_RESOURCE(materials); }

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  initMaterialResources();
  setFocusPolicy(Qt::StrongFocus);
  document = new MapDocument(this);
  board = &document->board();
  scene = std::make_unique<BoardScene>(*board);
  placing = std::make_unique<PlacingTool>(*board, *scene);
  // The element in hand goes with the board; placing ends so it is never touched again.
  connect(document, &MapDocument::aboutToReplace, this, [this] { placing->cancel(); });
  connect(document, &MapDocument::findingsChanged, this, &TForm1::showFindings);
  buildMenuAndViews();
  scene->setBoardView(GLSceneViewer1);
  GLCadencer1 = new Cadencer(this);
  connect(GLCadencer1, &Cadencer::progress, this, [this](double dt, double t) {
    // Covered or on another desktop: nothing to show, nothing to step.
    if (windowHandle() && !windowHandle()->isExposed()) return;
    scene->step(dt, t);
    GLCadencer1Progress(dt, t);
  });
  AsyncTimer1 = new QTimer(this);
  AsyncTimer1->setObjectName(QStringLiteral("captionTimer"));
  AsyncTimer1->setInterval(1000);
  connect(AsyncTimer1, &QTimer::timeout, this, &TForm1::AsyncTimer1Timer);
  AsyncTimer2 = new QTimer(this);
  AsyncTimer2->setObjectName(QStringLiteral("demoSnakeTimer"));
  AsyncTimer2->setInterval(50);
  connect(AsyncTimer2, &QTimer::timeout, this, &TForm1::AsyncTimer2Timer);
  FormCreate();
  updateCaption();
  updateStatus();
  AsyncTimer1->start();
  GLCadencer1->setEnabled(true);
}

TForm1::~TForm1() {
  GLCadencer1->setEnabled(false);
  // Before the document: the board's end is no sign that the work was saved, and its copy stays.
  delete std::exchange(recovery_, nullptr);
  // The undo stack tells of its clean state as it goes; the half-destroyed form must not hear it.
  board->undoStack()->disconnect(this);
  board->disconnect(this);
  board = nullptr;
  delete std::exchange(document, nullptr);
}

void TForm1::buildMenuAndViews() {
  MainMenu1 = menuBar();
  buildFileMenu();
  buildEditMenu();
  buildViewMenu();
  buildViews();
  buildDialogs();
  // Names that stay whatever the language: what drives the form finds its parts by them.
  const std::pair<QObject*, const char*> named[] = {{N1, "fileMenu"},
                                                    {NNew, "newBoard"},
                                                    {N3, "load"},
                                                    {N2, "save"},
                                                    {NSaveAs, "saveAs"},
                                                    {NExport, "exportLevel"},
                                                    {NPlay, "play"},
                                                    {N5, "quit"},
                                                    {NEdit, "editMenu"},
                                                    {NUndo, "undo"},
                                                    {NRedo, "redo"},
                                                    {NView, "viewMenu"},
                                                    {NZoomIn, "zoomIn"},
                                                    {NZoomOut, "zoomOut"},
                                                    {NWholeBoard, "wholeBoard"},
                                                    {StatusCell, "statusCell"},
                                                    {StatusCounts, "statusCounts"},
                                                    {Findings, "findings"},
                                                    {GLSceneViewer1, "boardView"},
                                                    {GLSceneViewer2, "paletteView"}};
  for (const auto& [part, name] : named) part->setObjectName(QLatin1String(name));
}

void TForm1::buildFileMenu() {
  N1 = MainMenu1->addMenu(tr("File"));
  NNew = N1->addAction(tr("New..."), QKeySequence::New, this, &TForm1::NNewClick);
  N3 = N1->addAction(tr("Load"), QKeySequence::Open, this, &TForm1::N3Click);
  N2 = N1->addAction(tr("Save"), QKeySequence::Save, this, &TForm1::N2Click);
  NSaveAs = N1->addAction(tr("Save as..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this, [this] { saveAs(); });
  N1->addSeparator();
  NExport = N1->addAction(tr("Export level..."), this, &TForm1::NExportClick);
  NPlay = N1->addAction(tr("Play"), QKeySequence(Qt::Key_F5), this, &TForm1::NPlayClick);
  N4 = N1->addSeparator();
  N5 = N1->addAction(tr("Quit"), QKeySequence::Quit, this, &TForm1::N5Click);
}

void TForm1::buildViewMenu() {
  NView = MainMenu1->addMenu(tr("View"));
  const auto zoomBy = [this](float factor) {
    return [this, factor] {
      scene->zoomAt(GLSceneViewer1->width() / 2, GLSceneViewer1->height() / 2, factor);
      followPointer();
    };
  };
  NZoomIn = NView->addAction(tr("Zoom in"), this, zoomBy(1 / keyZoomStep));
  NZoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
  NZoomOut = NView->addAction(tr("Zoom out"), this, zoomBy(keyZoomStep));
  NZoomOut->setShortcuts({QKeySequence::ZoomOut, QKeySequence(Qt::Key_Minus)});
  NWholeBoard = NView->addAction(tr("Whole board"), this, [this] {
    scene->frameBoard(GLSceneViewer1->width(), GLSceneViewer1->height());
    followPointer();
  });
  NWholeBoard->setShortcuts({QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_0)});
}

void TForm1::buildEditMenu() {
  NEdit = MainMenu1->addMenu(tr("Edit"));
  NUndo = NEdit->addAction(tr("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), board->undoStack(), &QUndoStack::undo);
  NRedo = NEdit->addAction(tr("Redo"), board->undoStack(), &QUndoStack::redo);
  NRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  NUndo->setEnabled(false);
  NRedo->setEnabled(false);
  connect(board->undoStack(), &QUndoStack::canUndoChanged, NUndo, &QAction::setEnabled);
  connect(board->undoStack(), &QUndoStack::canRedoChanged, NRedo, &QAction::setEnabled);
  connect(board->undoStack(), &QUndoStack::cleanChanged, this, &TForm1::updateCaption);
  connect(board, &Board::changed, this, [this] {
    scene->sync();  // marks the board view stale
    placing->boardChanged();
    updateStatus();
    updateCaption();  // the file the board belongs to follows undo and redo
  });
}

void TForm1::buildViews() {
  StatusCell = new ElidedLabel(this);
  StatusCounts = new ElidedLabel(this);
  statusBar()->addWidget(StatusCell);
  // The message shows in a label of its own that takes the room the others leave, so a long one is
  // elided at a word (the bar itself would cut it anywhere); the bar's own drawing of it gets no room.
  StatusMessage = new ElidedLabel(this);
  StatusMessage->setObjectName(QStringLiteral("statusMessage"));
  StatusMessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  statusBar()->addPermanentWidget(StatusMessage, 1);
  statusBar()->addPermanentWidget(StatusCounts);
  connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& message) {
    // The findings' summary keeps the count of the rest in view.
    StatusMessage->setKeptEnding(message == findingsSummary_ ? Findings->summaryEnding() : QString());
    StatusMessage->setText(message);
  });
  Findings = new FindingsList(this);
  addDockWidget(Qt::BottomDockWidgetArea, Findings);
  Findings->hide();
  connect(Findings, &FindingsList::chosen, this, &TForm1::chooseFinding);

  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(10);
  GLSceneViewer2 = new OsgView(scene->root(), paletteViewMask, &scene->paletteCamera(),
                               osg::Vec4(19 / 255.0f, 20 / 255.0f, 28 / 255.0f, 1), central);
  GLSceneViewer2->setFixedWidth(128);
  GLSceneViewer2->setMinimumHeight(200);
  GLSceneViewer1 = new OsgView(scene->root(), boardViewMask, &scene->boardCamera(), osg::Vec4(0, 0, 0, 1), central);
  GLSceneViewer1->setMinimumSize(200, 200);
  GLSceneViewer1->resize(647, 585);
  GLSceneViewer2->resize(128, 585);
  layout->addWidget(GLSceneViewer2);
  layout->addWidget(GLSceneViewer1, 1);
  setCentralWidget(central);
  GLSceneViewer1->installEventFilter(this);
  GLSceneViewer2->installEventFilter(this);
  // The whole board stays in view at any size of the window.
  GLSceneViewer1->resized = [this](int w, int h) { scene->frameBoard(w, h); };
  GLSceneViewer2->resized = [this](int w, int h) { scene->framePalette(w, h); };
  move(195, 107);
  resize(8 + 128 + 10 + 647 + 8, 8 + 585 + 8 + MainMenu1->sizeHint().height() + statusBar()->sizeHint().height());
}

void TForm1::buildDialogs() {
  // A save dialog takes any name, a new one included (replacing a file is confirmed); an open dialog an existing file.
  auto fileDialog = [this](const QString& title, const QString& filter, bool save, const QString& suffix) {
    auto* dialog = new QFileDialog(this, title, QString(), filter);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt's own dialog, whatever the desktop: its labels follow the editor's language.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (!suffix.isEmpty()) dialog->setDefaultSuffix(suffix);
    return dialog;
  };
  const QString filter = tr("Snake maps (*.snm)");
  const QString levelFilter = tr("Snake levels (*.lvl)");
  SaveDialog1 =
      fileDialog(tr("Save the map"), filter + QStringLiteral(";;") + levelFilter, true, QStringLiteral("snm"));
  // A name typed without an ending gets the one of the kind of file chosen.
  connect(SaveDialog1, &QFileDialog::filterSelected, this, [this, levelFilter](const QString& chosen) {
    SaveDialog1->setDefaultSuffix(chosen == levelFilter ? QStringLiteral("lvl") : QStringLiteral("snm"));
  });
  OpenDialog1 = fileDialog(tr("Load a map or level"),
                           tr("Snake maps and levels (*.snm *.lvl)") + QStringLiteral(";;") + filter +
                               QStringLiteral(";;") + levelFilter,
                           false, QString());
  ExportDialog = fileDialog(tr("Export a level"), levelFilter, true, QStringLiteral("lvl"));
  // Never the program's own folder, where the form's working folder lies.
  lastFolder_ = QDir::homePath();
}

void TForm1::FormCreate() {
  QDir::setCurrent(QCoreApplication::applicationDirPath());
  scene->prepare();
  mouseX = GLSceneViewer1->width() / 2;
  mouseY = GLSceneViewer1->height() / 2;
  AsyncTimer2->start();
}

void TForm1::followPointer() {
  // The element in hand jumps to the last mouse position over the board even while the mouse is over
  // the palette; the cell under the mouse is looked up again as the camera may have moved.
  if (placing->placingKind() != 0) placing->follow(scene->boardCellAt(mouseX, mouseY));
  // Carrying an element, the cell it lands in; else the cell of what the mouse shows.
  const bool carrying = placing->carrying();
  const std::optional<CellCoords> underMouse = !mouseOverBoard_ ? std::nullopt
                                               : carrying       ? scene->boardCellAt(mouseX, mouseY)
                                                          : scene->pointedCellAt(mouseX, mouseY, placing->dragged());
  if (underMouse != mouseCell_) {
    mouseCell_ = underMouse;
    scene->showCursor(mouseCell_);
    updateStatus();
  }
}

void TForm1::CheckControls() {
  if (middleButtonDown) scene->boardCamera().moveAroundTarget(lastMouseY - mouseY, lastMouseX - mouseX);
  lastMouseX = mouseX;
  lastMouseY = mouseY;
}

void TForm1::GLCadencer1Progress(double deltaTime, double /*newTime*/) {
  CheckControls();
  scene->animate(deltaTime);
  // A pointer already over the board as the editor starts has sent no move: where it is counts.
  if (!pointerSeen_) {
    pointerSeen_ = true;
    if (const QPoint at = GLSceneViewer1->mapFromGlobal(QCursor::pos());
        !mouseOverBoard_ && GLSceneViewer1->rect().contains(at))
      mouseX = at.x(), mouseY = at.y(), mouseOverBoard_ = true;
  }
  followPointer();
  if (scene->takeStale() || scene->moves(placing->carrying(), middleButtonDown)) GLSceneViewer1->redraw();
  GLSceneViewer2->redraw();
}

void TForm1::followMinimised() {
  if (isMinimized() == minimised_) return;
  minimised_ = isMinimized();
  GLCadencer1->setEnabled(!minimised_);
  // The demo snake waits where it was; one paused by the user stays paused.
  if (minimised_) {
    snakeRanBeforeMinimised_ = AsyncTimer2->isActive();
    AsyncTimer2->stop();
  } else if (snakeRanBeforeMinimised_) {
    AsyncTimer2->start();
  }
}

void TForm1::AsyncTimer1Timer() {
  // The views draw apart (the board only on a change): the rate is that of the one drawn most.
  const double rate = std::max(GLSceneViewer1->framesPerSecond(), GLSceneViewer2->framesPerSecond());
  fpsText_ = QString::number(static_cast<long long>(std::trunc(rate)));
  updateCaption();
  GLSceneViewer1->resetPerformanceMonitor();
  GLSceneViewer2->resetPerformanceMonitor();
}

void TForm1::updateCaption() {
  // The file, a mark while the board differs from it, then the frame rate once there is one.
  const QString name = document->name();
  setWindowModified(document->modified());
  setWindowTitle(fpsText_.isEmpty() ? name + QStringLiteral("[*]") : name + QStringLiteral("[*] — ") + fpsText_);
}

void TForm1::updateStatus() {
  // The cell as the level file names it: column and row from the top-left cell inside the border.
  QString cell = mouseCell_ ? tr("Cell: %1, %2").arg(mouseCell_->x).arg(mouseCell_->z) : tr("Cell: —");
  if (const std::optional<BoardElement> shown = mouseCell_ ? board->topAt(mouseCell_->x, mouseCell_->z) : std::nullopt;
      shown && shown->kind == kindBlock)
    cell += tr(" (block %1)").arg(shown->value);
  StatusCell->setText(cell);
  QString counts = tr("Bricks: %1   Tailers: %2   Jumpers: %3")
                       .arg(board->count(kindBrick))
                       .arg(board->count(kindTailer))
                       .arg(board->count(kindJumper));
  const BoardShape& shape = board->shape();
  if (shape.format == BoardFormat::level)
    counts += tr("   Blocks: %1   Openings: %2   Field: %3 x %4")
                  .arg(board->count(kindBlock))
                  .arg(board->count(kindOpening))
                  .arg(shape.width)
                  .arg(shape.height);
  StatusCounts->setText(counts);
}

void TForm1::showFindings() {
  scene->showMarks(document->findingCells());
  scene->showChosenMark(std::nullopt);
  Findings->setFindings(document->findings(), document->cellOfEachFinding(), document->findingsFile());
  if (Findings->isVisible()) resizeDocks({Findings}, {Findings->fittingHeight()}, Qt::Vertical);
  // Gone with an edit: so is what the status bar said of them.
  if (!findingsSummary_.isEmpty() && statusBar()->currentMessage() == findingsSummary_) statusBar()->clearMessage();
  findingsSummary_ = Findings->summary();
  if (!findingsSummary_.isEmpty()) statusBar()->showMessage(findingsSummary_);
}

void TForm1::chooseFinding(const std::optional<CellCoords>& cell) {
  scene->showChosenMark(cell);
  if (cell) scene->frameCell(cell->x, cell->z);
}

void TForm1::AsyncTimer2Timer() { scene->snakeStep(); }

void TForm1::FormKeyDown(int /*key*/) { scene->turnSnake(leftArrowDown_, rightArrowDown_); }

void TForm1::FormKeyPress(QChar key) {
  if (key == QChar(' ')) {
    if (AsyncTimer2->isActive()) AsyncTimer2->stop();
    else AsyncTimer2->start();
  } else if (key == QChar(27)) {
    // Escape lets go of what the mouse holds; the window closes only through its close and Quit.
    if (placing->dragged() != 0) placing->release(std::nullopt);
    placing->cancel();
    followPointer();
  }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Left) leftArrowDown_ = true;
  if (event->key() == Qt::Key_Right) rightArrowDown_ = true;
  FormKeyDown(event->key());
  // The arrow keys move the view a tenth of its size, the board coming the other way.
  const int stepX = GLSceneViewer1->width() / 10, stepY = GLSceneViewer1->height() / 10;
  const int cx = GLSceneViewer1->width() / 2, cy = GLSceneViewer1->height() / 2;
  const std::optional<QPoint> pan = event->key() == Qt::Key_Left    ? std::optional<QPoint>(QPoint(-stepX, 0))
                                    : event->key() == Qt::Key_Right ? std::optional<QPoint>(QPoint(stepX, 0))
                                    : event->key() == Qt::Key_Up    ? std::optional<QPoint>(QPoint(0, -stepY))
                                    : event->key() == Qt::Key_Down  ? std::optional<QPoint>(QPoint(0, stepY))
                                                                    : std::nullopt;
  if (pan) {
    scene->panPixels(cx + pan->x(), cy + pan->y(), cx, cy);
    followPointer();
  }
  // Delete removes the element under the mouse.
  if (event->key() == Qt::Key_Delete && mouseCell_) placing->remove(elementAt(mouseX, mouseY));
  if (event->key() == Qt::Key_Escape) FormKeyPress(QChar(27));
  else if (event->key() == Qt::Key_Space) FormKeyPress(QChar(' '));
  event->accept();
}

void TForm1::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  if (event->key() == Qt::Key_Left) leftArrowDown_ = false;
  if (event->key() == Qt::Key_Right) rightArrowDown_ = false;
}

void TForm1::changeEvent(QEvent* event) {
  // Keys released while another window had the keyboard never reach us.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) leftArrowDown_ = rightArrowDown_ = false;
  if (event->type() == QEvent::WindowStateChange) followMinimised();
  QMainWindow::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing waits for an answer about unsaved work; a signal's ending has kept it already.
  if (!ending_ && !maybeKeepWork()) {
    event->ignore();
    return;
  }
  AsyncTimer1->stop();
  // Saved or discarded: nothing is left to recover.
  if (recovery_ && !ending_) recovery_->drop();
  event->accept();
}

void TForm1::keepRecoveryCopies(const QString& folder) {
  delete recovery_;
  recoveryFolder_ = folder;
  recovery_ = new RecoveryKeeper(*document, folder, this);
  connect(recovery_, &RecoveryKeeper::writeFailed, this, [this](const QString& why) {
    std::fprintf(stderr, "plotwick: %s\n", why.toLocal8Bit().constData());
    statusBar()->showMessage(tr("Unsaved work cannot be kept for recovery: %1").arg(why));
  });
}

bool TForm1::offerRecovery(const QString& file) {
  if (!recovery_) return false;
  const std::vector<std::unique_ptr<LeftCopy>> left =
      takeLeftCopies(recoveryFolder_, file.isEmpty() ? std::nullopt : std::optional<QString>(file));
  for (const std::unique_ptr<LeftCopy>& one : left) {
    const RecoveryCopy& copy = one->copy();
    const bool level = copy.shape.format == BoardFormat::level;
    const QString what = copy.file.isEmpty() ? (level ? tr("A level never saved") : tr("A map never saved"))
                                             : shownPath(copy.file);
    QString text = tr("An editor ended before this work was saved:\n\n%1\n%2 elements, kept %3\n\nRestore it? It comes "
                      "back unsaved, under its own file name.")
                       .arg(what)
                       .arg(copy.elements.size())
                       .arg(QLocale().toString(one->written(), QLocale::ShortFormat));
    if (!copy.file.isEmpty() && !copy.fileDigest.isEmpty()) {
      const Result<QByteArray> now = readRegularFile(copy.file, static_cast<qint64>(dataFileLimit));
      if (now && contentDigest(*now) != copy.fileDigest)
        text += tr("\n\nThe file has changed on disk since: saving will ask before replacing it.");
    }
    QMessageBox box(QMessageBox::Question, tr("Unsaved work"), text, QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("recoveryQuestion"));
    box.setTextFormat(Qt::PlainText);
    QPushButton* restore = box.addButton(tr("Restore"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(tr("Discard"), QMessageBox::DestructiveRole);
    QPushButton* later = box.addButton(tr("Keep for later"), QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    box.setEscapeButton(later);
    box.exec();
    // A signal that ended the question ends the offers too: the copies stay for later.
    if (ending_) return false;
    if (box.clickedButton() == restore) {
      document->restore(copy);
      // This editor's own copy holds the work before the one it came from goes.
      if (recovery_->writeNow()) one->discard();
      updateCaption();
      updateStatus();
      return true;
    }
    if (box.clickedButton() == discard) one->discard();
  }
  return false;
}

void TForm1::endBySignal(int signal) {
  if (std::exchange(ending_, true)) return;
  if (recovery_ && document->modified()) {
    const Result<> kept = recovery_->writeNow();
    if (kept)
      std::fprintf(stderr, "plotwick: %s\n",
                   tr("ended by signal %1; the unsaved work is kept in %2")
                       .arg(signal)
                       .arg(shownPath(recovery_->copyPath()))
                       .toLocal8Bit()
                       .constData());
  }
  // Every loop ends, a dialog's too, and with them the editor.
  QCoreApplication::exit(128 + signal);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const bool board = watched == GLSceneViewer1;
  if (!board && watched != GLSceneViewer2) return QMainWindow::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type == QEvent::Enter || type == QEvent::Leave) {
    if (board) {
      mouseOverBoard_ = type == QEvent::Enter;
      // The pointer may come in where no move has been seen yet.
      if (type == QEvent::Enter) {
        const QPoint at = static_cast<QEnterEvent*>(event)->position().toPoint();
        mouseX = at.x(), mouseY = at.y();
      }
      followPointer();
    }
  } else if (type == QEvent::Wheel && board) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint at = wheel->position().toPoint();
    mouseX = at.x(), mouseY = at.y();
    // A notch (120) zooms one step; finer wheels in proportion.
    scene->zoomAt(at.x(), at.y(), std::pow(wheelZoomStep, wheel->angleDelta().y() / 120.0f));
    followPointer();
    wheel->accept();
    return true;
  } else if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const bool left = mouse->button() == Qt::LeftButton;
    bool& pressed = board ? boardPressed_ : palettePressed_;
    if (type == QEvent::MouseMove) {
      if (board) GLSceneViewer1MouseMove(at.x(), at.y());
      else GLSceneViewer2MouseMove(at.x(), at.y());
    } else if (type == QEvent::MouseButtonPress) {
      // The views never take the keyboard: a press there gives it back to the form (from the findings list).
      setFocus();
      if (board) GLSceneViewer1MouseDown(mouse->button(), at.x(), at.y(), mouse->modifiers());
      pressed = pressed || left;
    } else {
      if (board) GLSceneViewer1MouseUp(mouse->button());
      // A click is a left press and release over the same view.
      if (left && pressed && static_cast<QWidget*>(watched)->rect().contains(at)) {
        if (board) GLSceneViewer1Click();
        else GLSceneViewer2Click();
      }
      pressed = pressed && !left;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

std::optional<CellCoords> TForm1::boardCellAt(int x, int y) const { return scene->boardCellAt(x, y); }

std::optional<BoardElement> TForm1::elementAt(int x, int y) const { return scene->elementAt(x, y, placing->dragged()); }

std::optional<CellCoords> TForm1::pointedCellAt(int x, int y) const {
  return scene->pointedCellAt(x, y, placing->dragged());
}

void TForm1::GLSceneViewer1Click() {
  // Placed where the click is, not where the last step left it.
  placing->follow(boardCellAt(mouseX, mouseY));
  placing->commit();
  // Let go inside the field, an opening stays in hand: say where it goes.
  if (placing->placingKind() == kindOpening)
    statusBar()->showMessage(board->shape().ring()
                                 ? tr("An opening goes on the border, the ring of cells around the field: it leads off "
                                      "the field, and leaving the field costs the snake a life.")
                                 : tr("A map has no border for an opening; save the board as a level (.lvl) first."),
                             5000);
}

void TForm1::GLSceneViewer1MouseDown(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers) {
  if (button == Qt::MiddleButton) middleButtonDown = true;
  lastMouseX = x;
  lastMouseY = y;
  mouseX = x;
  mouseY = y;
  // A right press deletes the element under the mouse; a left press on one picks it up for a drag;
  // while placing, a left press with Shift starts a stroke.
  if (button == Qt::RightButton) {
    placing->remove(elementAt(x, y));
  } else if (button == Qt::LeftButton && placing->placingKind() == 0) {
    placing->press(elementAt(x, y));
    // A press on no element holds the board: the drag moves the view.
    if (placing->dragged() == 0) grabbed_ = scene->floorPointAt(x, y);
  } else if (button == Qt::LeftButton) {
    // The element in hand goes where the press is, whether or not a step has moved it there yet.
    placing->follow(boardCellAt(x, y));
    placing->placingPress(modifiers.testFlag(Qt::ShiftModifier), boardCellAt(x, y));
  }
}

void TForm1::GLSceneViewer1MouseMove(int x, int y) {
  mouseX = x;
  mouseY = y;
  scene->touched();
  mouseOverBoard_ = true;
  if (grabbed_) scene->dragTo(*grabbed_, x, y);
  if (placing->dragged() != 0) placing->move(boardCellAt(x, y));
  if (placing->stroking()) placing->strokeTo(boardCellAt(x, y));
  followPointer();
}

void TForm1::GLSceneViewer1MouseUp(Qt::MouseButton button) {
  if (button == Qt::MiddleButton) middleButtonDown = false;
  if (button == Qt::LeftButton && placing->dragged() != 0) placing->release(boardCellAt(mouseX, mouseY));
  if (button == Qt::LeftButton) placing->strokeEnd(), grabbed_.reset();
}

void TForm1::GLSceneViewer2MouseMove(int x, int y) {
  const std::optional<osg::NodePath> path = GLSceneViewer2->pick(x, y);
  if (scene->hoverPalette(path ? drawableObjectOn(*path) : nullptr))
    GLSceneViewer2->setCursor(scene->hoveredKind() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TForm1::GLSceneViewer2Click() {
  placing->paletteClick(scene->hoveredKind());
  // The new element in hand shows at once where the mouse last was over the board.
  followPointer();
}

void TForm1::N5Click() { close(); }

bool TForm1::shown(const Result<>& outcome, const QString& failedTitle, const QString& notesTitle,
                   const QString& path) {
  if (!outcome) {
    // Also on stderr, for whoever started the editor from a terminal or a script.
    std::fprintf(stderr, "plotwick: %s\n", outcome.error().toLocal8Bit().constData());
    tellPlainly(this, QMessageBox::Warning, failedTitle, outcome.error());
    return false;
  }
  updateCaption();
  if (!outcome.notes().isEmpty()) {
    const QString head = path.isEmpty() ? QString() : shownPath(path) + QStringLiteral("\n\n");
    tellPlainly(this, QMessageBox::Information, notesTitle, head + outcome.notes().join(QChar('\n')));
  }
  return true;
}

// On failure the old file is as it was and the work unsaved: the caption keeps its mark.
bool TForm1::saveMapTo(const QString& path, ChangedFile ifChanged) {
  const bool level = document->formatFor(path) == BoardFormat::level;
  const Result<> saved = document->save(path, ifChanged);
  const FailureKind refusal = saved.failureKind();
  if (refusal != FailureKind::changedOnDisk && refusal != FailureKind::readOnly)
    return shown(saved, level ? tr("Cannot save the level") : tr("Cannot save the map"), tr("Saved, with notes"), path);
  // Another editor's work or a file kept read-only on purpose: the user decides, never the editor alone.
  const bool changed = refusal == FailureKind::changedOnDisk;
  QMessageBox box(QMessageBox::Warning,
                  changed ? tr("The file has changed")
                  : level ? tr("Cannot save the level")
                          : tr("Cannot save the map"),
                  saved.error() +
                      (changed ? (level ? tr("\n\nOverwrite it with this level, or save the level under another name?")
                                        : tr("\n\nOverwrite it with this map, or save the map under another name?"))
                               : (level ? tr("\n\nSave the level under another name?")
                                        : tr("\n\nSave the map under another name?"))),
                  QMessageBox::Save | QMessageBox::Cancel, this);
  box.setTextFormat(Qt::PlainText);
  if (changed) box.addButton(QMessageBox::Yes)->setText(tr("Overwrite"));
  box.button(QMessageBox::Save)->setText(tr("Save as..."));
  box.button(QMessageBox::Cancel)->setText(tr("Cancel"));
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes: return saveMapTo(path, ChangedFile::overwrite);
    case QMessageBox::Save: return saveAs();
    default: return false;
  }
}

bool TForm1::loadMapFrom(const QString& path) {
  const bool level = LevelFormat::hasSuffix(path);
  return shown(document->load(path), level ? tr("Cannot load the level") : tr("Cannot load the map"),
               level ? tr("The level was not loaded whole") : tr("The map was not loaded whole"), path);
}

bool TForm1::exportLevelTo(const QString& path) {
  const Result<> exported = document->exportLevel(path);
  if (exported && exported.notes().isEmpty())
    statusBar()->showMessage(tr("Level written: %1").arg(shownPath(path)), 5000);
  return shown(exported, tr("Cannot export the level"), tr("Level written with warnings"), path);
}

bool TForm1::maybeKeepWork() {
  if (!document->modified()) return true;
  QMessageBox box(QMessageBox::Question, tr("Unsaved changes"),
                  board->shape().format == BoardFormat::level ? tr("The level has changed. Save the changes?")
                                                              : tr("The map has changed. Save the changes?"),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.button(QMessageBox::Save)->setText(tr("Save"));
  box.button(QMessageBox::Discard)->setText(tr("Don't save"));
  box.button(QMessageBox::Cancel)->setText(tr("Cancel"));
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save: return save();
    case QMessageBox::Discard: return true;
    default: return false;
  }
}

QString TForm1::chooseFile(QFileDialog* dialog, const QString& suggested) {
  dialog->setDirectory(lastFolder_);
  if (!suggested.isEmpty()) dialog->selectFile(suggested);
  const int answer = dialog->exec();
  // A name completed as the dialog closed leaves its list of names behind, over the board and holding the keys.
  if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); edit && edit->completer())
    edit->completer()->popup()->hide();
  if (answer != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  const QString chosen = dialog->selectedFiles().constFirst();
  lastFolder_ = QFileInfo(chosen).absolutePath();
  return chosen;
}

bool TForm1::save() { return board->file().isEmpty() ? saveAs() : saveMapTo(board->file()); }

bool TForm1::saveAs() {
  // The dialog offers the kind of file the board is, under the name it has.
  const bool level = board->shape().format == BoardFormat::level;
  SaveDialog1->setWindowTitle(level ? tr("Save the level") : tr("Save the map"));
  const QStringList filters = SaveDialog1->nameFilters();
  SaveDialog1->selectNameFilter(filters.value(level ? 1 : 0));
  SaveDialog1->setDefaultSuffix(level ? QStringLiteral("lvl") : QStringLiteral("snm"));
  const QString path =
      chooseFile(SaveDialog1, board->file().isEmpty() ? QString() : QFileInfo(board->file()).fileName());
  return !path.isEmpty() && saveMapTo(path);
}

void TForm1::N2Click() { save(); }

void TForm1::N3Click() {
  if (!maybeKeepWork()) return;
  const QString path = chooseFile(OpenDialog1);
  if (!path.isEmpty()) loadMapFrom(path);
}

void TForm1::NNewClick() {
  if (maybeKeepWork()) newBoard();
}

namespace {
// The New dialog: a width and a height, accepted only within the range the board takes, and said why
// otherwise; a number typed is kept as typed, never cut to fit.
class NewBoardDialog : public QDialog {
 public:
  explicit NewBoardDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("newBoardDialog"));
    setWindowTitle(TForm1::tr("New board"));
    auto* form = new QFormLayout(this);
    const auto sizeBox = [&](const QString& label) {
      auto* box = new QSpinBox(this);
      box->setRange(0, std::numeric_limits<int>::max());
      box->setValue(boardSize);
      form->addRow(label, box);
      return box;
    };
    width_ = sizeBox(TForm1::tr("Width (columns):"));
    height_ = sizeBox(TForm1::tr("Height (rows):"));
    auto* hint = new QLabel(
        TForm1::tr(
            "Each way 1 to %1 cells. A 20 x 20 board can be saved as a map or a level; any other size as a level.")
            .arg(largestFieldSize),
        this);
    hint->setWordWrap(true);
    form->addRow(hint);
    refusal_ = new QLabel(this);
    refusal_->setObjectName(QStringLiteral("newBoardRefusal"));
    refusal_->setWordWrap(true);
    refusal_->setStyleSheet(QStringLiteral("color: #c01818"));
    refusal_->hide();
    form->addRow(refusal_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(TForm1::tr("Create"));
    buttons->button(QDialogButtonBox::Cancel)->setText(TForm1::tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
  }
  BoardShape shape() const { return {width_->value(), height_->value()}; }
  void accept() override {
    // What is typed but not yet taken by the box counts too.
    width_->interpretText();
    height_->interpretText();
    const auto outside = [](int cells) { return cells < 1 || cells > largestFieldSize; };
    if (!outside(width_->value()) && !outside(height_->value())) {
      QDialog::accept();
      return;
    }
    QSpinBox* wrong = outside(width_->value()) ? width_ : height_;
    refusal_->setText(
        TForm1::tr("A board is 1 to %1 cells each way; %2 is outside that.").arg(largestFieldSize).arg(wrong->value()));
    refusal_->show();
    wrong->setFocus();
    wrong->selectAll();
  }

 private:
  QSpinBox* width_;
  QSpinBox* height_;
  QLabel* refusal_;
};
}  // namespace

bool TForm1::newBoard() {
  NewBoardDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted) return false;
  BoardShape shape = dialog.shape();
  if (shape.width != boardSize || shape.height != boardSize) shape.format = BoardFormat::level;
  document->clear(shape);
  updateCaption();
  return true;
}

bool TForm1::startIsWanted() {
  const QString note = document->startNote();
  return note.isEmpty() ||
         QMessageBox::question(this, tr("Snake start"), note + tr("\n\nGo on anyway?")) == QMessageBox::Yes;
}

void TForm1::NExportClick() {
  if (!startIsWanted()) return;
  const QString path = chooseFile(ExportDialog, LevelFormat::suggestedName(board->file()));
  if (!path.isEmpty()) exportLevelTo(path);
}

bool TForm1::play() {
  // One game at a time: a second F5 shows the one that plays.
  if (game_ && game_->running()) {
    // On Wayland only the compositor hands the keyboard over, for a token this key press earns the editor.
    if (!game_->sendActivationToken(activationTokenFor(windowHandle())))
      bringWindowOfProcessToFront(game_->gameProcessId());
    statusBar()->showMessage(board->shape().format == BoardFormat::level ? tr("The game is already playing this level")
                                                                         : tr("The game is already playing this map"),
                             5000);
    return true;
  }
  GameRaising raising;
  if (onWayland()) raising = {true, activationTokenFor(windowHandle())};
  const Result<GameRun*> start = document->play(QCoreApplication::applicationDirPath(), this, raising);
  if (!start) {
    const bool found = start.failureKind() != FailureKind::notFound;
    tellPlainly(this, QMessageBox::Warning, found ? tr("Cannot start the game") : tr("Game not found"), start.error());
    return false;
  }
  GameRun* run = *start;
  game_ = run;
  connect(run, &GameRun::ended, this, [this, run](bool failed, const QString& message) {
    run->deleteLater();
    if (!failed) {
      statusBar()->showMessage(message, 5000);
      return;
    }
    // Kept in the status bar until the next message, and shown without holding up the editor.
    statusBar()->showMessage(message);
    auto* box =
        new QMessageBox(QMessageBox::Warning, tr("The game ended with an error"), message, QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  });
  statusBar()->showMessage(board->shape().format == BoardFormat::level ? tr("The game is playing this level")
                                                                       : tr("The game is playing this map"),
                           5000);
  return true;
}

void TForm1::NPlayClick() {
  if (startIsWanted()) play();
}
