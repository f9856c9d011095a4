#pragma once

#include <QWidget>

class QVBoxLayout;

namespace archvane {

class FocusGroup;
class PlainButton;
class ScanCoordinator;

// The left column: the facts of this Mac, the status filter with counts, the kind filter
// and, below a chosen kind, the collapsible vendor filter; a brand footer underneath.
// Rows are named for the tests ("status:all", "kind:application", "vendor:Example", …)
// and carry the property "active" when they are the current choice. The rows are one region
// of the window's keyboard focus: the up and down keys move among them, and a rebuild keeps
// the focus on the row of the same name.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView(ScanCoordinator &coordinator, QWidget *parent = nullptr);

    bool vendorsExpanded() const { return m_vendorsExpanded; }
    // The row with this object name, or none.
    PlainButton *row(const QString &name) const;
    const FocusGroup &focusGroup() const { return *m_focusGroup; }

private:
    void rebuild();
    void addSectionHeader(const QString &title);
    void addSystemSection();
    void addStatusSection();
    void addKindSection();
    void addVendorSection();
    // How a row's title that is wider than the column is shown.
    enum class TitleFit { wrap, elide };
    PlainButton *addFilterRow(const QString &name, const QString &symbol, int tint,
                              const QString &title, int count, bool active,
                              TitleFit fit = TitleFit::wrap);

    ScanCoordinator &m_coordinator;
    QWidget *m_list;
    QVBoxLayout *m_rows = nullptr;
    FocusGroup *m_focusGroup;
    bool m_vendorsExpanded = true;
};

} // namespace archvane
