#pragma once

#include "model/system_info.h"

#include <QList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace archvane {

class FocusGroup;
class PlainButton;
class ScanCoordinator;

// The left column: the facts of this Mac, the status filter with counts, the kind filter
// and, below a chosen kind, the collapsible vendor filter; a brand footer underneath.
// Rows are named for the tests and the focus ("status:all", "kind:application", "vendors:all",
// "vendor:Example", …: the row of all vendors outside the vendors' names, which can be any
// text) and carry the property "active" when they are the current choice. The rows are one region
// of the window's keyboard focus: the up and down keys move among them, and a rebuild keeps
// the focus on the row of the same name. When the same rows stay (a new scan of the same
// kinds and vendors, another status), their counts and choices change in place.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView(ScanCoordinator &coordinator, QWidget *parent = nullptr);

    bool vendorsExpanded() const { return m_vendorsExpanded; }
    // The row with this object name, or none.
    PlainButton *row(const QString &name) const;
    const FocusGroup &focusGroup() const { return *m_focusGroup; }

private:
    // How a row's title that is wider than the column is shown.
    enum class TitleFit { wrap, elide };
    enum class Section { status, kind, vendor };
    // One row of the filters as the coordinator has it now.
    struct FilterRow {
        Section section;
        QString name;
        QString symbol;
        int tint;
        QString title;
        int count;
        bool active;
        TitleFit fit;
        std::function<void()> choose;
    };

    // The rows in place when they are the same ones as shown, else a rebuild.
    void refresh();
    void rebuild();
    QList<FilterRow> filterRows() const;
    bool vendorSectionShown() const;
    void addSectionHeader(const QString &title);
    void addSystemSection();
    void addVendorDisclosure();
    PlainButton *addFilterRow(const FilterRow &row);
    void updateFilterRow(PlainButton *button, const FilterRow &row);
    // The status row chosen, where Tab enters the rows unless one of them had the focus.
    PlainButton *activeStatusRow() const;

    ScanCoordinator &m_coordinator;
    QWidget *m_list;
    QVBoxLayout *m_rows = nullptr;
    FocusGroup *m_focusGroup;
    bool m_vendorsExpanded = true;
    // What the shown rows were made from, to tell whether they can stay.
    SystemInfo m_shownSystem;
    bool m_shownVendorSection = false;
    QList<PlainButton *> m_filterButtons; // in the order of filterRows(), named as its rows
};

} // namespace archvane
