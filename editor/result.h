// How a piece of the editor's file work went: its value, or why there is none; either way with notes
// for the user on what was left out or should be looked at.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <variant>

// The value of work that has nothing to give back but that it is done.
struct Done {};

// The failures a caller answers otherwise than by telling the user why.
enum class FailureKind {
  other,
  tooLarge,       // a regular file longer than the reader's limit
  changedOnDisk,  // something else wrote the file since the board was loaded from it or saved to it
  readOnly,       // see isReadOnlyFile
  notFound,       // the game is not beside the editor
};

// Why there is no value: a message for the user (naming the file where the work has one to name).
struct Failure {
  QString error;
  FailureKind kind = FailureKind::other;
};

template <typename T = Done>
class [[nodiscard]] Result {
 public:
  Result(T value, QStringList notes = {}) : outcome_(std::move(value)), notes_(std::move(notes)) {}
  Result(Failure failure, QStringList notes = {}) : outcome_(std::move(failure)), notes_(std::move(notes)) {}

  bool ok() const { return outcome_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  const T& value() const& { return std::get<0>(outcome_); }
  const T* operator->() const { return &value(); }
  const T& operator*() const& { return value(); }

  // Empty when ok().
  QString error() const { return ok() ? QString() : std::get<1>(outcome_).error; }
  FailureKind failureKind() const { return ok() ? FailureKind::other : std::get<1>(outcome_).kind; }
  const QStringList& notes() const { return notes_; }
  // Only when !ok(): to pass the failure on as another work's.
  const Failure& failure() const { return std::get<1>(outcome_); }

 private:
  std::variant<T, Failure> outcome_;
  QStringList notes_;
};
