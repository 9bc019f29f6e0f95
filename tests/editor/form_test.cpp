// The editor form driven through its real widgets and scene on an X display (Xvfb in the tests).
#include "Unit1.h"
#include "scene/cadencer.h"
#include "scene/osgview.h"
#include "boardscene.h"
#include "elidedlabel.h"
#include "findingslist.h"
#include "language.h"
#include "fullfolder.h"
#include "levelmap.h"
#include "placingtool.h"
#include "recovery.h"
#include "scene/cadencer.h"
#include "testlocale.h"
#include "world.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QDialogButtonBox>
#include <QEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QSpinBox>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace {

// Generous: a loaded CI machine renders these scenes slowly in software.
constexpr int waitMs = 20000;

std::vector<uint8_t> fileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  return {data.begin(), data.end()};
}

void writeBytes(const QString& path, const std::vector<uint8_t>& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// Runs `handle` on the next modal dialog of type D (and, when given, of that object name) once it shows,
// polling so a slow start is fine.
template <typename D>
void whenDialogShows(std::function<void(D*)> handle, const QString& name = {}) {
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, handle, name] {
    if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        dialog && (name.isEmpty() || dialog->objectName() == name)) {
      poll->stop();
      poll->deleteLater();
      handle(dialog);
    }
  });
  poll->start();
}

// What a file dialog showed as it came up.
struct FileDialogSeen {
  QString title;
  QStringList filters;
  QString folder;
  QString name;  // in its name box: the name it suggests
};

// Answers the next file dialog as a user would: `typed` goes into its name box and is accepted with
// Return; with nothing typed, the name it suggests is accepted in `folder`, and with no suggestion or
// no folder the dialog is cancelled. `seen` gets what it showed; `then` runs just before the answer,
// for whatever comes up next.
void answerFileDialog(const QString& typed, FileDialogSeen* seen = nullptr, const std::function<void()>& then = {},
                      const QString& folder = {}) {
  whenDialogShows<QFileDialog>([=](QFileDialog* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    if (seen) *seen = {dialog->windowTitle(), dialog->nameFilters(), dialog->directory().absolutePath(), edit->text()};
    if (then) then();
    if (!typed.isEmpty()) edit->setText(typed);
    else if (!folder.isEmpty()) dialog->setDirectory(folder);
    if (typed.isEmpty() && (folder.isEmpty() || edit->text().isEmpty())) dialog->reject();
    else QTest::keyClick(edit, Qt::Key_Return);
  });
}

// Answers the next New dialog with a width and a height, as a user would type them.
void answerNewBoard(int width, int height) {
  whenDialogShows<QDialog>(
      [width, height](QDialog* dialog) {
        const QList<QSpinBox*> sizes = dialog->findChildren<QSpinBox*>();
        QCOMPARE(sizes.size(), 2);
        // 20 x 20 until the user says otherwise.
        QCOMPARE(sizes[0]->value(), 20);
        QCOMPARE(sizes[1]->value(), 20);
        sizes[0]->setValue(width);
        sizes[1]->setValue(height);
        dialog->accept();
      },
      QStringLiteral("newBoardDialog"));
}

// Answers the next message box with one of its buttons, as a user would; `shown` gets its text.
void answer(QMessageBox::StandardButton button, QString* shown = nullptr) {
  whenDialogShows<QMessageBox>([button, shown](QMessageBox* box) {
    if (shown) *shown = box->text();
    QAbstractButton* pressed = box->button(button);
    QVERIFY2(pressed, "the message box lacks the button");
    pressed->click();
  });
}

std::string fileText(const QString& path) {
  const std::vector<uint8_t> bytes = fileBytes(path);
  return {bytes.begin(), bytes.end()};
}

// The processors the calling thread may run on, as /proc lists them ("0-3,6").
QString processorsOfThisThread() {
  QFile status(QStringLiteral("/proc/thread-self/status"));
  if (!status.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("Cpus_allowed_list:")) return QString::fromLatin1(line.mid(18).trimmed());
  return {};
}
// Those of the form's thread as the program started, before any view was made.
QString startedOn;

}  // namespace

class FormTest : public QObject {
  Q_OBJECT

 private:
  using Part = BoardScene::PalettePart;

  TForm1* form = nullptr;
  std::unique_ptr<QTemporaryDir> temp;  // fresh for every test

  // What the form works with, and the parts of it found by their names; a part the form lacks ends the
  // run at once.
  Board& board() { return form->mapDocument().board(); }
  PlacingTool& tool() { return form->placingTool(); }
  BoardScene& scene() { return form->boardScene(); }
  OsgView* boardView() { return form->boardView(); }
  OsgView* paletteView() { return form->paletteView(); }
  SceneCamera& camera() { return *form->boardView()->camera(); }
  template <typename T>
  T* named(const char* name) {
    T* part = form->findChild<T*>(QLatin1String(name));
    if (!part) qFatal("the form has no %s", name);
    return part;
  }
  QAction* menuItem(const char* name) { return named<QAction>(name); }
  QMenu* menu(const char* name) { return named<QMenu>(name); }
  QTimer* timer(const char* name) { return named<QTimer>(name); }
  FindingsList* findings() { return named<FindingsList>("findings"); }
  ElidedLabel* statusMessage() { return static_cast<ElidedLabel*>(named<QLabel>("statusMessage")); }
  QString cellShown() { return named<QLabel>("statusCell")->text(); }
  QString countsShown() { return named<QLabel>("statusCounts")->text(); }
  // How many elements of a kind the scene shows on the board, the one in hand included, and where.
  unsigned shownOf(int32_t kind) { return static_cast<unsigned>(scene().proxiesOf(kind).size()); }
  std::vector<osg::Vec3> positionsOf(int32_t kind) {
    std::vector<osg::Vec3> positions;
    for (const SceneObject* proxy : scene().proxiesOf(kind)) positions.push_back(proxy->position());
    return positions;
  }

