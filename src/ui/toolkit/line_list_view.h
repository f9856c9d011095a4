#pragma once

#include <QListView>
#include <QStringList>

class QStringListModel;

namespace archvane {

// A read-only list of one-line texts (paths), each row as high as one line of the list's
// font and cut short in the middle when too wide, the whole text in its tooltip. Rows are
// made only as they are shown, so thousands of lines cost what a few do. The list is as
// high as its lines, up to `visibleLines`, and scrolls beyond that.
class LineListView : public QListView {
    Q_OBJECT
public:
    explicit LineListView(int visibleLines, QWidget *parent = nullptr);

    void setLines(const QStringList &lines);
    // The height of one row.
    int lineHeight() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitHeight();

    int m_visibleLines;
    QStringListModel *m_model;
};

} // namespace archvane
