#include "cadencer.h"

#include <QTimer>

namespace {

// Milliseconds between cadencer steps: smooth on screen without spinning an idle core. The palette
// draws at every step; the board view only when something on it changed or moves.
constexpr int cadencerIntervalMs = 50;

}  // namespace

Cadencer::Cadencer(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(cadencerIntervalMs);
  connect(timer_, &QTimer::timeout, this, &Cadencer::step);
}

void Cadencer::setEnabled(bool enabled) {
  if (enabled && !timer_->isActive()) {
    clock_.start();
    lastTime_ = 0;
    timer_->start();
  } else if (!enabled) {
    timer_->stop();
  }
}

void Cadencer::step() {
  const double now = clock_.nsecsElapsed() / 1e9;
  const double delta = now - lastTime_;
  lastTime_ = now;
  emit progress(delta, now);
}
