#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

#include <memory>

class QMenu;
class QStackedLayout;
class QTableView;
class QTimer;

namespace archvane {

class ResultsTableDelegate;
class ResultsTableModel;
class ScanCoordinator;
class UnavailableContentView;

// The lower part of the content column: the coordinator's visible list as a table with
// single selection bound to the coordinator's selection and a per-row context menu, or,
// while there are no items, an empty state with a scan button: before the first scan, or
// after a scan that found nothing.
class ResultsTableView : public QWidget {
    Q_OBJECT
public:
    explicit ResultsTableView(ScanCoordinator &coordinator, QWidget *parent = nullptr);
    ~ResultsTableView() override;

    QTableView *table() const { return m_table; }
    ResultsTableModel *model() const { return m_model; }
    UnavailableContentView *emptyState() const { return m_emptyState; }
    bool showsEmptyState() const;
    // The width at which every column is at its narrowest, with room for the vertical scroll
    // bar: the content column is never narrower, so the table never scrolls sideways.
    int narrowestWidth() const;

    // The context menu for the rows with these ids (the first one counts); empty when
    // there is none or no item has it.
    std::unique_ptr<QMenu> contextMenuFor(const QList<QUuid> &ids);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitColumns();
    void updateBody();
    void retranslate();
    void writeSelection();
    void showSelection();
    void updateSpinner();
    void keepMinimumWidth(int column, int oldSize, int newSize);
    void showContextMenu(const QPoint &position);

    ScanCoordinator &m_coordinator;
    ResultsTableModel *m_model;
    ResultsTableDelegate *m_delegate;
    QTableView *m_table;
    UnavailableContentView *m_emptyState;
    QStackedLayout *m_stack;
    QTimer *m_spinner;
    int m_spinnerPhase = 0;
    bool m_syncingSelection = false;
};

} // namespace archvane
