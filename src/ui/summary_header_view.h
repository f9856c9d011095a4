#pragma once

#include "model/status_filter.h"

#include <QList>
#include <QWidget>

class QProgressBar;
class QStackedLayout;

namespace archvane {

class FocusGroup;
class PlainButton;
class ScanCoordinator;
class StyledLabel;
class SymbolLabel;
class SymbolView;

// The top of the content column: the scan's progress while one runs, otherwise the
// verdict row, five count tiles that set the status filter, and the time of the last scan.
class SummaryHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit SummaryHeaderView(ScanCoordinator &coordinator, QWidget *parent = nullptr);

    // Read by the tests as a user reads the screen.
    bool showsProgress() const;
    QProgressBar *progressBar() const { return m_progressBar; }
    QString progressCounts() const;
    QString progressPhase() const;
    // The verdict row: the clickable one (attention needed) or the plain ready row.
    PlainButton *attentionRow() const { return m_attentionRow; }
    QWidget *readyRow() const { return m_readyRow; }
    QString verdictText() const;
    struct Tile {
        StatusFilter filter;
        PlainButton *button;
        StyledLabel *count;
        StyledLabel *title;
    };
    const QList<Tile> &tiles() const { return m_tiles; }
    // The tiles are one stop of Tab; the arrow keys move between them.
    const FocusGroup &tileFocus() const { return *m_tileFocus; }
    StyledLabel *lastScanLabel() const { return m_lastScan; }

private:
    void buildTiles(QWidget *row);
    void refresh();
    void chooseFilter(StatusFilter filter);

    ScanCoordinator &m_coordinator;
    QStackedLayout *m_pages;
    QWidget *m_progressPage;
    QProgressBar *m_progressBar;
    StyledLabel *m_counts;
    StyledLabel *m_phase;
    PlainButton *m_attentionRow;
    StyledLabel *m_attentionText;
    SymbolLabel *m_showLabel;
    QWidget *m_readyRow;
    StyledLabel *m_readyText;
    QList<Tile> m_tiles;
    FocusGroup *m_tileFocus;
    StyledLabel *m_lastScan;
};

} // namespace archvane
