// The signals that end the editor from outside (a termination, a closed terminal, Ctrl+C), turned into
// an event of the main loop: the handler only writes the signal's number into a pipe the loop watches,
// so whatever the loop does next (keep the unsaved work, end cleanly) runs as any other event.
#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

class EndingSignals : public QObject {
  Q_OBJECT
 public:
  // Catches SIGTERM, SIGHUP and SIGINT from now on, but for one the editor was started with ignored (as
  // nohup and a shell's background jobs start it); one instance at a time. With `deadlineSeconds`, the
  // first of them also ends the process that many seconds later should the loop never come to it.
  explicit EndingSignals(unsigned deadlineSeconds = 0, QObject* parent = nullptr);
  // The signals take their earlier actions again.
  ~EndingSignals() override;

 signals:
  // One of the signals came; each one that comes is told.
  void arrived(int signal);

 private:
  int pipe_[2] = {-1, -1};
  struct sigaction earlier_[3] = {};  // SIGTERM, SIGHUP, SIGINT as they were
  QSocketNotifier* notifier_ = nullptr;
};
