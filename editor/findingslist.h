// The level checks' findings of the last level written, one row each with the cell it names in the
// file's (column, row); a dock that is out of the way (hidden) while there are none.
#pragma once

#include "levelboard.h"
#include "mapfile.h"

#include <QDockWidget>
#include <QStringList>

#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

class FindingsList : public QDockWidget {
  Q_OBJECT
 public:
  explicit FindingsList(QWidget* parent = nullptr);

  // Lists the findings of `file` (its name taken off their front), each with its cell where it has one
  // (`cells` goes with `findings`); hidden when there are none.
  void setFindings(const QStringList& findings, const std::vector<std::optional<CellCoords>>& cells,
                   const QString& file);
  // What the status bar says of them: the first one and how many more; empty when there are none. The
  // ending (the count of the rest) is what an elision keeps.
  QString summary() const;
  QString summaryEnding() const;

  QTreeWidget* rows() const { return rows_; }
  // The height that shows a few rows (all of them when there are few), its title included.
  int fittingHeight() const;

 signals:
  // A finding was chosen (a click, or Return on the selected row): its cell, if it has one.
  void chosen(const std::optional<CellCoords>& cell);

 private:
  void choose(QTreeWidgetItem* row);

  QTreeWidget* rows_;
  QStringList findings_;
};
