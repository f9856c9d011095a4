#pragma once

#include <QPixmap>
#include <QUrl>
#include <QWidget>

namespace archvane {

// The 32 × 32 icon of a catalogue entry, clipped to a rounded rectangle. It shows the
// placeholder (a faint accent tile with the "app.fill" symbol) until the image has loaded,
// and keeps it when the URL is absent or invalid or loading fails.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    // Starts loading at once; the request ends with the view.
    explicit AppIconView(const QString &iconURL, QWidget *parent = nullptr);

    bool hasImage() const { return !m_image.isNull(); }
    QSize sizeHint() const override { return {32, 32}; }

Q_SIGNALS:
    void loadFinished(bool loaded);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
};

} // namespace archvane
