// The editor form driven through its real widgets and scene on an X display (Xvfb in the tests).
#include "Unit1.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <set>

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

// Runs `handle` on the next modal dialog of type D once it shows, polling so a slow start is fine.
template <typename D>
void whenDialogShows(std::function<void(D*)> handle) {
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, handle] {
    if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      handle(dialog);
    }
  });
  poll->start();
}

// Types a name into a file dialog's name box and presses its accept button, as a user would.
void typeFileName(QFileDialog* dialog, const QString& name) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(edit);
  edit->setText(name);
  QTest::keyClick(edit, Qt::Key_Return);
}

std::vector<osg::Vec3> childPositions(SceneObject* container) {
  std::vector<osg::Vec3> positions;
  for (unsigned i = 0; i < container->getNumChildren(); ++i)
    positions.push_back(static_cast<SceneObject*>(container->getChild(i))->position());
  return positions;
}

}  // namespace

class FormTest : public QObject {
  Q_OBJECT

 private:
  TForm1* form = nullptr;
  std::unique_ptr<QTemporaryDir> temp;  // fresh for every test

  QPoint paletteSpot(SceneObject* object, const osg::Vec3& offset = {}) {
    return form->GLSceneViewer2->project(object->absolutePosition() + offset).toPoint();
  }
  // Pixel of a board cell's centre on the floor.
  QPoint boardSpot(int column, int row) {
    return form->GLSceneViewer1->project(osg::Vec3(column - 9.5f, 0, row - 9.5f)).toPoint();
  }
  // Moves the mouse over the palette until `object` is the hovered one (things there move).
  bool hover(SceneObject* object, const osg::Vec3& offset = {}) {
    QElapsedTimer clock;
    clock.start();
    int nudge = 0;
    while (clock.elapsed() < waitMs) {
      QTest::mouseMove(form->GLSceneViewer2, paletteSpot(object, offset) + QPoint(nudge, 0));
      nudge = 1 - nudge;
      if (hoveredObject == object) return true;
      QTest::qWait(15);
    }
    return false;
  }
  void clickPalette(SceneObject* object) {
    QVERIFY(hover(object));
    QTest::mouseClick(form->GLSceneViewer2, Qt::LeftButton, {}, paletteSpot(object));
  }
  void waitSteps(int frames) {
    const long long target = form->GLSceneViewer1->totalFrames() + frames;
    QTRY_VERIFY_WITH_TIMEOUT(form->GLSceneViewer1->totalFrames() >= target, waitMs);
  }
  // Takes an element of `master`'s kind from the palette and leaves it on a board cell.
  void place(SceneObject* master, int column, int row) {
    clickPalette(master);
    SceneObject* element = elementInHand;
    QVERIFY(element);
    QTest::mouseMove(form->GLSceneViewer1, boardSpot(column, row));
    QTRY_COMPARE_WITH_TIMEOUT(element->position(), osg::Vec3(column, 0, row), waitMs);
    QTest::mouseClick(form->GLSceneViewer1, Qt::LeftButton, {}, boardSpot(column, row));
    QCOMPARE(placingKind, 0);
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
    QCOMPARE(placingKind, 0);
    QCOMPARE(snakeDirection, 3);
    QCOMPARE(form->Camera.distanceToTarget(), 27.0f);
    QCOMPARE(form->Camera.depthOfView, 80.5f);
    QCOMPARE(form->AsyncTimer2->interval(), 50);
  }

  void paletteClickOnTheBrickTakesABrick() {
    clickPalette(form->brick);
    QCOMPARE(placingKind, int32_t(kindBrick));
    QVERIFY(elementInHand);
    QCOMPARE(form->bricks->getNumChildren(), 1u);
    QCOMPARE(form->bricks->getChild(0), static_cast<osg::Node*>(elementInHand));
  }

  void elementInHandFollowsTheMouseAndAClickLeavesIt() {
    clickPalette(form->tailer);
    QCOMPARE(placingKind, int32_t(kindTailer));
    SceneObject* element = elementInHand;
    QTest::mouseMove(form->GLSceneViewer1, boardSpot(4, 7));
    QTRY_COMPARE_WITH_TIMEOUT(element->position(), osg::Vec3(4, 0, 7), waitMs);
    QTest::mouseMove(form->GLSceneViewer1, boardSpot(15, 2));
    QTRY_COMPARE_WITH_TIMEOUT(element->position(), osg::Vec3(15, 0, 2), waitMs);
    QTest::mouseClick(form->GLSceneViewer1, Qt::LeftButton, {}, boardSpot(15, 2));
    QCOMPARE(placingKind, 0);
    QTest::mouseMove(form->GLSceneViewer1, boardSpot(1, 1));
    waitSteps(5);
    QCOMPARE(element->position(), osg::Vec3(15, 0, 2));
    QCOMPARE(form->tailers->getNumChildren(), 1u);
  }

