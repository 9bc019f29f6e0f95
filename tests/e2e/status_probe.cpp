// A Qt generic plugin the editor's end-to-end runs load into the real program (QT_QPA_GENERIC_PLUGINS=
// statusprobe, found through QT_PLUGIN_PATH): it writes what the main window's status bar shows to the file
// PLOTWICK_STATUS_FILE whenever that changes, one line per label and the message last, so a script reads
// what a person reads there. The program is not changed for it, and there is no accessibility bus here.
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QMainWindow>
#include <QSaveFile>
#include <QStatusBar>
#include <QTimer>

namespace {

class StatusProbe : public QObject {
 public:
  explicit StatusProbe(QString file) : file_(std::move(file)) {
    // Polled: the labels change through setText, which tells no one outside.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &StatusProbe::look);
    timer->start(100);
  }

 private:
  void look() {
    QStringList lines;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* window = qobject_cast<QMainWindow*>(top);
      if (!window) continue;
      QStatusBar* bar = window->statusBar();
      for (QLabel* label : bar->findChildren<QLabel*>()) lines << label->text();
      lines << QStringLiteral("message: ") + bar->currentMessage();
      break;
    }
    const QByteArray text = (lines.join(QChar('\n')) + QChar('\n')).toUtf8();
    if (lines.isEmpty() || text == written_) return;
    // Whole or not at all: a reader never sees half a status.
    QSaveFile out(file_);
    if (out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit()) written_ = text;
  }

  QString file_;
  QByteArray written_;
};

}  // namespace

class StatusProbePlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "status_probe.json")
 public:
  QObject* create(const QString& key, const QString&) override {
    const QString file = qEnvironmentVariable("PLOTWICK_STATUS_FILE");
    if (key != QStringLiteral("statusprobe") || file.isEmpty()) return nullptr;
    return new StatusProbe(file);
  }
};

#include "status_probe.moc"