  QPoint paletteSpot(Part part, const osg::Vec3& offset = {}) {
    return paletteView()->project(scene().paletteSpot(part) + offset).toPoint();
  }
  // The pixel that shows a board cell's centre on the floor.
  QPoint boardSpot(int column, int row) {
    const BoardShape& shape = board().shape();
    const QPointF at =
        boardView()->project(osg::Vec3(column - (shape.width - 1) / 2.0f, 0, row - (shape.height - 1) / 2.0f));
    return {static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))};
  }
  // Turns the mouse wheel over a pixel of the board view, notches away from the user (positive) or
  // towards.
  void wheelAt(const QPoint& at, int notches) {
    QWheelEvent wheel(QPointF(at), QPointF(boardView()->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(boardView(), &wheel);
  }
  // Moves the mouse over the palette until `part` is the hovered one (things there move).
  bool hover(Part part, const osg::Vec3& offset = {}) {
    QElapsedTimer clock;
    clock.start();
    int nudge = 0;
    while (clock.elapsed() < waitMs) {
      QTest::mouseMove(paletteView(), paletteSpot(part, offset) + QPoint(nudge, 0));
      nudge = 1 - nudge;
      if (scene().hoveredPart() == part) return true;
      QTest::qWait(15);
    }
    return false;
  }
  void clickPalette(Part part) {
    QVERIFY(hover(part));
    QTest::mouseClick(paletteView(), Qt::LeftButton, {}, paletteSpot(part));
  }
  // Waits for the form's clock to step `frames` times: the palette draws at every step.
  void waitSteps(int frames) {
    const long long target = paletteView()->totalFrames() + frames;
    QTRY_VERIFY_WITH_TIMEOUT(paletteView()->totalFrames() >= target, waitMs);
  }
  // The corners of a board cell as the board view draws them, around its floor.
  std::array<QPointF, 4> cellOnScreen(const CellCoords& cell) {
    const BoardShape& shape = board().shape();
    const float x = cell.x - (shape.width - 1) / 2.0f, z = cell.z - (shape.height - 1) / 2.0f;
    const auto at = [&](float dx, float dz) { return boardView()->project(osg::Vec3(x + dx, 0, z + dz)); };
    return {at(-0.5f, -0.5f), at(0.5f, -0.5f), at(0.5f, 0.5f), at(-0.5f, 0.5f)};
  }
  QSizeF cellSize(const CellCoords& cell) {
    const std::array<QPointF, 4> c = cellOnScreen(cell);
    return {c[1].x() - c[0].x(), c[3].y() - c[0].y()};
  }
  // The pixel's centre lies in the cell as drawn: the pixel shows that cell; with none, the pixel
  // shows no cell of the board, its ring included.
  bool shows(const QPoint& pixel, const std::optional<CellCoords>& cell) {
    if (!cell) {
      const BoardShape& shape = board().shape();
      const std::array<QPointF, 4> first = cellOnScreen({-1, -1}), last = cellOnScreen({shape.width, shape.height});
      const std::array<QPointF, 4> whole{first[0], cellOnScreen({shape.width, -1})[1], last[2],
                                         cellOnScreen({-1, shape.height})[3]};
      return !inside(pixel, whole);
    }
    return inside(pixel, cellOnScreen(*cell));
  }
  bool inside(const QPoint& pixel, const std::array<QPointF, 4>& c) {
    const QPointF p(pixel.x() + 0.5, pixel.y() + 0.5);
    int side = 0;
    for (int i = 0; i < 4; ++i) {
      const QPointF a = c[i], b = c[(i + 1) % 4];
      const double cross = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
      const int sign = cross > 1e-9 ? 1 : cross < -1e-9 ? -1 : 0;
      if (sign != 0 && side != 0 && sign != side) return false;
      if (sign != 0) side = sign;
    }
    return true;
  }
  // The window gets the keyboard, as a click on it gives it: its keys are the window's shortcuts.
  void activate() {
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
  }
  // The proxy the scene shows the element in hand with, none when nothing is in hand.
  SceneObject* inHandProxy() {
    const std::optional<BoardElement>& held = tool().inHand();
    return held ? scene().proxyOf(held->id) : nullptr;
  }
  // Takes an element of a palette part's kind and leaves it on a board cell.
  void place(Part part, int column, int row) {
    clickPalette(part);
    SceneObject* element = inHandProxy();
    QVERIFY(element);
    QTest::mouseMove(boardView(), boardSpot(column, row));
    QTRY_VERIFY2_WITH_TIMEOUT(element->position() == osg::Vec3(column, 0, row),
                              qPrintable(QStringLiteral("at %1, %2, %3")
                                             .arg(element->position().x(), 0, 'g', 12)
                                             .arg(element->position().y(), 0, 'g', 12)
                                             .arg(element->position().z(), 0, 'g', 12)),
                              waitMs);
    QTest::mouseClick(boardView(), Qt::LeftButton, {}, boardSpot(column, row));
    QCOMPARE(tool().placingKind(), 0);
  }

 private slots:
  void init() {
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
    form = new TForm1;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    waitSteps(2);
  }

  void cleanup() {
    delete form;
    form = nullptr;
  }

  void startsWithTheSnakeCoiledAndNothingInHand() {
    QCOMPARE(tool().placingKind(), 0);
    QCOMPARE(scene().demoSnake().snakeDirection, 3);
    const SceneCamera& camera = this->camera();
    QCOMPARE(camera.depthOfView, camera.distanceToTarget() * 1.5f + 40);
    QCOMPARE(timer("demoSnakeTimer")->interval(), 50);
  }

  // At the default size and at any other, all 20 x 20 cells show, seen from one angle.
  void theWholeBoardIsInViewAtAnySize() {
    const auto cornersShow = [&] {
      const QRect view = boardView()->rect();
      for (const float x : {-10.0f, 10.0f})
        for (const float z : {-10.0f, 10.0f})
          if (!view.contains(boardView()->project(osg::Vec3(x, 0, z)).toPoint())) return false;
      return true;
    };
    const QSize sizes[] = {form->size(), {1200, 500}, {520, 900}, form->size()};
    for (const QSize& size : sizes) {
      form->resize(size);
      QTRY_COMPARE_WITH_TIMEOUT(form->size(), size, waitMs);
      // The view is framed again as it takes its new size, before it draws.
      QTRY_VERIFY_WITH_TIMEOUT(cornersShow(), waitMs);
      osg::Vec3 seenFrom = camera().position - camera().targetPosition();
      seenFrom.normalize();
      QVERIFY2((seenFrom - osg::Vec3(0, 0.8f, 0.6f)).length() < 1e-4, "the viewing angle changed");
    }
  }

  void paletteClickOnTheBrickTakesABrick() {
    clickPalette(Part::brick);
    QCOMPARE(tool().placingKind(), int32_t(kindBrick));
    QVERIFY(inHandProxy());
    QCOMPARE(shownOf(kindBrick), 1u);
    QCOMPARE(scene().proxiesOf(kindBrick)[0], static_cast<const SceneObject*>(inHandProxy()));
  }

  void elementInHandFollowsTheMouseAndAClickLeavesIt() {
    clickPalette(Part::tailer);
    QCOMPARE(tool().placingKind(), int32_t(kindTailer));
    SceneObject* element = inHandProxy();
    QTest::mouseMove(boardView(), boardSpot(4, 7));
    QTRY_COMPARE_WITH_TIMEOUT(element->position(), osg::Vec3(4, 0, 7), waitMs);
    QTest::mouseMove(boardView(), boardSpot(15, 2));
    QTRY_COMPARE_WITH_TIMEOUT(element->position(), osg::Vec3(15, 0, 2), waitMs);
    QTest::mouseClick(boardView(), Qt::LeftButton, {}, boardSpot(15, 2));
    QCOMPARE(tool().placingKind(), 0);
    QTest::mouseMove(boardView(), boardSpot(1, 1));
    waitSteps(5);
    QCOMPARE(element->position(), osg::Vec3(15, 0, 2));
    QCOMPARE(shownOf(kindTailer), 1u);
  }

  void mouseOffTheBoardLeavesTheElementWhereItWas() {
    clickPalette(Part::jumperArrow);
    SceneObject* element = inHandProxy();
    QTest::mouseMove(boardView(), boardSpot(10, 10));
    QTRY_COMPARE_WITH_TIMEOUT(element->position(), osg::Vec3(10, 0, 10), waitMs);
    QTest::mouseMove(boardView(), QPoint(boardView()->width() / 2, 2));  // black sky
    waitSteps(5);
    QCOMPARE(element->position(), osg::Vec3(10, 0, 10));
  }

  void paletteClickWhilePlacingRemovesTheElementInHand() {
    clickPalette(Part::brick);
    QCOMPARE(shownOf(kindBrick), 1u);
    osg::observer_ptr<SceneObject> removed = inHandProxy();
    clickPalette(Part::tailer);  // any element cancels
    QCOMPARE(tool().placingKind(), 0);
    QVERIFY(!inHandProxy());
    QCOMPARE(shownOf(kindBrick), 0u);
    QCOMPARE(shownOf(kindTailer), 0u);
    QVERIFY(!removed.valid());
  }

  void paletteClickOnEmptySpaceDropsAndTakesAnother() {
    clickPalette(Part::brick);
    SceneObject* first = inHandProxy();
    QTest::mouseMove(boardView(), boardSpot(2, 3));
    QTRY_COMPARE_WITH_TIMEOUT(first->position(), osg::Vec3(2, 0, 3), waitMs);
    const QPoint empty(4, 4);
    QTest::mouseMove(paletteView(), empty);
    QTRY_VERIFY_WITH_TIMEOUT(!scene().hoveredPart(), waitMs);
    QTest::mouseClick(paletteView(), Qt::LeftButton, {}, empty);
    QCOMPARE(tool().placingKind(), int32_t(kindBrick));
    QVERIFY(inHandProxy() && inHandProxy() != first);
    QCOMPARE(shownOf(kindBrick), 2u);
    QCOMPARE(first->position(), osg::Vec3(2, 0, 3));
    // The dropped one is on the board: counted, pickable and one undo step away.
    const std::optional<BoardElement> dropped = board().topAt(2, 3);
    QVERIFY(dropped && dropped->kind == kindBrick);
    QCOMPARE(countsShown(), QStringLiteral("Кирпичи: 1   Тейлеры: 0   Джамперы: 0"));
    QCOMPARE(board().undoStack()->count(), 1);
    QCOMPARE(scene().proxyOf(dropped->id), first);
    tool().cancel();
    const QPoint spot = boardSpot(2, 3);
    QTRY_VERIFY_WITH_TIMEOUT(form->elementAt(spot.x(), spot.y()) == dropped, waitMs);
    board().undoStack()->undo();
    QCOMPARE(board().count(kindBrick), 0);
  }

  void hoveringTheJumpersShadowTurnsEveryShadowYellow() {
    SceneMaterial* shadows = scene().materials().find("LibMaterial2");
    QCOMPARE(scene().demoSnakeShadow(), shadows);
    // A spot on the shadow in front of the arrow; the shadow pulses, so hover retries.
    QVERIFY(hover(Part::jumperShadow, osg::Vec3(0, 0, 0.3f)));
    QCOMPARE(shadows->diffuse(), osg::Vec4(1, 1, 0, 1));
    QCOMPARE(paletteView()->cursor().shape(), Qt::PointingHandCursor);
    // Moving onto another object restores opaque white on the shadows.
    QVERIFY(hover(Part::brick));
    QCOMPARE(shadows->diffuse(), osg::Vec4(1, 1, 1, 1));
    QCOMPARE(scene().materials().find("LibMaterial4")->diffuse(), osg::Vec4(1, 1, 0, 1));
  }

  void saveWritesTheBoardThroughTheDialogUnderANewName() {
    place(Part::brick, 3, 5);
    place(Part::tailer, 0, 1);
    QCOMPARE(tool().placingKind(), 0);
    const QString typed = temp->filePath("new-map");  // no suffix: the dialog adds ".snm"
    FileDialogSeen seen;
    answerFileDialog(typed, &seen);
    menuItem("save")->trigger();
    QCOMPARE(seen.title, QStringLiteral("Сохранение карты"));
    QCOMPARE(fileBytes(typed + ".snm"), (std::vector<uint8_t>{1, 0, 0, 0, 20, 0, 0, 0, 2, 0, 0, 0, 0x67, 0, 0, 0}));
  }

  void cancelledDialogsChangeNothing() {
    place(Part::brick, 1, 1);
    // Saving a board never saved opens the dialog; with nothing unsaved, loading asks nothing first.
    answerFileDialog({});
    menuItem("save")->trigger();
    board().setClean();
    answerFileDialog({});
    menuItem("load")->trigger();
    QCOMPARE(shownOf(kindBrick), 1u);
    QCOMPARE(QDir(temp->path()).entryList(QDir::Files).size(), 0);
  }

  void loadReplacesEveryElement() {
    place(Part::brick, 7, 7);
    place(Part::jumperArrow, 8, 8);
    const QString path = temp->filePath("board.snm");
    std::vector<uint8_t> bytes = writeMap(std::vector<MapRecord>{{kindJumper, cellOf(2, 3)}, {kindTailer, 399}});
    const std::vector<uint8_t> odd{7, 0, 0,  0, 1, 0, 0, 0, 2, 0,
                                   0, 0, 20, 0, 0, 0, 2, 0, 0};  // unknown kind, brick, tail
    bytes.insert(bytes.end(), odd.begin(), odd.end());
    writeBytes(path, bytes);
    QString note;
    FileDialogSeen seen;
    answer(QMessageBox::Discard);                                            // the two placed elements are unsaved work
    answerFileDialog(path, &seen, [&] { answer(QMessageBox::Ok, &note); });  // what was left out is told
    menuItem("load")->trigger();
    QCOMPARE(seen.title, QStringLiteral("Загрузка карты или уровня"));
    QVERIFY2(note.contains(QStringLiteral("неизвестного вида: 1")) && note.contains(QStringLiteral("(3 байт)")),
             qPrintable(note));
    QCOMPARE(positionsOf(kindTailer), (std::vector<osg::Vec3>{{19, 0, 19}}));
    QCOMPARE(positionsOf(kindBrick), (std::vector<osg::Vec3>{{0, 0, 1}}));
    QCOMPARE(positionsOf(kindJumper), (std::vector<osg::Vec3>{{2, 0, 3}}));
    // Saving again regroups the kinds and drops the unknown one and the incomplete tail.
    const QString again = temp->filePath("again.snm");
    QVERIFY(form->saveMapTo(again));
    QCOMPARE(fileBytes(again),
             writeMap(std::vector<MapRecord>{{kindTailer, 399}, {kindBrick, 20}, {kindJumper, cellOf(2, 3)}}));
  }

  void loadWithAnElementInHandEndsPlacing() {
    place(Part::brick, 5, 5);
    clickPalette(Part::brick);
    QVERIFY(tool().placingKind() != 0);
    osg::observer_ptr<SceneObject> inHand = inHandProxy();
    const QString path = temp->filePath("one.snm");
    writeBytes(path, writeMap(std::vector<MapRecord>{{kindTailer, cellOf(6, 6)}}));
    QVERIFY(form->loadMapFrom(path));
    QCOMPARE(tool().placingKind(), 0);
    QVERIFY(!inHandProxy());
    QVERIFY(!inHand.valid());
    QTest::mouseMove(boardView(), boardSpot(12, 12));
    waitSteps(5);
    QCOMPARE(positionsOf(kindTailer), (std::vector<osg::Vec3>{{6, 0, 6}}));
    QCOMPARE(shownOf(kindBrick), 0u);
    // Picking works as before afterwards.
    clickPalette(Part::brick);
    QCOMPARE(tool().placingKind(), int32_t(kindBrick));
  }

  void spacePausesAndResumesTheDemoSnake() {
    QTest::keyClick(form, Qt::Key_Space);
    QVERIFY(!timer("demoSnakeTimer")->isActive());
    const auto paused = scene().demoSnake().snakeCells;
    QTest::qWait(300);
    QCOMPARE(scene().demoSnake().snakeCells, paused);
    QTest::keyClick(form, Qt::Key_Space);
    QVERIFY(timer("demoSnakeTimer")->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(scene().demoSnake().snakeCells != paused, waitMs);
  }

  void theBoardViewDrawsOnlyWhatChanges() {
    const auto boardFrames = [&] { return boardView()->totalFrames(); };
    QTest::keyClick(form, Qt::Key_Space);  // the demo snake paused, nothing on the board moves
    waitSteps(3);
    const long long still = boardFrames();
    waitSteps(10);
    QCOMPARE(boardFrames(), still);
    // Each change is drawn: an edit, a snake step, the mouse over the board.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"edit", [&] { board().place(kindBrick, 4, 4); }},
        {"snake step", [&] { form->AsyncTimer2Timer(); }},
        {"mouse", [&] { QTest::mouseMove(boardView(), boardSpot(7, 7)); }},
    };
    for (const auto& [name, change] : changes) {
      const long long before = boardFrames();
      change();
      QTRY_VERIFY2_WITH_TIMEOUT(boardFrames() > before, name, waitMs);
    }
    // A placed tailer's particles rise all the time.
    board().place(kindTailer, 9, 9);
    waitSteps(2);
    const long long withTailer = boardFrames();
    waitSteps(10);
    QVERIFY2(boardFrames() >= withTailer + 8, qPrintable(QString::number(boardFrames() - withTailer)));
  }

  void minimisedTheEditorNeitherStepsNorDraws() {
    form->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(form->isMinimized(), waitMs);
    const auto cells = scene().demoSnake().snakeCells;
    // The views may draw once more as the window goes out of sight (without a window manager it is
    // even shown again); then half a second passes without a frame, where a running view draws ten.
    QElapsedTimer waited;
    waited.start();
    for (long long before = -1;;) {
      const long long now = boardView()->totalFrames() + paletteView()->totalFrames();
      if (now == before) break;
      QVERIFY2(waited.elapsed() < waitMs, "the views kept drawing while minimised");
      before = now;
      QTest::qWait(500);
    }
    QCOMPARE(scene().demoSnake().snakeCells, cells);
    form->showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(scene().demoSnake().snakeCells != cells, waitMs);
    waitSteps(2);
    // A snake paused by the user stays paused through a minimise.
    QTest::keyClick(form, Qt::Key_Space);
    form->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(form->isMinimized(), waitMs);
    form->showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(!form->isMinimized(), waitMs);
    QVERIFY(!timer("demoSnakeTimer")->isActive());
  }

  void demoSnakeSpansTenCellsAfterNineSteps() {
    QTest::keyClick(form, Qt::Key_Space);
    DemoSnake& snake = scene().demoSnake();
    snake.snakeCells.fill(cellOf(1, 2));
    snake.snakeHeadX = 1;
    snake.snakeHeadZ = 2;
    snake.snakeDirection = 3;
    for (int step = 0; step < 9; ++step) form->AsyncTimer2Timer();
    QCOMPARE(std::set<int32_t>(snake.snakeCells.begin(), snake.snakeCells.end()).size(), 10u);
    QCOMPARE(snake.snakeCells[0], cellOf(1, 11));
    waitSteps(2);
    std::set<std::pair<float, float>> places;
    for (unsigned i = 0; i < 10; ++i) {
      const SceneObject* segment = scene().demoSnakeShown()[i];
      places.insert({segment->position().x(), segment->position().z()});
      QCOMPARE(segment->scale().x(), 1.2f - 0.1f * i);
    }
    QCOMPARE(places.size(), 10u);
  }

  void turningTheSnakeWithArrowKeys() {
    QTest::keyClick(form, Qt::Key_Space);
    const struct {
      int32_t before;
      Qt::Key key;
      int32_t after;
    } cases[] = {{3, Qt::Key_Right, 4},
                 {4, Qt::Key_Right, 1},
                 {1, Qt::Key_Left, 4},
                 {-2, Qt::Key_Left, 4},
                 {2, Qt::Key_Up, 2}};
    for (const auto& c : cases) {
      scene().demoSnake().snakeDirection = c.before;
      QTest::keyClick(form, c.key);
      QCOMPARE(scene().demoSnake().snakeDirection, c.after);
    }
    // Both arrows held: a key press adds one and takes one away.
    QTest::keyPress(form, Qt::Key_Left);
    scene().demoSnake().snakeDirection = 2;
    QTest::keyPress(form, Qt::Key_Right);
    QCOMPARE(scene().demoSnake().snakeDirection, 2);
    QTest::keyRelease(form, Qt::Key_Right);
    QTest::keyRelease(form, Qt::Key_Left);
  }

  void middleButtonDragOrbitsTheBoardCamera() {
    const float distance = camera().distanceToTarget();
    const osg::Vec3 before = camera().position;
    const QPoint start(300, 300);
    QTest::mousePress(boardView(), Qt::MiddleButton, {}, start);
    QTest::mouseMove(boardView(), start + QPoint(30, 0));
    QTRY_VERIFY_WITH_TIMEOUT((camera().position - before).length() > 1, waitMs);
    QTest::mouseRelease(boardView(), Qt::MiddleButton, {}, start + QPoint(30, 0));
    QVERIFY(std::abs(camera().distanceToTarget() - distance) < 1e-3f);
    // Released, the orbit ends: the mouse goes on and the camera stays.
    const osg::Vec3 released = camera().position;
    QTest::mouseMove(boardView(), start + QPoint(90, 40));
    waitSteps(3);
    QCOMPARE(camera().position, released);
  }

  void captionShowsTheFileTheMarkAndTheFrameRate() {
    // The caption as the window system shows it.
    const auto shown = [&] { return form->windowHandle()->title(); };
    bool ok = false;
    const auto fps = [&] { return shown().section(QStringLiteral(" — "), 1).toInt(&ok); };
    QTRY_VERIFY_WITH_TIMEOUT((fps(), ok), waitMs);
    QVERIFY2(shown().startsWith(QStringLiteral("Без имени — ")), qPrintable(shown()));
    board().place(kindBrick, 1, 1);
    QVERIFY2(shown().startsWith(QStringLiteral("Без имени* — ")), qPrintable(shown()));
    QVERIFY(form->saveMapTo(temp->filePath("garden.snm")));
    QVERIFY2(shown().startsWith(QStringLiteral("garden.snm — ")), qPrintable(shown()));
    board().undoStack()->undo();
    QVERIFY2(shown().startsWith(QStringLiteral("garden.snm* — ")), qPrintable(shown()));
  }

  // The caption's number is the rate the views are drawn at: the palette turns while the board is still.
  void theCaptionsRateCountsThePaletteWhileTheBoardIsStill() {
    QTest::keyClick(form, Qt::Key_Space);  // the demo snake paused: nothing on the board moves
    waitSteps(3);
    // The counting starts again here, as at every tick of the caption's clock, and ends after five palette frames.
    form->AsyncTimer1Timer();
    const long long still = boardView()->totalFrames();
    waitSteps(5);
    form->AsyncTimer1Timer();
    QCOMPARE(boardView()->totalFrames(), still);
    bool ok = false;
    const int rate = form->windowHandle()->title().section(QStringLiteral(" — "), 1).toInt(&ok);
    QVERIFY2(ok && rate > 0, qPrintable(form->windowHandle()->title()));
  }

  void placedBrickIsDrawnOnTheBoard() {
    const QPoint spot = boardSpot(10, 15);
    const QColor floorColour = boardView()->grabFramebuffer().pixelColor(spot);
    place(Part::brick, 10, 15);
    waitSteps(3);
    // The brick's top face lies above the cell's centre; the stone is darker than the marble.
    const QPoint top = boardView()->project(osg::Vec3(0.5f, 1.02f, 5.5f)).toPoint();
    const QColor brickColour = boardView()->grabFramebuffer().pixelColor(top);
    QVERIFY2(floorColour.lightness() > 90, qPrintable(floorColour.name()));
    QVERIFY2(brickColour.lightness() < floorColour.lightness() - 30, qPrintable(brickColour.name()));
  }

  // What the centre of a board cell shows as the board view last drew it: "floor", "brick", "block",
  // "opening", or the colour itself.
  QString lookAt(int column, int row) {
    const QColor c = boardView()->grabFramebuffer().pixelColor(boardSpot(column, row));
    if (c.green() > c.red() + 40 && c.green() > c.blue() + 20) return QStringLiteral("opening");
    if (c.blue() > c.red() + 25) return QStringLiteral("block");
    if (c.lightness() > 120 && c.red() > c.blue() + 15) return QStringLiteral("floor");
    if (c.lightness() < 100 && std::abs(c.red() - c.blue()) < 25) return QStringLiteral("brick");
    return c.name();
  }

  // Every change shows in its cell at once, and only there: an element placed, replaced, removed, undone,
  // redone, dragged, next to others of its block of cells or across the edge between two blocks; both
  // where the blocks draw their elements and where a small cell is drawn as a picture of the cells.
  void eachChangeShowsInItsCellAtOnce() {
    const auto placeAt = [&](int32_t kind, int x, int z) { QVERIFY(board().place(kind, x, z)); };
    struct Shown {
      int x, z;
      const char* look;
    };
    struct Step {
      const char* change;
      std::function<void()> act;
      std::vector<Shown> shows;
    };
    const auto check = [&](const std::vector<Step>& steps) {
      for (const Step& step : steps) {
        step.act();
        for (const Shown& s : step.shows)
          QTRY_VERIFY2_WITH_TIMEOUT(lookAt(s.x, s.z) == QLatin1String(s.look),
                                    qPrintable(QStringLiteral("%1: %2, %3 shows %4, not %5")
                                                   .arg(step.change)
                                                   .arg(s.x)
                                                   .arg(s.z)
                                                   .arg(lookAt(s.x, s.z), s.look)),
                                    waitMs);
      }
    };
    const auto undo = [&] { board().undoStack()->undo(); };
    // A 20 x 20 level: its cells drawn whole, the first block of cells from the ring's column -1 to 14.
    board().clear({20, 20, BoardFormat::level});
    check({
        {"nothing placed", [] {}, {{3, 4, "floor"}, {4, 4, "floor"}}},
        {"a brick placed", [&] { placeAt(kindBrick, 3, 4); }, {{3, 4, "brick"}, {4, 4, "floor"}}},
        {"a block beside it", [&] { placeAt(kindBlock, 4, 4); }, {{3, 4, "brick"}, {4, 4, "block"}}},
        {"an opening in the ring", [&] { placeAt(kindOpening, 20, 4); }, {{20, 4, "opening"}, {4, 4, "block"}}},
        {"the brick removed", [&] { board().remove(board().topAt(3, 4)->id); }, {{3, 4, "floor"}, {4, 4, "block"}}},
        {"the removal undone", undo, {{3, 4, "brick"}, {4, 4, "block"}}},
        {"and redone", [&] { board().undoStack()->redo(); }, {{3, 4, "floor"}, {4, 4, "block"}}},
        {"a block over a brick", [&] { placeAt(kindBrick, 3, 4), placeAt(kindBlock, 3, 4); }, {{3, 4, "block"}}},
        {"bricks either side of a block's edge",
         [&] { placeAt(kindBrick, 14, 9), placeAt(kindBrick, 15, 9); },
         {{14, 9, "brick"}, {15, 9, "brick"}, {13, 9, "floor"}, {16, 9, "floor"}}},
        {"both undone", [&] { undo(), undo(); }, {{14, 9, "floor"}, {15, 9, "floor"}}},
        {"a block dragged",
         [&] {
           QTest::mousePress(boardView(), Qt::LeftButton, {}, boardSpot(4, 4));
           QTest::mouseMove(boardView(), boardSpot(5, 6));
           QTest::mouseMove(boardView(), boardSpot(6, 7));
         },
         {{6, 7, "block"}, {4, 4, "floor"}}},
        {"and let go",
         [&] { QTest::mouseRelease(boardView(), Qt::LeftButton, {}, boardSpot(6, 7)); },
         {{6, 7, "block"}, {4, 4, "floor"}}},
    });
    if (QTest::currentTestFailed()) return;
    QVERIFY(board().topAt(6, 7));
    QCOMPARE(board().topAt(6, 7)->kind, kindBlock);
    QVERIFY(scene().batches().drawn().detailed > 0);
    QCOMPARE(scene().batches().drawn().pictured, 0);
    // A 100 x 100 level: a cell covers a few pixels, the blocks draw the picture of their cells.
    board().clear({100, 100, BoardFormat::level});
    check({
        {"a brick placed", [&] { placeAt(kindBrick, 10, 90); }, {{10, 90, "brick"}, {11, 90, "floor"}}},
        {"a block and an opening",
         [&] { placeAt(kindBlock, 50, 50), placeAt(kindOpening, 100, 50); },
         {{50, 50, "block"}, {100, 50, "opening"}, {10, 90, "brick"}}},
        {"the brick replaced by a block", [&] { placeAt(kindBlock, 10, 90); }, {{10, 90, "block"}}},
        {"and undone", undo, {{10, 90, "brick"}}},
        {"the brick removed",
         [&] { board().remove(board().topAt(10, 90)->id); },
         {{10, 90, "floor"}, {50, 50, "block"}}},
    });
    if (QTest::currentTestFailed()) return;
    QCOMPARE(scene().batches().drawn().detailed, 0);
    QVERIFY(scene().batches().drawn().pictured > 0);
  }

  // The board's particles come from the tailers in view only, and those few keep their whole stream.
  void onlyTheTailersInViewRaiseParticles() {
    form->clock()->setEnabled(false);
    board().clear({100, 100, BoardFormat::level});
    for (const auto& [x, z] : {std::pair{0, 0}, {99, 0}, {0, 99}, {99, 99}, {10, 50}, {90, 50}})
      board().place(kindTailer, x, z);
    // Close to the board's middle, about ten cells across: every tailer lies far outside the view.
    camera().adjustDistanceToTarget(0.1f);
    const auto aliveAfterThreeSeconds = [&] {
      for (int step = 0; step < 150; ++step) scene().step(0.02, step * 0.02);
      const osgParticle::ParticleSystem* particles = &scene().boardParticles();
      return particles->numParticles() - particles->numDeadParticles();
    };
    QCOMPARE(aliveAfterThreeSeconds(), 0);
    board().place(kindTailer, 49, 49);
    const int alive = aliveAfterThreeSeconds();
    QVERIFY2(alive >= 36 && alive <= 44, qPrintable(QString::number(alive)));
  }

  // The views leave the form's thread on the processors the program was started on: the viewer would
  // pin it to the first one, or spread it over every one. Run narrowed (taskset -c 1,2) it shows both.
  void theFormKeepsTheProcessorsItWasStartedOn() {
    waitSteps(2);  // both views realized and drawn
    QVERIFY(!startedOn.isEmpty());
    QCOMPARE(processorsOfThisThread(), startedOn);
  }

  // Escape lets go of what is in hand and never closes the window, with nothing in hand either.
  void escapeDropsTheElementInHandAndTheWindowStays() {
    place(Part::brick, 3, 3);
    clickPalette(Part::tailer);
    osg::observer_ptr<SceneObject> inHand = inHandProxy();
    QTest::mouseMove(boardView(), boardSpot(6, 6));
    QTRY_COMPARE_WITH_TIMEOUT(inHand->position(), osg::Vec3(6, 0, 6), waitMs);
    QTest::keyClick(form, Qt::Key_Escape);
    QCOMPARE(tool().placingKind(), 0);
    QVERIFY(!inHand.valid());
    QCOMPARE(shownOf(kindTailer), 0u);
    QCOMPARE(boardContents(), (std::vector<std::array<int32_t, 3>>{{kindBrick, 3, 3}}));
    QTest::keyClick(form, Qt::Key_Escape);
    waitSteps(3);
    QVERIFY(form->isVisible());
    QVERIFY(timer("captionTimer")->isActive());
    // A click on the board afterwards places nothing.
    QTest::mouseClick(boardView(), Qt::LeftButton, {}, boardSpot(6, 6));
    QCOMPARE(boardContents(), (std::vector<std::array<int32_t, 3>>{{kindBrick, 3, 3}}));
  }

  // The wheel zooms about the point under the mouse: the floor point there, and so its cell, stays
  // under it, nearer or farther, until a limit holds the camera; a click there places on that cell.
  void zoomKeepsTheCellUnderTheMouse() {
    activate();
    answerNewBoard(100, 100);
    menuItem("newBoard")->trigger();
    waitSteps(2);
    SceneCamera& camera = this->camera();
    const QSize view = boardView()->size();
    const QPoint spots[] = {{view.width() / 2, view.height() / 2},
                            {view.width() / 5, view.height() / 3},
                            {view.width() * 4 / 5, view.height() * 3 / 4}};
    for (const QPoint& spot : spots) {
      for (const int notches : {3, 1, -2, 6}) {
        const std::optional<osg::Vec3> before = scene().floorPointAt(spot.x(), spot.y());
        const std::optional<CellCoords> cell = form->boardCellAt(spot.x(), spot.y());
        QVERIFY(before && cell);
        const float distance = camera.distanceToTarget();
        wheelAt(spot, notches);
        QVERIFY2(notches > 0 ? camera.distanceToTarget() < distance : camera.distanceToTarget() > distance,
                 "the wheel did not zoom");
        const std::optional<osg::Vec3> after = scene().floorPointAt(spot.x(), spot.y());
        QVERIFY(after);
        QVERIFY2((*after - *before).length() < 1e-3f * std::max(1.0f, distance),
                 qPrintable(QStringLiteral("moved by %1").arg((*after - *before).length())));
        QCOMPARE(form->boardCellAt(spot.x(), spot.y()), cell);
      }
    }
    // Held at the nearest and the farthest: the board stays in view.
    const QPoint middle = spots[0];
    wheelAt(middle, 60);
    const float nearest = camera.distanceToTarget();
    wheelAt(middle, 5);
    QCOMPARE(camera.distanceToTarget(), nearest);
    QVERIFY(form->boardCellAt(middle.x(), middle.y()));
    wheelAt(middle, -80);
    const float farthest = camera.distanceToTarget();
    wheelAt(middle, -5);
    QCOMPARE(camera.distanceToTarget(), farthest);
    QVERIFY(farthest > nearest * 10);
    for (const CellCoords& corner : {CellCoords{-1, -1}, CellCoords{100, 100}})
      QVERIFY(boardView()->rect().contains(boardSpot(corner.x, corner.z)));
    // Zoomed in on one cell, the one a click there places on is the one drawn there.
    wheelAt(boardSpot(30, 70), 12);
    place(Part::brick, 30, 70);
    QCOMPARE(boardContents(), (std::vector<std::array<int32_t, 3>>{{kindBrick, 30, 70}}));
    // The keys zoom about the middle of the view and frame the whole board again.
    const float zoomed = camera.distanceToTarget();
    activate();
    QTest::keyClick(form, Qt::Key_Minus);
    QVERIFY(camera.distanceToTarget() > zoomed);
    QTest::keyClick(form, Qt::Key_Plus);
    QVERIFY(std::abs(camera.distanceToTarget() - zoomed) < 1e-3f * zoomed);
    QTest::keyClick(form, Qt::Key_Home);
    for (const CellCoords& corner :
         {CellCoords{-1, -1}, CellCoords{100, -1}, CellCoords{-1, 100}, CellCoords{100, 100}})
      QVERIFY(boardView()->rect().contains(boardSpot(corner.x, corner.z)));
  }

  // A left drag on no element holds the board under the mouse, the arrow keys move the view, and the view
  // never leaves the board; a cell framed comes to the middle of the view, large.
  void panWithADragOrTheArrowKeysAndFrameACell() {
    answerNewBoard(100, 100);
    menuItem("newBoard")->trigger();
    waitSteps(2);
    const QPoint middle(boardView()->width() / 2, boardView()->height() / 2);
    wheelAt(middle, 10);
    const QPoint from = middle + QPoint(-60, 40), to = middle + QPoint(90, -50);
    const std::optional<osg::Vec3> held = scene().floorPointAt(from.x(), from.y());
    QVERIFY(held && !form->elementAt(from.x(), from.y()));
    QTest::mousePress(boardView(), Qt::LeftButton, {}, from);
    QTest::mouseMove(boardView(), (from + to) / 2);
    QTest::mouseMove(boardView(), to);
    QTest::mouseRelease(boardView(), Qt::LeftButton, {}, to);
    const std::optional<osg::Vec3> now = scene().floorPointAt(to.x(), to.y());
    QVERIFY(now);
    QVERIFY2((*now - *held).length() < 0.05f, qPrintable(QStringLiteral("%1 off").arg((*now - *held).length())));
    QVERIFY(board().elements().empty());
    // An arrow key moves the view that way: the cell in the middle lies farther right.
    activate();
    const std::optional<CellCoords> before = form->boardCellAt(middle.x(), middle.y());
    QTest::keyClick(form, Qt::Key_Right);
    const std::optional<CellCoords> after = form->boardCellAt(middle.x(), middle.y());
    QVERIFY(before && after && after->x > before->x && after->z == before->z);
    // Held at the board's edge however far the keys go.
    for (int i = 0; i < 300; ++i) QTest::keyClick(form, Qt::Key_Left);
    const osg::Vec3 target = camera().targetPosition();
    QVERIFY2(std::abs(target.x() + 51) < 1e-3f, qPrintable(QString::number(target.x())));
    QVERIFY(form->boardCellAt(middle.x(), middle.y()));
    // Framed, a cell is in the middle of the view and large.
    scene().frameCell(90, 10);
    const QPoint spot = boardSpot(90, 10);
    QVERIFY2((spot - middle).manhattanLength() <= 2, qPrintable(QStringLiteral("%1, %2").arg(spot.x()).arg(spot.y())));
    QCOMPARE(form->boardCellAt(middle.x(), middle.y()), (std::optional<CellCoords>{CellCoords{90, 10}}));
    QVERIFY(std::abs(boardSpot(91, 10).x() - spot.x()) > 30);
  }

  // The corner cells of the largest boards are picked at both ends of the zoom: the whole board in view,
  // and zoomed in as far as it goes about each corner.
  void cornersArePickedAtTheSmallestAndLargestZoom() {
    activate();
    for (const int side : {100, 499}) {
      answerNewBoard(side, side);
      menuItem("newBoard")->trigger();
      QCOMPARE(board().shape(), (BoardShape{side, side, BoardFormat::level}));
      const QPoint middle(boardView()->width() / 2, boardView()->height() / 2);
      for (const CellCoords& corner :
           {CellCoords{-1, -1}, CellCoords{side, -1}, CellCoords{-1, side}, CellCoords{side, side}}) {
        const QString where = QStringLiteral("%1 x %1, corner %2, %3").arg(side).arg(corner.x).arg(corner.z);
        activate();
        QTest::keyClick(form, Qt::Key_Home);
        wheelAt(middle, -20);  // as far out as it goes
        const QPoint far = boardSpot(corner.x, corner.z);
        QVERIFY2(boardView()->rect().contains(far), qPrintable(where));
        // Cells a pixel or less across: each pixel about the corner picks the cell drawn at its centre,
        // the corner itself where one pixel shows it.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const QPoint at = far + QPoint(dx, dy);
            const std::optional<CellCoords> picked = form->boardCellAt(at.x(), at.y());
            QVERIFY2(shows(at, picked), qPrintable(where));
          }
        if (cellSize(corner).width() >= 1.5 && cellSize(corner).height() >= 1.5)
          QVERIFY2(form->boardCellAt(far.x(), far.y()) == std::optional<CellCoords>(corner), qPrintable(where));
        // In as far as it goes, a notch at a time over the corner as it grows.
        for (int i = 0; i < 40; ++i) wheelAt(boardSpot(corner.x, corner.z), 2);
        const QPoint near = boardSpot(corner.x, corner.z);
        QVERIFY2(boardView()->rect().contains(near), qPrintable(where));
        QVERIFY2(form->boardCellAt(near.x(), near.y()) == std::optional<CellCoords>(corner), qPrintable(where));
        // Near enough that its neighbours lie well apart on the screen.
        const QPoint next = boardSpot(corner.x == -1 ? 0 : side - 1, corner.z);
        QVERIFY2(std::abs(next.x() - near.x()) > 40, qPrintable(where));
        pointAt(corner.x, corner.z);
      }
    }
  }

  // Taken from the palette and clicked on the board before the clock has stepped, the element lands
  // where the click is.
  void aClickRightAfterTakingAnElementPlacesItUnderThePointer() {
    clickPalette(Part::brick);
    form->clock()->setEnabled(false);  // no step moves the element in hand
    QTest::mouseMove(boardView(), boardSpot(13, 4));
    QTest::mouseClick(boardView(), Qt::LeftButton, {}, boardSpot(13, 4));
    QCOMPARE(boardContents(), (std::vector<std::array<int32_t, 3>>{{kindBrick, 13, 4}}));
    // The status bar follows the pointer at once too, and shows no cell once it has left the board.
    // The move goes straight to the view, as its window hands it over: nothing else comes between.
    const QPoint spot = boardSpot(5, 16);
    QMouseEvent move(QEvent::MouseMove, QPointF(spot), QPointF(boardView()->mapToGlobal(spot)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(boardView(), &move);
    QCOMPARE(cellShown(), QStringLiteral("Клетка: 5, 16"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(boardView(), &leave);
    QCOMPARE(cellShown(), QStringLiteral("Клетка: —"));
    form->clock()->setEnabled(true);
  }

  // The pointer comes onto the board where no move has been seen (already there as the window shows):
  // the cell lit and named is the one under it, not the view's middle.
  void thePointerComingInLightsItsOwnCell() {
    form->clock()->setEnabled(false);
    const QPoint at = boardSpot(3, 16);
    QEnterEvent enter(QPointF(at), QPointF(boardView()->mapTo(form, at)), QPointF(boardView()->mapToGlobal(at)));
    QApplication::sendEvent(boardView(), &enter);
    QCOMPARE(cellShown(), QStringLiteral("Клетка: 3, 16"));
    QCOMPARE(scene().cursorShown().value_or(osg::Vec3()).z(), 16 - 9.5f);
    form->clock()->setEnabled(true);
  }

  // New says the range a board takes and refuses a size outside it, saying why, the number kept as
  // typed; within it, the board is made.
  void newRefusesASizeOutsideItsRange() {
    struct Case {
      const char* width;
      const char* height;
      const char* told;  // the number the refusal names
    };
    const Case refused[] = {{"500", "20", "500"}, {"20", "0", "0"}, {"100000", "30", "100000"}};
    bool handled = false;
    whenDialogShows<QDialog>(
        [&](QDialog* dialog) {
          handled = true;
          const QList<QSpinBox*> sizes = dialog->findChildren<QSpinBox*>();
          auto* refusal = dialog->findChild<QLabel*>(QStringLiteral("newBoardRefusal"));
          auto* buttons = dialog->findChild<QDialogButtonBox*>();
          QVERIFY(sizes.size() == 2 && refusal && buttons);
          bool rangeShown = false;
          for (QLabel* label : dialog->findChildren<QLabel*>())
            rangeShown = rangeShown || label->text().contains(QStringLiteral("1 до 499"));
          QVERIFY2(rangeShown, "the dialog does not say the range");
          const auto type = [&](QSpinBox* box, const char* text) {
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(text));
          };
          for (const Case& c : refused) {
            type(sizes[0], c.width);
            type(sizes[1], c.height);
            QCOMPARE(sizes[0]->text(), QString::fromLatin1(c.width));
            buttons->button(QDialogButtonBox::Ok)->click();
            QVERIFY2(dialog->isVisible(), c.told);
            QVERIFY2(refusal->isVisible() && refusal->text().contains(QString::fromLatin1(c.told)),
                     qPrintable(refusal->text()));
          }
          type(sizes[0], "499");
          type(sizes[1], "1");
          buttons->button(QDialogButtonBox::Ok)->click();
          QVERIFY(!dialog->isVisible());
        },
        QStringLiteral("newBoardDialog"));
    menuItem("newBoard")->trigger();
    QVERIFY(handled);
    QCOMPARE(board().shape(), (BoardShape{499, 1, BoardFormat::level}));
  }

  // The board's elements as (kind, column, row), in the model's order.
  std::vector<std::array<int32_t, 3>> boardContents() {
    std::vector<std::array<int32_t, 3>> out;
    for (const BoardElement& e : board().elements()) out.push_back({e.kind, e.x, e.z});
    return out;
  }
  // Moves the mouse over a cell until the form has it as the cell under the mouse.
  void pointAt(int column, int row) {
    // Twice: the first move after a click elsewhere may not reach the view.
    QTest::mouseMove(boardView(), boardSpot(column, row) + QPoint(1, 0));
    QTest::qWait(20);
    QTest::mouseMove(boardView(), boardSpot(column, row));
    QTRY_COMPARE_WITH_TIMEOUT(cellShown(), QStringLiteral("Клетка: %1, %2").arg(column).arg(row), waitMs);
  }

  void exportOfAllThreeKindsIsALevelTheGameLoads() {
    place(Part::brick, 0, 0);
    place(Part::tailer, 19, 15);  // the nearest rows lie at the view's lower edge
    place(Part::jumperArrow, 10, 12);
    const QString path = temp->filePath("garden");
    FileDialogSeen seen;
    answerFileDialog(path, &seen);
    menuItem("exportLevel")->trigger();
    QCOMPARE(seen.title, QStringLiteral("Экспорт уровня"));
    QCOMPARE(seen.filters, QStringList{QStringLiteral("Уровни змейки (*.lvl)")});
    QCOMPARE(seen.folder, QDir::homePath());  // never the program's folder
    const std::string text = fileText(path + ".lvl");
    QCOMPARE(text, std::string("20\r\n20\r\n19\r\n15\r\n2\r\n0\r\n0\r\n1\r\n10\r\n12\r\n-1\r\n"));
    LevelData level;
    LevelError error;
    QVERIFY(parseLevel(text, level, error));
    const RStartPosition start = applyLevel(level);
    QCOMPARE(cellKindAt(1, fieldMaxY - 1), int16_t(1));    // column 0, row 0: the top-left wall
    QCOMPARE(cellKindAt(20, fieldMaxY - 16), int16_t(2));  // column 19, row 15: no objects there
    QCOMPARE(start.x, 11.0f);
    QCOMPARE(start.y, float(fieldMaxY - 13));
    // The dialog opens next where the last file went.
    answerFileDialog({}, &seen);
    menuItem("saveAs")->trigger();
    QCOMPARE(seen.folder, QDir(temp->path()).absolutePath());
  }

  void exportWithoutAStartAsksFirstAndShowsTheChecks() {
    place(Part::brick, 3, 3);
    const QString path = temp->filePath("nostart.lvl");
    // "No" to the question: no dialog, nothing written.
    QString asked;
    answer(QMessageBox::No, &asked);
    menuItem("exportLevel")->trigger();
    QVERIFY2(asked.contains(QStringLiteral("нет джампера")), qPrintable(asked));
    QVERIFY(!QFileInfo::exists(path));
    // "Yes": written, and the warning shown once, in the editor's language (not the checker's English too).
    answer(QMessageBox::Yes);
    answerFileDialog(path);
    QString warnings;
    QTimer::singleShot(0, [&] { answer(QMessageBox::Ok, &warnings); });
    menuItem("exportLevel")->trigger();
    QVERIFY(QFileInfo::exists(path));
    QVERIFY2(warnings.count(QStringLiteral("нет джампера")) == 1, qPrintable(warnings));
    QVERIFY2(!warnings.contains(QStringLiteral("no start cell")), qPrintable(warnings));
  }

  void exportSuggestsTheMapsNameAsALevel() {
    board().place(kindJumper, 4, 4);
    const QString saved = temp->filePath("garden.snm");
    const struct {
      const char* step;
      std::function<void()> before;
      QString suggested;
    } cases[] = {
        {"never saved", [] {}, QStringLiteral("level.lvl")},
        {"saved", [&] { QVERIFY(form->saveMapTo(saved)); }, QStringLiteral("garden.lvl")},
    };
    for (const auto& c : cases) {
      c.before();
      // Accepted as suggested, into the test's folder.
      FileDialogSeen seen;
      answerFileDialog({}, &seen, {}, temp->path());
      menuItem("exportLevel")->trigger();
      QVERIFY2(seen.name == c.suggested, qPrintable(QStringLiteral("%1: %2").arg(c.step, seen.name)));
      QVERIFY2(QFileInfo::exists(temp->filePath(c.suggested)), c.step);
    }
  }

  void levelsOpenThroughTheMenuAtTheirOwnSize() {
    const QString path = temp->filePath("level.lvl");
    QVERIFY(QFile::copy(QStringLiteral(VORLIX_LEVELS "/claustrophobia.lvl"), path));
    board().place(kindBrick, 1, 1);
    // The board is unsaved work: opening asks first; "Отмена" keeps everything.
    answer(QMessageBox::Cancel);
    menuItem("load")->trigger();
    QCOMPARE(board().count(kindBrick), 1);
    FileDialogSeen seen;
    answer(QMessageBox::Discard);
    QTimer::singleShot(0, [&] { answerFileDialog(path, &seen); });
    menuItem("load")->trigger();
    QCOMPARE(seen.title, QStringLiteral("Загрузка карты или уровня"));
    QCOMPARE(seen.filters.constFirst(), QStringLiteral("Карты и уровни змейки (*.snm *.lvl)"));
    QCOMPARE(board().shape(), (BoardShape{30, 22, BoardFormat::level}));
    QCOMPARE(shownOf(kindBlock), 80u);
    QCOMPARE(shownOf(kindJumper), 1u);
    QCOMPARE(countsShown(),
             QStringLiteral("Кирпичи: 0   Тейлеры: 0   Джамперы: 1   Блоки: 80   Проходы: 0   Поле: 30 x 22"));
    // A block deleted under the mouse, and the status names the cell as the file does.
    QVERIFY(board().topAt(4, 3));
    QTest::mouseMove(boardView(), boardSpot(4, 3));
    QTRY_COMPARE_WITH_TIMEOUT(cellShown(), QStringLiteral("Клетка: 4, 3 (блок 3)"), waitMs);
    QTest::keyClick(form, Qt::Key_Delete);
    QCOMPARE(shownOf(kindBlock), 79u);
    // Saved as it came: a level, with the checks' findings told in the status bar.
    QVERIFY(form->save());
    QVERIFY(fileText(path).starts_with("30\r\n22\r\n"));
    // A level with no cell inside its border: a message naming the file, the board unchanged.
    const QString empty = temp->filePath("empty.lvl");
    writeBytes(empty, {'3', '0', '\r', '\n', '0', '\r', '\n'});
    QString shown;
    answer(QMessageBox::Ok, &shown);
    QVERIFY(!form->loadMapFrom(empty));
    QVERIFY2(shown.contains(QDir::toNativeSeparators(empty)) && shown.contains(QStringLiteral("30 x 0")),
             qPrintable(shown));
    QCOMPARE(board().shape().width, 30);
  }

  // The largest of the game's levels shows whole: every corner of its border is in the view and picks
  // its own cell.
  void theWholeOfTheLargestLevelIsInView() {
    QVERIFY(form->loadMapFrom(QStringLiteral(VORLIX_LEVELS "/field, the.lvl")));
    QCOMPARE(board().shape(), (BoardShape{44, 30, BoardFormat::level}));
    waitSteps(2);
    const QRect view = boardView()->rect();
    for (const CellCoords& corner : {CellCoords{-1, -1}, CellCoords{44, -1}, CellCoords{-1, 30}, CellCoords{44, 30}}) {
      const QPoint spot = boardSpot(corner.x, corner.z);
      QVERIFY2(view.contains(spot),
               qPrintable(QStringLiteral("%1, %2 at %3, %4").arg(corner.x).arg(corner.z).arg(spot.x()).arg(spot.y())));
      QCOMPARE(form->boardCellAt(spot.x(), spot.y()), std::optional<CellCoords>(corner));
    }
    // Smaller or larger, the window keeps it whole.
    for (const QSize size : {QSize(500, 400), QSize(1200, 900)}) {
      form->resize(size);
      QTRY_VERIFY_WITH_TIMEOUT(boardView()->width() < size.width(), waitMs);
      waitSteps(2);
      for (const CellCoords& corner : {CellCoords{-1, -1}, CellCoords{44, 30}})
        QVERIFY(boardView()->rect().contains(boardSpot(corner.x, corner.z)));
    }
    // A new board of another size is framed the same way, and 100 x 100 still picks its cells.
    answerNewBoard(100, 100);
    menuItem("newBoard")->trigger();
    QCOMPARE(board().shape(), (BoardShape{100, 100, BoardFormat::level}));
    waitSteps(2);
    for (const CellCoords& cell : {CellCoords{-1, -1}, CellCoords{100, 100}, CellCoords{50, 50}, CellCoords{0, 99}}) {
      const QPoint spot = boardSpot(cell.x, cell.z);
      QCOMPARE(form->boardCellAt(spot.x(), spot.y()), std::optional<CellCoords>(cell));
    }
  }

  // The level's own elements from the palette: a block in the field, an opening on its border.
  void blocksAndOpeningsComeFromThePalette() {
    answerNewBoard(8, 6);
    menuItem("newBoard")->trigger();
    QCOMPARE(board().shape(), (BoardShape{8, 6, BoardFormat::level}));
    place(Part::block, 3, 2);
    place(Part::opening, 8, 2);
    QCOMPARE(board().topAt(3, 2)->kind, kindBlock);
    QCOMPARE(board().topAt(8, 2)->kind, kindOpening);
    QCOMPARE(shownOf(kindBlock), 1u);
    QCOMPARE(shownOf(kindOpening), 1u);
    QCOMPARE(countsShown(),
             QStringLiteral("Кирпичи: 0   Тейлеры: 0   Джамперы: 0   Блоки: 1   Проходы: 1   Поле: 8 x 6"));
    // Saved as a level, the checks' findings are told and their cells marked: here the opened border.
    QVERIFY(form->saveMapTo(temp->filePath("open.lvl")));
    QVERIFY2(form->statusBar()->currentMessage().startsWith(QStringLiteral("Замечаний: 2 — ")),
             qPrintable(form->statusBar()->currentMessage()));
    QCOMPARE(scene().marksShown(), (std::vector<osg::Vec3>{{8, 0, 2}}));
    // An edit may move what they name: the marks go.
    board().remove(board().topAt(3, 2)->id);
    QCOMPARE(scene().marksShown().size(), 0u);
  }

  // Every finding of a save is listed with its cell; choosing one marks that cell above the others and
  // brings it to the middle of the view; the status bar sums them up in the room it has.
  void findingsAreListedAndAChosenOneIsMarkedAndFramed() {
    QVERIFY(!findings()->isVisible());
    answerNewBoard(14, 10);
    menuItem("newBoard")->trigger();
    board().place(kindJumper, 1, 1);
    board().place(kindOpening, 14, 2);
    board().place(kindOpening, 3, -1);
    QVERIFY(form->saveMapTo(temp->filePath("two.lvl")));
    // In reading order, each with the cell the file names, the file's name not repeated.
    QTreeWidget* rows = findings()->rows();
    QTRY_VERIFY_WITH_TIMEOUT(findings()->isVisible(), waitMs);
    QVERIFY2(rows->topLevelItemCount() == 2, qPrintable(form->mapDocument().findings().join(QChar('\n'))));
    const struct {
      QString cell;
      CellCoords at;
    } listed[] = {{QStringLiteral("3, -1"), {3, -1}}, {QStringLiteral("14, 2"), {14, 2}}};
    for (int i = 0; i < 2; ++i) {
      QTreeWidgetItem* row = rows->topLevelItem(i);
      QCOMPARE(row->text(0), listed[i].cell);
      QVERIFY2(row->text(1).contains(QStringLiteral("(%1)").arg(listed[i].cell)) &&
                   !row->text(1).contains(QStringLiteral("two.lvl")),
               qPrintable(row->text(1)));
    }
    QCOMPARE(scene().marksShown().size(), 2u);
    QVERIFY(!scene().chosenMarkShown());

    // A click on the second: its cell marked above the rest and in the middle of the view, no farther than before.
    QTRY_VERIFY_WITH_TIMEOUT(!rows->visualItemRect(rows->topLevelItem(1)).isEmpty(), waitMs);
    waitSteps(2);
    const float distance = camera().distanceToTarget();
    const auto chosenShows = [&](const CellCoords& cell) {
      const std::optional<osg::Vec3> mark = scene().chosenMarkShown();
      QVERIFY(mark);
      const QPoint markAt = boardView()->project(*mark).toPoint();
      QCOMPARE(form->boardCellAt(markAt.x(), markAt.y()), std::optional<CellCoords>(cell));
      const QPointF middle = QRectF(boardView()->rect()).center();
      const QPointF cellAt = boardView()->project(osg::Vec3(cell.x - 6.5f, 0, cell.z - 4.5f));
      QVERIFY2(QLineF(cellAt, middle).length() < 3,
               qPrintable(
                   QStringLiteral("%1, %2 shows at %3, %4").arg(cell.x).arg(cell.z).arg(cellAt.x()).arg(cellAt.y())));
      QVERIFY(camera().distanceToTarget() <= distance * (1 + 1e-3f));
    };
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->topLevelItem(1)).center());
    chosenShows({14, 2});
    if (QTest::currentTestFailed()) return;
    // Drawn there: the frame shows round the cell's own mark.
    waitSteps(3);
    const QImage frame = boardView()->grabFramebuffer();
    const QPointF edge = boardView()->project(osg::Vec3(14 - 6.5f, 0, 2 - 4.5f + 0.58f));
    const QColor seen = frame.pixelColor((edge * frame.devicePixelRatio()).toPoint());
    QVERIFY2(seen.red() > 150 && seen.green() > 110 && seen.blue() < 90, qPrintable(seen.name()));
    // Return on the selected first row chooses it.
    rows->setCurrentItem(rows->topLevelItem(0));
    rows->setFocus();
    QTest::keyClick(rows, Qt::Key_Return);
    chosenShows({3, -1});
    if (QTest::currentTestFailed()) return;

    // The summary: the first finding and how many more; narrowed, it ends at a word with an ellipsis
    // before the count, and the whole shows on hover.
    const QString summary = form->statusBar()->currentMessage();
    QVERIFY2(summary.startsWith(QStringLiteral("Замечаний: 2 — ")) && summary.endsWith(QStringLiteral(" (и ещё 1)")),
             qPrintable(summary));
    QCOMPARE(statusMessage()->text(), summary);
    const auto elidedAtAWord = [&](const QString& whole, const QString& ending) {
      ElidedLabel* label = statusMessage();
      const int full = label->fontMetrics().horizontalAdvance(whole), wanted = full * 2 / 3;
      // The window narrowed or widened until the message has about two thirds of the room it needs.
      const auto nearWanted = [&] { return label->width() < full * 3 / 4 && label->width() > wanted / 2; };
      for (int tries = 0; tries < 10 && !nearWanted(); ++tries) {
        const int asked = form->width() - (label->width() - wanted);
        form->resize(asked, form->height());
        QTRY_VERIFY_WITH_TIMEOUT(form->width() == std::max(asked, form->minimumSizeHint().width()), waitMs);
        QCoreApplication::processEvents();
      }
      QVERIFY2(nearWanted(), qPrintable(QStringLiteral("%1 of %2 pixels").arg(label->width()).arg(full)));
      const QString shown = label->shownText();
      QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(), qPrintable(shown));
      QVERIFY2(
          shown.endsWith(QStringLiteral("\u2026") + ending),
          qPrintable(
              QStringLiteral("%1 (%2 pixels of %3)").arg(shown).arg(label->contentsRect().width()).arg(label->text())));
      const QString front = shown.chopped(ending.size() + 1);
      // The front is whole words of the text, a comma or colon after the last one left out.
      QVERIFY2(front.size() > 10 && whole.startsWith(front) &&
                   QRegularExpression(QStringLiteral("^[,;:]?\\s")).match(whole.mid(front.size())).hasMatch(),
               qPrintable(shown));
      QTRY_COMPARE_WITH_TIMEOUT(label->toolTip(), whole, waitMs);
    };
    elidedAtAWord(summary, QStringLiteral(" (и ещё 1)"));
    if (QTest::currentTestFailed()) return;

    // The next edit: the list, its marks and what the status bar said of them go.
    board().place(kindBrick, 2, 2);
    QVERIFY(!findings()->isVisible());
    QCOMPARE(rows->topLevelItemCount(), 0);
    QVERIFY(!scene().chosenMarkShown());
    QCOMPARE(scene().marksShown().size(), 0u);
    QCOMPARE(form->statusBar()->currentMessage(), QString());
    // A save that finds nothing shows no list.
    for (const CellCoords& opening : {CellCoords{14, 2}, CellCoords{3, -1}})
      board().remove(board().topAt(opening.x, opening.z)->id);
    QVERIFY(form->saveMapTo(temp->filePath("two.lvl")));
    QVERIFY(form->mapDocument().findings().isEmpty());
    QVERIFY(!findings()->isVisible());
    QCOMPARE(rows->topLevelItemCount(), 0);

    // One finding: the summary has no count to keep and ends at a word with an ellipsis.
    board().place(kindOpening, 3, -1);
    QVERIFY(form->saveMapTo(temp->filePath("two.lvl")));
    QTRY_VERIFY_WITH_TIMEOUT(findings()->isVisible(), waitMs);
    QCOMPARE(rows->topLevelItemCount(), 1);
    const QString one = form->statusBar()->currentMessage();
    QVERIFY2(one.startsWith(QStringLiteral("Проверка уровня нашла: ")) && one.endsWith(QStringLiteral("(3, -1)")),
             qPrintable(one));
    elidedAtAWord(one, QString());
  }

  // Elision at a word, whatever the room: never a part of a word, the ending kept while a word fits.
  void statusTextsAreElidedAtAWord() {
    const QFontMetrics metrics(form->font());
    const QString text = QStringLiteral("border opened at (8, 2), the ring of cells around the field");
    const auto width = [&](const QString& s) { return metrics.horizontalAdvance(s); };
    const QString e = QStringLiteral("\u2026");
    const struct {
      const char* name;
      int room;
      QString ending;
      QString shown;
    } cases[] = {
        {"fits", width(text), {}, text},
        {"one pixel short",
         width(text) - 1,
         {},
         QStringLiteral("border opened at (8, 2), the ring of cells around the") + e},
        {"a comma not left hanging",
         width(QStringLiteral("border opened at (8, 2)") + e),
         {},
         QStringLiteral("border opened at (8, 2)") + e},
        {"between words",
         width(QStringLiteral("border opened at (8") + e) - 1,
         {},
         QStringLiteral("border opened at") + e},
        {"not even a word", width(QStringLiteral("border") + e) - 1, {}, e},
        {"not even an ellipsis", width(e) - 1, {}, QString()},
        {"the ending kept", width(QStringLiteral("border opened") + e + QStringLiteral(" field")),
         QStringLiteral("field"), QStringLiteral("border opened") + e + QStringLiteral(" field")},
        {"no word before the ending", width(QStringLiteral("border") + e) + 1, QStringLiteral("field"),
         QStringLiteral("border") + e},
        {"lines become one", width(text), {}, text},
    };
    for (const auto& c : cases) {
      const QString given = std::string_view(c.name) == "lines become one"
                                ? QString(text).replace(QStringLiteral(", the"), QStringLiteral(",\nthe"))
                                : text;
      const QString shown = elidedAtWord(given, metrics, c.room, c.ending);
      QVERIFY2(shown == c.shown, qPrintable(QStringLiteral("%1: %2").arg(c.name, shown)));
      QVERIFY2(width(shown) <= c.room, c.name);
    }
  }

  void undoAndRedoEveryKindOfChangeWithTheKeys() {
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QVERIFY(!menuItem("undo")->isEnabled());
    const QString map = temp->filePath("one.snm"), level = temp->filePath("one.lvl");
    writeBytes(map, writeMap(std::vector<MapRecord>{{kindTailer, cellOf(6, 6)}}));
    QVERIFY(exportLevel({{kindJumper, cellOf(2, 2)}, {kindBrick, cellOf(3, 3)}}, level).ok());
    const auto changes = std::vector<std::pair<const char*, std::function<void()>>>{
        {"place", [&] { place(Part::brick, 4, 4); }},
        {"move", [&] { board().move(board().topAt(4, 4)->id, 5, 5); }},
        {"delete", [&] { board().remove(board().topAt(5, 5)->id); }},
        {"load", [&] { QVERIFY(form->loadMapFrom(map)); }},
        {"open a level", [&] { QVERIFY(form->loadMapFrom(level)); }},
        {"new",
         [&] {
           board().setClean();
           answerNewBoard(30, 12);
           menuItem("newBoard")->trigger();
           // The keys go to the form again once the dialog has gone (no window manager gives it back here).
           form->activateWindow();
           QVERIFY(QTest::qWaitForWindowActive(form));
         }},
    };
    const struct {
      Qt::KeyboardModifiers modifiers;
      Qt::Key key;
    } redoKeys[] = {{Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z}, {Qt::ControlModifier, Qt::Key_Y}};
    int n = 0;
    for (const auto& [name, change] : changes) {
      const auto before = boardContents();
      change();
      const auto after = boardContents();
      QVERIFY2(before != after, name);
      QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
      QVERIFY2(boardContents() == before, name);
      const auto& redo = redoKeys[n++ % 2];
      QTest::keyClick(form, redo.key, redo.modifiers);
      QVERIFY2(boardContents() == after, name);
      // The scene follows the board.
      QCOMPARE(shownOf(kindTailer) + shownOf(kindBrick) + shownOf(kindJumper), unsigned(after.size()));
    }
    // The menu items do the same.
    QVERIFY(menuItem("undo")->isEnabled());
    menuItem("undo")->trigger();
    QCOMPARE(boardContents().size(), 2u);
    menuItem("redo")->trigger();
    QVERIFY(boardContents().empty());
  }

  void deleteMoveAndReplaceWithTheMouse() {
    place(Part::brick, 3, 3);
    place(Part::tailer, 8, 8);
    place(Part::jumperArrow, 12, 4);
    // A right click deletes.
    QTest::mouseClick(boardView(), Qt::RightButton, {}, boardSpot(3, 3));
    QCOMPARE(boardContents(), (std::vector<std::array<int32_t, 3>>{{kindTailer, 8, 8}, {kindJumper, 12, 4}}));
    // Delete removes the element under the mouse.
    pointAt(12, 4);
    QTest::keyClick(form, Qt::Key_Delete);
    QCOMPARE(boardContents(), (std::vector<std::array<int32_t, 3>>{{kindTailer, 8, 8}}));
    // A left drag moves.
    QTest::mousePress(boardView(), Qt::LeftButton, {}, boardSpot(8, 8));
    QTest::mouseMove(boardView(), boardSpot(9, 9));
    QTest::mouseMove(boardView(), boardSpot(10, 11));
    QTest::mouseRelease(boardView(), Qt::LeftButton, {}, boardSpot(10, 11));
    QCOMPARE(boardContents(), (std::vector<std::array<int32_t, 3>>{{kindTailer, 10, 11}}));
    QCOMPARE(positionsOf(kindTailer), (std::vector<osg::Vec3>{{10, 0, 11}}));
    // Placing onto an occupied cell replaces what stood there, in one undo step.
    place(Part::brick, 10, 11);
    QCOMPARE(boardContents(), (std::vector<std::array<int32_t, 3>>{{kindBrick, 10, 11}}));
    QCOMPARE(shownOf(kindTailer), 0u);
    board().undoStack()->undo();
    QCOMPARE(boardContents(), (std::vector<std::array<int32_t, 3>>{{kindTailer, 10, 11}}));
    QCOMPARE(positionsOf(kindTailer), (std::vector<osg::Vec3>{{10, 0, 11}}));
    QCOMPARE(shownOf(kindBrick), 0u);
  }

  void aShiftDragPlacesARowThatOneUndoTakesAway() {
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    place(Part::tailer, 9, 12);  // in the row's way: replaced
    const std::vector<std::array<int32_t, 3>> before = boardContents();
    clickPalette(Part::brick);
    QTest::mouseMove(boardView(), boardSpot(4, 12));
    QTest::mousePress(boardView(), Qt::LeftButton, Qt::ShiftModifier, boardSpot(4, 12));
    for (int column : {5, 6, 10})  // the last a fast move over three cells
      QTest::mouseMove(boardView(), boardSpot(column, 12));
    QTest::mouseRelease(boardView(), Qt::LeftButton, Qt::ShiftModifier, boardSpot(10, 12));
    std::vector<std::array<int32_t, 3>> row;
    for (int column = 4; column <= 10; ++column) row.push_back({kindBrick, column, 12});
    auto after = boardContents();
    std::sort(after.begin(), after.end());
    QCOMPARE(after, row);
    // The kind stays in hand, shown besides the row.
    QCOMPARE(tool().placingKind(), int32_t(kindBrick));
    QVERIFY(inHandProxy());
    QCOMPARE(shownOf(kindBrick), unsigned(row.size()) + 1);
    QCOMPARE(shownOf(kindTailer), 0u);
    QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(boardContents(), before);
    QCOMPARE(shownOf(kindBrick), 1u);
    QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    after = boardContents();
    std::sort(after.begin(), after.end());
    QCOMPARE(after, row);
  }

  void theMouseActsOnTheBrickItShowsNotTheCellBehind() {
    // The upper half of a standing brick lies over the cell behind it on screen.
    const QPoint onTop = boardView()->project(osg::Vec3(10 - 9.5f, 1.0f, 3 - 9.5f - 0.3f)).toPoint();
    const auto twoBricks = [&] {
      board().replace({{kindBrick, cellOf(10, 3)}, {kindBrick, cellOf(10, 2)}}, QStringLiteral("test"));
    };
    twoBricks();
    // Against the board plane alone, that pixel is the back brick's cell.
    QCOMPARE(form->boardCellAt(onTop.x(), onTop.y()), (std::optional<CellCoords>{CellCoords{10, 2}}));
    const std::vector<std::array<int32_t, 3>> frontGone{{kindBrick, 10, 2}};
    const struct {
      const char* gesture;
      std::function<void()> act;
      std::vector<std::array<int32_t, 3>> after;
    } cases[] = {
        {"right click", [&] { QTest::mouseClick(boardView(), Qt::RightButton, {}, onTop); }, frontGone},
        {"Delete",
         [&] {
           QTest::mouseMove(boardView(), onTop + QPoint(1, 0));
           QTest::mouseMove(boardView(), onTop);
           QTRY_VERIFY_WITH_TIMEOUT(cellShown() != QStringLiteral("Клетка: —"), waitMs);
           QTest::keyClick(form, Qt::Key_Delete);
         },
         frontGone},
        {"drag",
         [&] {
           QTest::mousePress(boardView(), Qt::LeftButton, {}, onTop);
           QTest::mouseMove(boardView(), boardSpot(15, 15));
           QTest::mouseRelease(boardView(), Qt::LeftButton, {}, boardSpot(15, 15));
         },
         {{kindBrick, 10, 2}, {kindBrick, 15, 15}}},
    };
    for (const auto& c : cases) {
      twoBricks();
      c.act();
      auto after = boardContents();
      std::sort(after.begin(), after.end());
      QVERIFY2(after == c.after, c.gesture);
    }
    // Hovering the front brick's top shows its cell, and the cursor lights it.
    twoBricks();
    QTest::mouseMove(boardView(), boardSpot(15, 15));
    QTRY_COMPARE_WITH_TIMEOUT(cellShown(), QStringLiteral("Клетка: 15, 15"), waitMs);
    QTest::mouseMove(boardView(), onTop);
    QTRY_VERIFY_WITH_TIMEOUT(cellShown() != QStringLiteral("Клетка: 15, 15"), waitMs);
    QCOMPARE(cellShown(), QStringLiteral("Клетка: 10, 3"));
    QCOMPARE(scene().cursorShown().value_or(osg::Vec3()).z(), 3 - 9.5f);
    // Carrying a new element, the cell it lands in is the board's under the mouse, as before.
    clickPalette(Part::tailer);
    QTest::mouseMove(boardView(), onTop + QPoint(1, 0));
    QTest::mouseMove(boardView(), onTop);
    QTRY_COMPARE_WITH_TIMEOUT(cellShown(), QStringLiteral("Клетка: 10, 2"), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(inHandProxy()->position(), osg::Vec3(10, 0, 2), waitMs);
  }

  void unsavedWorkIsAskedAboutOnEveryWayOut() {
    activate();
    const QString map = temp->filePath("other.snm"), level = temp->filePath("other.lvl");
    writeBytes(map, writeMap(std::vector<MapRecord>{{kindTailer, cellOf(6, 6)}}));
    QVERIFY(exportLevel({{kindJumper, cellOf(2, 2)}}, level).ok());
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"Ctrl+Q", [&] { QTest::keyClick(form, Qt::Key_Q, Qt::ControlModifier); }},
        {"close button", [&] { form->close(); }},
        {"Выход", [&] { menuItem("quit")->trigger(); }},
        {"load", [&] { menuItem("load")->trigger(); }},
        {"new map", [&] { menuItem("newBoard")->trigger(); }},
    };
    board().place(kindBrick, 1, 1);
    for (const auto& [name, way] : ways) {
      QString asked;
      answer(QMessageBox::Cancel, &asked);
      way();
      QVERIFY2(!asked.isEmpty(), name);
      QVERIFY2(form->isVisible(), name);
      QVERIFY2((boardContents() == std::vector<std::array<int32_t, 3>>{{kindBrick, 1, 1}}), name);
    }
    // "Сохранить" on a board never saved asks for a name, saves, then goes on.
    const QString saved = temp->filePath("saved.snm");
    answer(QMessageBox::Save);
    QTimer::singleShot(0, [&] { answerFileDialog(saved, nullptr, [] { answerNewBoard(20, 20); }); });
    menuItem("newBoard")->trigger();
    QCOMPARE(fileBytes(saved), writeMap(std::vector<MapRecord>{{kindBrick, cellOf(1, 1)}}));
    QVERIFY(board().elements().empty());
    // Nothing unsaved: no question at all.
    menuItem("quit")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), waitMs);
  }

  void closingWithUnsavedWorkDiscardedEnds() {
    activate();
    board().place(kindBrick, 1, 1);
    answer(QMessageBox::Discard);
    QTest::keyClick(form, Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), waitMs);
  }

  // Each answer to the question about work an ended editor left does what it says, and so does closing
  // after it: the restored board is unsaved under its file's name, the copies go or stay as told.
  void eachAnswerToTheRecoveryQuestionDoesWhatItSays() {
    const QString folder = temp->filePath("state/plotwick"), map = temp->filePath("garden.snm");
    writeBytes(map, writeMap(std::vector<MapRecord>{{kindBrick, cellOf(1, 1)}}));
    const std::vector<std::array<int32_t, 3>> worked{{kindBrick, 1, 1}, {kindJumper, 4, 4}};
    // Pressed as a user would: Return takes the default button, Escape keeps the copy for later.
    const auto press = [](const char* how) {
      return [how](QMessageBox* box) {
        if (qstrcmp(how, "Return") == 0) QTest::keyClick(box, Qt::Key_Return);
        else if (qstrcmp(how, "Escape") == 0) QTest::keyClick(box, Qt::Key_Escape);
        else
          for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::DestructiveRole) b->click();
      };
    };
    const struct {
      const char* how;
      bool restored;
      int copiesAfter;  // the ended editor's, or this one's own once it holds the work
    } cases[] = {{"Return", true, 1}, {"Discard", false, 0}, {"Escape", false, 1}};
    for (const auto& c : cases) {
      QDir(folder).removeRecursively();
      {
        MapDocument ended;
        QVERIFY(ended.load(map).ok());
        RecoveryKeeper keeper(ended, folder);
        ended.board().place(kindJumper, 4, 4);
        QVERIFY(keeper.writeNow().ok());
      }
      delete form;
      form = new TForm1;
      form->show();
      form->keepRecoveryCopies(folder);
      QString asked;
      whenDialogShows<QMessageBox>(
          [&, c](QMessageBox* box) {
            asked = box->text();
            press(c.how)(box);
          },
          QStringLiteral("recoveryQuestion"));
      QCOMPARE(form->offerRecovery(map), c.restored);
      QVERIFY2(asked.contains(map) && asked.contains(QStringLiteral("Восстановить")), qPrintable(asked));
      QCOMPARE(QDir(folder).entryList({QStringLiteral("*.recovery")}, QDir::Files).size(), c.copiesAfter);
      if (!c.restored) continue;
      QCOMPARE(boardContents(), worked);
      QVERIFY(form->mapDocument().modified());
      QVERIFY2(form->windowTitle().startsWith(QStringLiteral("garden.snm[*]")), qPrintable(form->windowTitle()));
      // Saved, the copy goes; closed then, nothing is asked and nothing is left.
      QVERIFY(form->save());
      QCOMPARE(fileBytes(map), writeMap(std::vector<MapRecord>{{kindBrick, cellOf(1, 1)}, {kindJumper, cellOf(4, 4)}}));
      form->close();
      QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), waitMs);
      QCOMPARE(QDir(folder).entryList({QStringLiteral("*.recovery")}, QDir::Files).size(), 0);
      // Its lock goes with the editor.
      delete std::exchange(form, nullptr);
      QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
  }

  // A copy that cannot be written is told in the status bar once, not at every try.
  void aRecoveryCopyThatCannotBeWrittenIsToldOnce() {
    writeBytes(temp->filePath("plain"), {1});
    form->keepRecoveryCopies(temp->filePath("plain/plotwick"));
    board().place(kindBrick, 1, 1);
    QVERIFY(!form->recovery()->writeNow().ok());
    const QString told = form->statusBar()->currentMessage();
    QVERIFY2(told.contains(temp->filePath("plain")), qPrintable(told));
    form->statusBar()->clearMessage();
    board().place(kindBrick, 2, 2);
    QVERIFY(!form->recovery()->writeNow().ok());
    QVERIFY(form->statusBar()->currentMessage().isEmpty());
    board().setClean();
  }

  void theFarEdgeOfTheBoardStaysOnTheBoard() {
    // Every pixel along the board's far edges gives a cell of the board, the last one at the edge.
    clickPalette(Part::brick);
    SceneObject* element = inHandProxy();
    for (const osg::Vec3& edgePoint : {osg::Vec3(10, 0, 0), osg::Vec3(0, 0, 10), osg::Vec3(10, 0, 10)}) {
      const QPointF p = boardView()->project(edgePoint);
      for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
          const int x = static_cast<int>(std::floor(p.x())) + dx, y = static_cast<int>(std::floor(p.y())) + dy;
          if (const std::optional<CellCoords> cell = form->boardCellAt(x, y)) {
            QVERIFY(cell->x >= 0 && cell->x < boardSize && cell->z >= 0 && cell->z < boardSize);
          }
        }
      }
    }
    // The last pixel on the board's right edge: column 19, never column 0 of the next row.
    const QPointF edge = boardView()->project(osg::Vec3(10, 0, 0.6f));
    QPoint last(static_cast<int>(std::floor(edge.x())) + 2, static_cast<int>(std::lround(edge.y())));
    while (!form->boardCellAt(last.x(), last.y()) && last.x() > 0) last.rx() -= 1;
    QCOMPARE(form->boardCellAt(last.x(), last.y())->x, 19);
    QTest::mouseMove(boardView(), last);
    QTRY_COMPARE_WITH_TIMEOUT(element->position(), osg::Vec3(19, 0, 10), waitMs);
    QTest::mouseClick(boardView(), Qt::LeftButton, {}, last);
    QVERIFY(form->saveMapTo(temp->filePath("edge.snm")));
    QCOMPARE(fileBytes(temp->filePath("edge.snm")), writeMap(std::vector<MapRecord>{{kindBrick, cellOf(19, 10)}}));
  }

  void orbitKeepsTheBoardUpright() {
    const QPoint start(300, 300);
    QTest::mousePress(boardView(), Qt::MiddleButton, {}, start);
    for (int i = 1; i <= 8; ++i) {
      QTest::mouseMove(boardView(), start + QPoint(25 * i, 15 * i));
      waitSteps(2);
      // The board's vertical axis through its centre stands straight up on screen.
      const QPointF foot = boardView()->project(osg::Vec3(0, 0, 0));
      const QPointF head = boardView()->project(osg::Vec3(0, 5, 0));
      QVERIFY2(std::abs(foot.x() - head.x()) < 0.5, qPrintable(QStringLiteral("%1 vs %2").arg(foot.x()).arg(head.x())));
      QVERIFY(head.y() < foot.y());
    }
    QTest::mouseRelease(boardView(), Qt::MiddleButton, {}, start + QPoint(200, 120));
    QCOMPARE(camera().up, osg::Vec3(0, 1, 0));
  }

  void hoverGivesEachMaterialItsOwnColourBack() {
    SceneMaterial* arrow = scene().materials().find("LibMaterial5");
    const osg::Vec4 own = arrow->diffuse();
    QCOMPARE(own.a(), 0.571f);
    QVERIFY(hover(Part::jumperArrow));
    QCOMPARE(arrow->diffuse(), osg::Vec4(1, 1, 0, 1));
    QVERIFY(hover(Part::brick));
    QCOMPARE(arrow->diffuse(), own);
  }

  void statusBarShowsTheCellAndTheCounts() {
    place(Part::brick, 2, 2);
    place(Part::brick, 3, 2);
    place(Part::jumperArrow, 9, 9);
    pointAt(7, 13);
    QCOMPARE(countsShown(), QStringLiteral("Кирпичи: 2   Тейлеры: 0   Джамперы: 1"));
    const std::optional<osg::Vec3> cursor = scene().cursorShown();
    QVERIFY(cursor);
    QCOMPARE(cursor->x(), 7 - 9.5f);
    QCOMPARE(cursor->z(), 13 - 9.5f);
    QTest::mouseMove(boardView(), QPoint(boardView()->width() / 2, 2));  // black sky
    QTRY_COMPARE_WITH_TIMEOUT(cellShown(), QStringLiteral("Клетка: —"), waitMs);
    QVERIFY(!scene().cursorShown());
  }

  void playWithoutTheGameSaysWhereItLooked() {
    // The test program's folder has no game beside it.
    place(Part::jumperArrow, 5, 5);
    QString shown;
    answer(QMessageBox::Ok, &shown);
    QVERIFY(!form->play());
    QVERIFY2(shown.contains(QStringLiteral("/data/vorlix")) && shown.contains(QStringLiteral("/libexec/vorlix/vorlix")),
             qPrintable(shown));
  }

  // Another editor or program wrote the map since it was saved here: Save asks before replacing it, and
  // each of its three answers does what it says.
  void saveAsksBeforeReplacingAFileChangedOnDisk() {
    const QString path = temp->filePath("garden.snm"), mine = temp->filePath("mine.snm");
    const std::vector<uint8_t> theirs = writeMap(std::vector<MapRecord>{{kindJumper, cellOf(7, 7)}});
    board().place(kindBrick, 1, 1);
    QVERIFY(form->saveMapTo(path));
    board().place(kindTailer, 2, 2);
    writeBytes(path, theirs);
    // "Отмена": their file stays, and so does the mark of unsaved work.
    QStringList seen;
    whenDialogShows<QMessageBox>([&](QMessageBox* box) {
      seen = {box->text()};
      for (auto button : {QMessageBox::Yes, QMessageBox::Save, QMessageBox::Cancel})
        seen << (box->button(button) ? box->button(button)->text() : QStringLiteral("(none)"));
      box->button(QMessageBox::Cancel)->click();
    });
    menuItem("save")->trigger();
    QCOMPARE(seen.mid(1), (QStringList{"Перезаписать", "Сохранить как...", "Отмена"}));
    QVERIFY2(seen[0].contains(path) && seen[0].contains(QStringLiteral("изменился на диске")), qPrintable(seen[0]));
    QCOMPARE(fileBytes(path), theirs);
    QVERIFY(form->isWindowModified());
    // "Сохранить как...": the map goes under the new name and belongs to it; their file stays.
    answer(QMessageBox::Save);
    answerFileDialog(mine);
    menuItem("save")->trigger();
    QCOMPARE(fileBytes(mine), writeMap(board().records()));
    QCOMPARE(fileBytes(path), theirs);
    QCOMPARE(board().file(), QFileInfo(mine).absoluteFilePath());
    QVERIFY(!form->isWindowModified());
    // "Перезаписать": changed on disk again, the file takes the map.
    writeBytes(mine, theirs);
    board().place(kindBrick, 3, 3);
    answer(QMessageBox::Yes);
    QVERIFY(form->save());
    QCOMPARE(fileBytes(mine), writeMap(board().records()));
    QVERIFY(!form->isWindowModified());
    // Now the file is as the editor wrote it: the next save asks nothing.
    board().place(kindBrick, 4, 4);
    QVERIFY(form->save());
    QCOMPARE(fileBytes(mine), writeMap(board().records()));
  }

  // A read-only map is not replaced: Save says so, naming the file as it is (no markup read into it),
  // and offers another name.
  void saveOfAReadOnlyMapOffersAnotherName() {
    const QString path = temp->filePath("<b>kept %1.snm"), other = temp->filePath("copy.snm");
    board().place(kindBrick, 1, 1);
    QVERIFY(form->saveMapTo(path));
    const std::vector<uint8_t> kept = fileBytes(path);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    board().place(kindTailer, 2, 2);
    for (const auto button : {QMessageBox::Cancel, QMessageBox::Save}) {
      QStringList seen;
      whenDialogShows<QMessageBox>([&, button](QMessageBox* box) {
        seen = {box->text(), box->textFormat() == Qt::PlainText ? QStringLiteral("plain") : QStringLiteral("rich")};
        for (auto offered : {QMessageBox::Yes, QMessageBox::Save, QMessageBox::Cancel})
          seen << (box->button(offered) ? box->button(offered)->text() : QStringLiteral("(none)"));
        box->button(button)->click();
      });
      if (button == QMessageBox::Save) answerFileDialog(other);
      menuItem("save")->trigger();
      QCOMPARE(seen.mid(1), (QStringList{"plain", "(none)", "Сохранить как...", "Отмена"}));
      QVERIFY2(seen[0].startsWith(path) && seen[0].contains(QStringLiteral("только для чтения")), qPrintable(seen[0]));
      QCOMPARE(fileBytes(path), kept);
    }
    QCOMPARE(fileBytes(other), writeMap(board().records()));
    QCOMPARE(board().file(), QFileInfo(other).absoluteFilePath());
  }

  void saveOnAFullDiskKeepsTheOldFileAndTheMark() {
    const QString folder = temp->filePath("full");
    QVERIFY(QDir().mkdir(folder));
    FullFolder full(folder);
    const QString path = full.filePath("garden.snm");
    const std::vector<uint8_t> old = writeMap(std::vector<MapRecord>{{kindBrick, cellOf(1, 1)}});
    writeBytes(path, old);
    QVERIFY(form->loadMapFrom(path));
    for (int x = 0; x < 20; ++x) board().place(kindTailer, x, 7);
    QVERIFY(full.fill());
    // Ctrl+S, as the user saves.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QString shown;
    answer(QMessageBox::Ok, &shown);
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), waitMs);
    full.empty();
    QVERIFY2(shown.contains(QDir::toNativeSeparators(path)) && shown.contains(QStringLiteral("не изменён")),
             qPrintable(shown));
    QCOMPARE(fileBytes(path), old);
    QVERIFY(form->isWindowModified());
    QVERIFY2(form->windowHandle()->title().startsWith(QStringLiteral("garden.snm*")),
             qPrintable(form->windowHandle()->title()));
    // With room again the same save goes through.
    QVERIFY(form->save());
    QCOMPARE(fileBytes(path), writeMap(board().records()));
    QVERIFY(!form->isWindowModified());
  }

  void overlongAndOverfullMapsLoadBoundedWithANote() {
    // A sparse gigabyte: refused at once, the board kept.
    const QString huge = temp->filePath("huge.snm");
    {
      QFile file(huge);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QVERIFY(file.resize(qint64(1) << 30));
    }
    place(Part::brick, 4, 4);
    QString shown;
    answer(QMessageBox::Ok, &shown);
    QVERIFY(!form->loadMapFrom(huge));
    QVERIFY2(shown.contains(huge) && shown.contains(QStringLiteral("КиБ")), qPrintable(shown));
    QCOMPARE(shownOf(kindBrick), 1u);
    // 50,000 tailers over 1000 cells and a brick off the board: the 400 on it load, the rest is told.
    std::vector<MapRecord> many;
    for (int i = 0; i < 50000; ++i) many.push_back({kindTailer, i % 1000});
    many.push_back({kindBrick, cellOf(0, 25)});
    const QString path = temp->filePath("many.snm");
    writeBytes(path, writeMap(many));
    shown.clear();
    answer(QMessageBox::Ok, &shown);
    QVERIFY(form->loadMapFrom(path));
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), waitMs);
    QVERIFY2(shown.contains(QStringLiteral("30001")) && shown.contains(QStringLiteral("19600")), qPrintable(shown));
    QCOMPARE(board().elements().size(), 400u);
    QCOMPARE(shownOf(kindTailer), 400u);
    QCOMPARE(countsShown(), QStringLiteral("Кирпичи: 0   Тейлеры: 400   Джамперы: 0"));
    // Still a window that answers: frames keep coming and the next edit draws.
    waitSteps(5);
    place(Part::brick, 3, 3);
  }

  void commandLineFilesThatAreNoMapLeaveTheEditorRunning() {
    const QString fifo = temp->filePath("fifo.snm");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    for (const QString& path : {QStringLiteral("/dev/zero"), fifo, temp->path(), temp->filePath("missing.snm")}) {
      QProcess run;
      run.start(QStringLiteral(PLOTWICK_BINARY), {path});
      QVERIFY(run.waitForStarted());
      // The message is on stderr as it shows; the editor is still there after it.
      QString err;
      QElapsedTimer clock;
      clock.start();
      while (!err.contains(path) && run.state() == QProcess::Running && clock.elapsed() < 60000) {
        run.waitForReadyRead(200);
        err += QString::fromLocal8Bit(run.readAllStandardError());
      }
      QVERIFY2(err.contains(path), qPrintable(path + QStringLiteral(": ") + err));
      QTest::qWait(500);
      QVERIFY2(run.state() == QProcess::Running, qPrintable(path + QStringLiteral(": ") + err));
      run.kill();
      run.waitForFinished();
    }
  }

  // The menus, a question with the editor's own buttons, one with Qt's and a file dialog all speak the
  // language the program chose from the locale; PLOTWICK_TEST_LANGUAGE says which one this run expects.
  void theTextsSpeakTheLocalesLanguage() {
    struct Texts {
      QStringList menus, unsaved, yesNo, fileDialog;
    };
    const Texts english{{"File", "Edit"},
                        {"Unsaved changes", "The map has changed. Save the changes?", "Save", "Don't save", "Cancel"},
                        {"&Yes", "&No"},
                        {"Load a map or level", "Look in:", "File &name:", "Files of type:",
                         "Snake maps and levels (*.snm *.lvl)", "Snake maps (*.snm)", "Snake levels (*.lvl)"}};
    const Texts russian{{"Файл", "Правка"},
                        {"Несохранённые изменения", "Карта изменена. Сохранить изменения?", "Сохранить", "Не сохранять",
                         "Отмена"},
                        {"&Да", "&Нет"},
                        {"Загрузка карты или уровня", "Перейти к:", "&Имя файла:", "Типы файлов:",
                         "Карты и уровни змейки (*.snm *.lvl)", "Карты для змейки (*.snm)", "Уровни змейки (*.lvl)"}};
    const QString expected = qEnvironmentVariable("PLOTWICK_TEST_LANGUAGE");
    QVERIFY2(expected == "en" || expected == "ru", "PLOTWICK_TEST_LANGUAGE names no language");
    const Texts& want = expected == "ru" ? russian : english;

    QCOMPARE((QStringList{menu("fileMenu")->title(), menu("editMenu")->title()}), want.menus);
    board().place(kindBrick, 1, 1);
    QStringList seen;
    whenDialogShows<QMessageBox>([&](QMessageBox* box) {
      seen = {box->windowTitle(), box->text()};
      for (auto button : {QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel})
        seen << box->button(button)->text();
      box->button(QMessageBox::Cancel)->click();
    });
    menuItem("newBoard")->trigger();
    QCOMPARE(seen, want.unsaved);
    // No start on the board: the export asks with Qt's own buttons.
    whenDialogShows<QMessageBox>([&](QMessageBox* box) {
      seen = {box->button(QMessageBox::Yes)->text(), box->button(QMessageBox::No)->text()};
      box->button(QMessageBox::No)->click();
    });
    menuItem("exportLevel")->trigger();
    QCOMPARE(seen, want.yesNo);
    board().setClean();
    whenDialogShows<QFileDialog>([&](QFileDialog* dialog) {
      seen = {dialog->windowTitle()};
      for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
        seen << (label ? label->text() : QStringLiteral("(no %1)").arg(QString::fromLatin1(name)));
      }
      seen << dialog->nameFilters();
      dialog->reject();
    });
    menuItem("load")->trigger();
    QCOMPARE(seen, want.fileDialog);
  }

  void exitMenuItemClosesTheForm() {
    QCOMPARE(menu("fileMenu")->title(), QStringLiteral("Файл"));
    QStringList captions;
    for (QAction* item : menu("fileMenu")->actions())
      captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    QCOMPARE(captions, (QStringList{"Создать...", "Загрузить", "Сохранить", "Сохранить как...", "-",
                                    "Экспорт уровня...", "Играть", "-", "Выход"}));
    menuItem("quit")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), waitMs);
  }
};

int main(int argc, char** argv) {
  // A run reads the texts of one language, Russian unless PLOTWICK_TEST_LANGUAGE names English, in a locale
  // of that language set here, whatever the shell had.
  if (qEnvironmentVariableIsEmpty("PLOTWICK_TEST_LANGUAGE")) qputenv("PLOTWICK_TEST_LANGUAGE", "ru");
  const QByteArray language = qgetenv("PLOTWICK_TEST_LANGUAGE");
  if (language != "ru" && language != "en") {
    std::fprintf(stderr, "PLOTWICK_TEST_LANGUAGE is \"%s\": ru or en\n", language.constData());
    return 2;
  }
  runInLocale(language == "en" ? "en_US.UTF-8" : testLocale);
  startedOn = processorsOfThisThread();
  useViewSurfaceFormat();
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication app(argc, argv);
  installEditorLanguage(app);
  FormTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "form_test.moc"