  void mouseOffTheBoardLeavesTheElementWhereItWas() {
    clickPalette(form->jumper_ar);
    SceneObject* element = elementInHand;
    QTest::mouseMove(form->GLSceneViewer1, boardSpot(10, 10));
    QTRY_COMPARE_WITH_TIMEOUT(element->position(), osg::Vec3(10, 0, 10), waitMs);
    QTest::mouseMove(form->GLSceneViewer1, QPoint(form->GLSceneViewer1->width() / 2, 2));  // black sky
    waitSteps(5);
    QCOMPARE(element->position(), osg::Vec3(10, 0, 10));
  }

  void paletteClickWhilePlacingRemovesTheElementInHand() {
    clickPalette(form->brick);
    QCOMPARE(form->bricks->getNumChildren(), 1u);
    osg::observer_ptr<SceneObject> removed = elementInHand;
    clickPalette(form->tailer);  // any element cancels
    QCOMPARE(placingKind, 0);
    QVERIFY(!elementInHand);
    QCOMPARE(form->bricks->getNumChildren(), 0u);
    QCOMPARE(form->tailers->getNumChildren(), 0u);
    QVERIFY(!removed.valid());
  }

  void paletteClickOnEmptySpaceDropsAndTakesAnother() {
    clickPalette(form->brick);
    SceneObject* first = elementInHand;
    QTest::mouseMove(form->GLSceneViewer1, boardSpot(2, 3));
    QTRY_COMPARE_WITH_TIMEOUT(first->position(), osg::Vec3(2, 0, 3), waitMs);
    const QPoint empty(4, 4);
    QTest::mouseMove(form->GLSceneViewer2, empty);
    QTRY_VERIFY_WITH_TIMEOUT(!hoveredObject, waitMs);
    QTest::mouseClick(form->GLSceneViewer2, Qt::LeftButton, {}, empty);
    QCOMPARE(placingKind, int32_t(kindBrick));
    QVERIFY(elementInHand && elementInHand != first);
    QCOMPARE(form->bricks->getNumChildren(), 2u);
    QCOMPARE(first->position(), osg::Vec3(2, 0, 3));
  }

  void hoveringTheJumpersShadowTurnsEveryShadowYellow() {
    SceneMaterial* shadows = form->GLMaterialLibrary2.find("LibMaterial2");
    QCOMPARE(form->snake_sh->material(), shadows);
    // A spot on the shadow in front of the arrow; the shadow pulses, so hover retries.
    QVERIFY(hover(form->jumper_sh, osg::Vec3(0, 0, 0.3f)));
    QCOMPARE(shadows->diffuse(), osg::Vec4(1, 1, 0, 1));
    QCOMPARE(form->GLSceneViewer2->cursor().shape(), Qt::PointingHandCursor);
    // Moving onto another object restores opaque white on the shadows.
    QVERIFY(hover(form->brick));
    QCOMPARE(shadows->diffuse(), osg::Vec4(1, 1, 1, 1));
    QCOMPARE(form->GLMaterialLibrary2.find("LibMaterial4")->diffuse(), osg::Vec4(1, 1, 0, 1));
  }

  void saveWritesTheBoardThroughTheDialogUnderANewName() {
    place(form->brick, 3, 5);
    place(form->tailer, 0, 1);
    QCOMPARE(placingKind, 0);
    const QString typed = temp->filePath("new-map");  // no suffix: the dialog adds ".snm"
    QString title;
    whenDialogShows<QFileDialog>([&](QFileDialog* dialog) {
      title = dialog->windowTitle();
      typeFileName(dialog, typed);
    });
    form->N2->trigger();
    QCOMPARE(title, QStringLiteral("Сохранение карты"));
    QCOMPARE(fileBytes(typed + ".snm"), (std::vector<uint8_t>{1, 0, 0, 0, 20, 0, 0, 0, 2, 0, 0, 0, 0x67, 0, 0, 0}));
  }

