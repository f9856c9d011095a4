#pragma once

#include "coordinator/result_list.h"
#include "model/scan_item.h"

#include <QAbstractTableModel>
#include <QList>
#include <QUuid>

namespace archvane {

class ScanCoordinator;

// The coordinator's visible list (visibleRows, in its order) as a six-column table. It
// keeps the rows it last announced (shared with the coordinator, not copied) so that a
// change of one item's update result redraws that row only, while any other change of the
// list resets the model.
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
    // Whether the update check of a row is running.
    bool isCheckingAnyRow() const;

    // The tooltip of the eye badge.
    static QString hiddenDependencyTooltip();

private:
    void refresh();

    ScanCoordinator &m_coordinator;
    VisibleRows m_rows;
};

} // namespace archvane
