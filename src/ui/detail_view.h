#pragma once

#include "ui/rosetta_install_guide.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace archvane {

class ScanCoordinator;
class UnavailableContentView;
struct ScanItem;

// The right column: everything known about the coordinator's selected item (header,
// assessment, facts, embedded Intel components, update state, actions), or an empty state.
// Buttons are named for the tests ("action:reveal", "action:checkUpdate", …).
class DetailView : public QWidget {
    Q_OBJECT
public:
    // The list of embedded components shows at most this many paths.
    static constexpr int kHelperPathLimit = 40;

    explicit DetailView(ScanCoordinator &coordinator, QWidget *parent = nullptr);

    bool showsEmptyState() const;
    UnavailableContentView *emptyState() const { return m_emptyState; }
    QWidget *content() const { return m_content; }
    // The install guide while its sheet is open.
    RosettaInstallGuide *rosettaGuide() const { return m_guide; }

private:
    void refresh();
    void build(const ScanItem &item);
    void addHeader(QVBoxLayout *layout, const ScanItem &item);
    void addAssessment(QVBoxLayout *layout, const ScanItem &item);
    void addFacts(QVBoxLayout *layout, const ScanItem &item);
    void addHelpers(QVBoxLayout *layout, const ScanItem &item);
    void addUpdates(QVBoxLayout *layout, const ScanItem &item);
    void addActions(QVBoxLayout *layout, const ScanItem &item);
    void showRosettaGuide();

    ScanCoordinator &m_coordinator;
    QStackedLayout *m_stack;
    UnavailableContentView *m_emptyState;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    QPointer<RosettaInstallGuide> m_guide;
};

} // namespace archvane
