#pragma once

#include <QColor>
#include <QWidget>

class QPushButton;

namespace QMWidgets {

class ColorWidgetPopup;

// A colour swatch; a click opens a pop-up of preset colours under it.
class ColorWidget : public QWidget {
    Q_OBJECT
public:
    explicit ColorWidget(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void setPopupOpacity(float opacity);

signals:
    void colorChanged(const QColor& color);

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void slotColorChanged(const QColor& color);

private:
    ColorWidgetPopup* m_popup;
    QColor m_color;
};

// The grid of 48 preset colours (6 rows of 8) that a swatch opens.
class ColorWidgetPopup : public QWidget {
    Q_OBJECT
public:
    ColorWidgetPopup(QWidget* parent, Qt::WindowFlags flags);

    QPushButton* addColorButton(const QColor& color);
    bool isMouseOver() const { return m_mouseOver; }

signals:
    void colorChanged(const QColor& color);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private slots:
    void slotColorChanged();

private:
    bool m_mouseOver = false;
};

} // namespace QMWidgets
