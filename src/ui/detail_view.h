#pragma once

#include "model/recommendation.h"
#include "model/scan_item.h"
#include "ui/rosetta_install_guide.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace archvane {

class Card;
class ScanCoordinator;
class StyledLabel;
class SymbolView;
class UnavailableContentView;

// The right column: everything known about the coordinator's selected item (header,
// assessment, facts, embedded Intel components, update state, actions), or an empty state.
// The pane is built when another item is selected; while the same one stays selected, an
// update result, a new verdict (a native copy came or went) or other filters change only
// the rows they concern, so the pane stays where the user scrolled it.
// Buttons are named for the tests ("action:reveal", "action:checkUpdate", …).
class DetailView : public QWidget {
    Q_OBJECT
public:
    // The list of embedded components is this many lines high; it scrolls beyond.
    static constexpr int kHelperLinesShown = 12;

    explicit DetailView(ScanCoordinator &coordinator, QWidget *parent = nullptr);

    bool showsEmptyState() const;
    UnavailableContentView *emptyState() const { return m_emptyState; }
    QWidget *content() const { return m_content; }
    // The install guide while its sheet is open.
    RosettaInstallGuide *rosettaGuide() const { return m_guide; }

private:
    void refresh();
    void build(const ScanItem &item);
    // Builds the pane anew for the item shown, where the user had scrolled it.
    void rebuildInPlace();
    void updateInPlace(const ScanItem &item);
    void addHeader(QVBoxLayout *layout, const ScanItem &item);
    void addAssessment(QVBoxLayout *layout);
    void showAssessment();
    void addFacts(QVBoxLayout *layout, const ScanItem &item);
    void addHelpers(QVBoxLayout *layout, const ScanItem &item);
    void addUpdates(QVBoxLayout *layout, const ScanItem &item);
    QWidget *makeActions(const ScanItem &item);
    void showRosettaGuide();

    ScanCoordinator &m_coordinator;
    QStackedLayout *m_stack;
    UnavailableContentView *m_emptyState;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    QPointer<RosettaInstallGuide> m_guide;

    // What the pane shows, and its parts that change in place.
    std::optional<ScanItem> m_shown;
    Recommendation m_recommendation;
    QVBoxLayout *m_layout = nullptr;
    Card *m_assessment = nullptr;
    SymbolView *m_urgencySymbol = nullptr;
    StyledLabel *m_verdict = nullptr;
    StyledLabel *m_advice = nullptr;
    StyledLabel *m_updateStatus = nullptr;
    QWidget *m_actions = nullptr;
};

} // namespace archvane
