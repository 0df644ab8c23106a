#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace QMWidgets {

// A clickable picture tile: the pixmap stretched into the label less a
// margin on every side, brightened while the mouse is over it (with a
// pointing-hand cursor), an optional caption in small bold monospace across
// the top, and clicked() on every mouse press.
class AdvancedLabel : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedLabel(QWidget* parent = nullptr);

    // Each setter repaints at once.
    void setText(const QString& text);
    void setPixmap(const QPixmap& pixmap);
    // A negative margin counts as 0.
    void setMargin(int margin);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    QPixmap m_pixmap;
    int m_margin = 0;
    bool m_hover = false;
};

} // namespace QMWidgets