  void cancelledDialogsChangeNothing() {
    place(form->brick, 1, 1);
    for (QAction* item : {form->N2, form->N3}) {
      whenDialogShows<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
      item->trigger();
    }
    QCOMPARE(form->bricks->getNumChildren(), 1u);
    QCOMPARE(QDir(temp->path()).entryList(QDir::Files).size(), 0);
  }

  void loadReplacesEveryElement() {
    place(form->brick, 7, 7);
    place(form->jumper_ar, 8, 8);
    const QString path = temp->filePath("board.snm");
    std::vector<uint8_t> bytes = writeMap(std::vector<MapRecord>{{kindJumper, cellOf(2, 3)}, {kindTailer, 399}});
    const std::vector<uint8_t> odd{7, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 20, 0, 0, 0, 2, 0, 0};  // unknown kind, brick, tail
    bytes.insert(bytes.end(), odd.begin(), odd.end());
    writeBytes(path, bytes);
    QString title;
    whenDialogShows<QFileDialog>([&](QFileDialog* dialog) {
      title = dialog->windowTitle();
      typeFileName(dialog, path);
    });
    form->N3->trigger();
    QCOMPARE(title, QStringLiteral("Загрузка карты"));
    QCOMPARE(childPositions(form->tailers), (std::vector<osg::Vec3>{{19, 0, 19}}));
    QCOMPARE(childPositions(form->bricks), (std::vector<osg::Vec3>{{0, 0, 1}}));
    QCOMPARE(childPositions(form->jumpers), (std::vector<osg::Vec3>{{2, 0, 3}}));
    // Saving again regroups the kinds and drops the unknown one and the incomplete tail.
    const QString again = temp->filePath("again.snm");
    QVERIFY(form->saveMapTo(again));
    QCOMPARE(fileBytes(again), writeMap(std::vector<MapRecord>{{kindTailer, 399}, {kindBrick, 20}, {kindJumper, cellOf(2, 3)}}));
  }

  void loadWithAnElementInHandEndsPlacing() {
    place(form->brick, 5, 5);
    clickPalette(form->brick);
    QVERIFY(placingKind != 0);
    osg::observer_ptr<SceneObject> inHand = elementInHand;
    const QString path = temp->filePath("one.snm");
    writeBytes(path, writeMap(std::vector<MapRecord>{{kindTailer, cellOf(6, 6)}}));
    QVERIFY(form->loadMapFrom(path));
    QCOMPARE(placingKind, 0);
    QVERIFY(!elementInHand);
    QVERIFY(!inHand.valid());
    QTest::mouseMove(form->GLSceneViewer1, boardSpot(12, 12));
    waitSteps(5);
    QCOMPARE(childPositions(form->tailers), (std::vector<osg::Vec3>{{6, 0, 6}}));
    QCOMPARE(form->bricks->getNumChildren(), 0u);
    // Picking works as before afterwards.
    clickPalette(form->brick);
    QCOMPARE(placingKind, int32_t(kindBrick));
  }

