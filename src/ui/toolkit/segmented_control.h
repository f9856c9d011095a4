#pragma once

#include <QStringList>
#include <QWidget>

namespace archvane {

// A row of mutually exclusive segments on one rounded track. No segment is selected when
// the bound value is none of the choices.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget *parent = nullptr);

    void setTitles(const QStringList &titles);
    const QStringList &titles() const { return m_titles; }
    // -1 selects none; does not emit activated.
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    // The area of one segment, for tests and hit testing.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The user picked a segment (by mouse or arrow keys).
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void pick(int index);

    QStringList m_titles;
    int m_current = -1;
};

} // namespace archvane
