// The form's clock: steps the scene at a steady pace, telling each step the seconds since the last one
// and since it was started.
#pragma once

#include <QElapsedTimer>
#include <QObject>

class QTimer;

class Cadencer : public QObject {
  Q_OBJECT
 public:
  explicit Cadencer(QObject* parent);
  void setEnabled(bool enabled);
  double currentTime() const { return lastTime_; }

 signals:
  void progress(double deltaTime, double newTime);

 private:
  void step();

  QTimer* timer_;
  QElapsedTimer clock_;
  double lastTime_ = 0;
};
