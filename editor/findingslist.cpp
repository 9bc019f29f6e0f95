#include "findingslist.h"

#include "files.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace {
// Where a row keeps its cell: the column and row, or nothing.
constexpr int cellRole = Qt::UserRole;
}  // namespace

FindingsList::FindingsList(QWidget* parent) : QDockWidget(parent) {
  setObjectName(QStringLiteral("findingsList"));
  setWindowTitle(tr("Level check findings"));
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  rows_ = new QTreeWidget(this);
  rows_->setColumnCount(2);
  rows_->setHeaderLabels({tr("Cell"), tr("Finding")});
  rows_->setRootIsDecorated(false);
  rows_->setUniformRowHeights(true);
  rows_->setAllColumnsShowFocus(true);
  rows_->setSelectionMode(QAbstractItemView::SingleSelection);
  rows_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  rows_->header()->setStretchLastSection(true);
  rows_->setMinimumHeight(rows_->fontMetrics().height() * 3);
  setWidget(rows_);
  connect(rows_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) { choose(row); });
  // Return on the selected row (and a double click, which clicked it first already).
  connect(rows_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* row) { choose(row); });
  hide();
}

void FindingsList::setFindings(const QStringList& findings, const std::vector<std::optional<CellCoords>>& cells,
                               const QString& file) {
  rows_->clear();
  findings_.clear();
  // The file is the one just saved or exported: the list need not repeat it on every row.
  const QString named = shownPath(file) + QStringLiteral(": ");
  for (qsizetype i = 0; i < findings.size(); ++i) {
    QString text = findings[i];
    if (text.startsWith(named)) text.remove(0, named.size());
    findings_ << text;
    auto* row = new QTreeWidgetItem(rows_, {QStringLiteral("—"), text});
    row->setToolTip(1, text);
    if (i < static_cast<qsizetype>(cells.size()) && cells[i]) {
      const CellCoords cell = *cells[i];
      row->setText(0, QStringLiteral("%1, %2").arg(cell.x).arg(cell.z));
      row->setData(0, cellRole, QPoint(cell.x, cell.z));
    }
  }
  setVisible(!findings_.isEmpty());
}

int FindingsList::fittingHeight() const {
  // Out of the board's way: up to five rows at first; the dock can be made taller.
  const int shown = std::clamp(rows_->topLevelItemCount(), 1, 5);
  const int row = rows_->topLevelItemCount() > 0 ? rows_->sizeHintForRow(0) : rows_->fontMetrics().height();
  const int title =
      fontMetrics().height() + 2 * style()->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, this) + 4;
  return title + rows_->header()->sizeHint().height() + shown * row + 2 * rows_->frameWidth() + 4;
}

QString FindingsList::summary() const {
  if (findings_.isEmpty()) return {};
  if (findings_.size() == 1) return tr("The level checks found: %1").arg(findings_.constFirst());
  return tr("%1 findings: %2").arg(QString::number(findings_.size()), findings_.constFirst()) + summaryEnding();
}

QString FindingsList::summaryEnding() const {
  return findings_.size() > 1 ? tr(" (and %1 more)").arg(findings_.size() - 1) : QString();
}

void FindingsList::choose(QTreeWidgetItem* row) {
  if (!row) return;
  const QVariant at = row->data(0, cellRole);
  const std::optional<CellCoords> cell =
      at.isValid() ? std::optional<CellCoords>(CellCoords{at.toPoint().x(), at.toPoint().y()}) : std::nullopt;
  emit chosen(cell);
}
