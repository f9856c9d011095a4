#pragma once

#include "coordinator/result_list.h"
#include "model/scan_item.h"

#include <QAbstractTableModel>
#include <QList>
#include <QUuid>

namespace archvane {

class ScanCoordinator;

// The coordinator's visible list (visiblePositions, in its order) as a six-column table. It
// keeps the positions it last announced (shared with the coordinator, not copied) and reads
// the items from the coordinator's list: items changed in place (update results) redraw
// their rows only, while any other change of the visible list resets the model.
class ResultsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        nameColumn,
        assessmentColumn,
        architectureColumn,
        vendorColumn,
        versionColumn,
        updateColumn,
        columnCount_
    };
    enum Role {
        ItemIdRole = Qt::UserRole + 1, // QUuid
        HiddenDependencyRole,          // bool: the eye badge of the name column
        UrgencyRole,                   // int raw value
        UpdateCaseRole,                // int UpdateCheckResult::Case
        CheckableRole                  // bool: the source can be asked (store or Sparkle)
    };

    explicit ResultsTableModel(ScanCoordinator &coordinator, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The row showing the item, or -1.
    int rowOf(const QUuid &id) const;
    std::optional<ScanItem> itemAt(int row) const;
    // Whether any update check is running (the cue for the rows' spinner).
    bool isCheckingAnyRow() const;

    // The tooltip of the eye badge.
    static QString hiddenDependencyTooltip();

private:
    void refresh();
    void redraw(const QList<qsizetype> &positions);
    const ScanItem &itemInRow(qsizetype row) const;

    ScanCoordinator &m_coordinator;
    quint64 m_generation;
    QList<qsizetype> m_positions;
    QList<int> m_rowOfPosition; // built on the first redraw after a reset; -1: hidden
};

} // namespace archvane