  void failedLoadAndSaveLeaveTheBoardAndNameTheFile() {
    place(form->brick, 3, 3);
    const struct {
      QString path;
      bool save;
    } cases[] = {{temp->filePath("missing.snm"), false},
                 {temp->path(), false},  // a folder is not a map
                 {temp->filePath("no-such-folder/map.snm"), true}};
    for (const auto& c : cases) {
      QString shown;
      whenDialogShows<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        box->accept();
      });
      QVERIFY(!(c.save ? form->saveMapTo(c.path) : form->loadMapFrom(c.path)));
      QVERIFY2(shown.contains(QDir::toNativeSeparators(c.path)), qPrintable(shown));
      QCOMPARE(childPositions(form->bricks), (std::vector<osg::Vec3>{{3, 0, 3}}));
    }
  }

  void emptyBoardSavesAnEmptyFileThatLoadsAsAnEmptyBoard() {
    const QString path = temp->filePath("empty.snm");
    QVERIFY(form->saveMapTo(path));
    QCOMPARE(QFileInfo(path).size(), 0);
    place(form->tailer, 1, 1);
    QVERIFY(form->loadMapFrom(path));
    QCOMPARE(form->tailers->getNumChildren(), 0u);
  }

  void spacePausesAndResumesTheDemoSnake() {
    QTest::keyClick(form, Qt::Key_Space);
    QVERIFY(!form->AsyncTimer2->isActive());
    const auto paused = snakeCells;
    QTest::qWait(300);
    QCOMPARE(snakeCells, paused);
    QTest::keyClick(form, Qt::Key_Space);
    QVERIFY(form->AsyncTimer2->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(snakeCells != paused, waitMs);
  }

  void demoSnakeSpansTenCellsAfterNineSteps() {
    QTest::keyClick(form, Qt::Key_Space);
    snakeCells.fill(cellOf(1, 2));
    snakeHeadX = 1;
    snakeHeadZ = 2;
    snakeDirection = 3;
    for (int step = 0; step < 9; ++step) form->AsyncTimer2Timer();
    QCOMPARE(std::set<int32_t>(snakeCells.begin(), snakeCells.end()).size(), 10u);
    QCOMPARE(snakeCells[0], cellOf(1, 11));
    waitSteps(2);
    std::set<std::pair<float, float>> places;
    for (unsigned i = 0; i < 10; ++i) {
      auto* segment = static_cast<SceneObject*>(form->snake->getChild(i));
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
    } cases[] = {{3, Qt::Key_Right, 4}, {4, Qt::Key_Right, 1}, {1, Qt::Key_Left, 4}, {-2, Qt::Key_Left, 4},
                 {2, Qt::Key_Up, 2}};
    for (const auto& c : cases) {
      snakeDirection = c.before;
      QTest::keyClick(form, c.key);
      QCOMPARE(snakeDirection, c.after);
    }
    // Both arrows held: a key press adds one and takes one away.
    QTest::keyPress(form, Qt::Key_Left);
    snakeDirection = 2;
    QTest::keyPress(form, Qt::Key_Right);
    QCOMPARE(snakeDirection, 2);
    QTest::keyRelease(form, Qt::Key_Right);
    QTest::keyRelease(form, Qt::Key_Left);
  }

  void middleButtonDragOrbitsTheBoardCamera() {
    const float distance = form->Camera.distanceToTarget();
    const osg::Vec3 before = form->Camera.position;
    const QPoint start(300, 300);
    QTest::mousePress(form->GLSceneViewer1, Qt::MiddleButton, {}, start);
    QTest::mouseMove(form->GLSceneViewer1, start + QPoint(30, 0));
    QTRY_VERIFY_WITH_TIMEOUT((form->Camera.position - before).length() > 1, waitMs);
    QTest::mouseRelease(form->GLSceneViewer1, Qt::MiddleButton, {}, start + QPoint(30, 0));
    QVERIFY(std::abs(form->Camera.distanceToTarget() - distance) < 1e-3f);
    QVERIFY(!middleButtonDown);
  }

  void captionShowsTheFrameRate() {
    bool ok = false;
    QTRY_VERIFY_WITH_TIMEOUT((form->windowTitle().toInt(&ok), ok), waitMs);
  }

  void placedBrickIsDrawnOnTheBoard() {
    const QPoint spot = boardSpot(10, 15);
    const QColor floorColour = form->GLSceneViewer1->grabFramebuffer().pixelColor(spot);
    place(form->brick, 10, 15);
    waitSteps(3);
    // The brick's top face lies above the cell's centre; the stone is darker than the marble.
    const QPoint top = form->GLSceneViewer1->project(osg::Vec3(0.5f, 1.02f, 5.5f)).toPoint();
    const QColor brickColour = form->GLSceneViewer1->grabFramebuffer().pixelColor(top);
    QVERIFY2(floorColour.lightness() > 90, qPrintable(floorColour.name()));
    QVERIFY2(brickColour.lightness() < floorColour.lightness() - 30, qPrintable(brickColour.name()));
  }

  void escapeClosesTheFormEvenWhilePlacing() {
    clickPalette(form->brick);
    QTest::keyClick(form, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), waitMs);
    QVERIFY(!form->AsyncTimer1->isActive());
  }

  void exitMenuItemClosesTheForm() {
    QCOMPARE(form->N1->title(), QStringLiteral("Файл"));
    QStringList captions;
    for (QAction* item : form->N1->actions()) captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    QCOMPARE(captions, (QStringList{"Загрузить", "Сохранить", "-", "Выход"}));
    form->N5->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), waitMs);
  }
};

int main(int argc, char** argv) {
  QSurfaceFormat format;
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  QSurfaceFormat::setDefaultFormat(format);
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication app(argc, argv);
  FormTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "form_test.moc"
