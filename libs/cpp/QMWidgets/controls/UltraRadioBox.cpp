/*
 * Each button added is paired in m_choices with a text button, its twin, and both share a row of
 * the pop-up. A click on the twin is passed on to the button, so either way the choice arrives in
 * slotButtonClicked, which selects it and then emits buttonClicked. Selecting takes the chosen
 * pair out of the list and grabs pictures of the button. The box paints only such pictures;
 * entering and leaving with the mouse swaps them.
 */
#include "controls/UltraRadioBox.h"

#include "frame/WidgetStyle.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace QMWidgets {

UltraRadioBoxPopup::UltraRadioBoxPopup(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

bool UltraRadioBoxPopup::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate)
        hide();
    return QWidget::event(event);
}

void UltraRadioBoxPopup::enterEvent(QEvent* event)
{
    m_mouseOver = true;
    QWidget::enterEvent(event);
}

void UltraRadioBoxPopup::leaveEvent(QEvent* event)
{
    m_mouseOver = false;
    QWidget::leaveEvent(event);
}

UltraRadioBox::UltraRadioBox(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    // The window flag makes the pop-up a window of its own, yet it stays a child of the box, which
    // therefore owns it and finds the buttons inside it.
    m_popup = new UltraRadioBoxPopup(this, Qt::Window | Qt::FramelessWindowHint);
    m_popup->hide();
    m_popup->setWindowOpacity(0.6);
    m_popupLayout = new QVBoxLayout(m_popup);
    m_popupLayout->setContentsMargins(0, 0, 0, 0);
    m_popupLayout->setSpacing(0);
}

void UltraRadioBox::addButton(QAbstractButton* button, const QString& text)
{
    auto* twin = new QPushButton;
    m_choices.insert(button, twin);
    twin->setText(text);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    row->addWidget(button);
    row->addWidget(twin);
    button->setCheckable(true);
    button->setChecked(false);
    setPushButtonStyle(twin);
    // The button does the real work for both: click() toggles it and emits its clicked signal, so
    // slotButtonClicked sees the button, not the twin, as sender.
    connect(twin, &QPushButton::clicked, button, &QAbstractButton::click);
    // Adding the row also makes the pop-up the parent of both widgets, which the search in
    // selectButton relies on.
    m_popupLayout->addLayout(row);
    setFixedSize(button->size());
    connect(button, &QAbstractButton::clicked, this, &UltraRadioBox::slotButtonClicked);
    // Until a choice is made, the box shows the button added last.
    m_picture = button->grab(button->rect());
    repaint();
}

void UltraRadioBox::selectButton(QAbstractButton* button)
{
    m_current = button;
    // The search is recursive and also returns the twins; these are no keys of m_choices, so the
    // lookup gives null for them.
    const QList<QAbstractButton*> buttons = findChildren<QAbstractButton*>();
    for (QAbstractButton* each : buttons) {
        each->setChecked(false);
        // This brings the previous choice back into the list before the new one is taken out.
        each->show();
        if (QPushButton* twin = m_choices.value(each))
            twin->show();
    }
    // The order matters: this picture is taken while the button is unchecked, the normal one below
    // after it is checked, so that hovering changes the look.
    m_hoverPicture = button->grab(button->rect());
    button->setChecked(true);
    button->hide();
    QPushButton* twin = m_choices.value(button);
    if (twin)
        twin->hide();
    m_popup->hide();
    m_picture = button->grab(button->rect());
    m_normalPicture = m_picture;
    // A button that was never added has no twin and leaves the tool tip empty.
    setToolTip(twin ? twin->text() : QString());
    repaint();
}

// The setting lasts until the next selectButton, which shows every pair again except the chosen
// one.
void UltraRadioBox::setButtonVisible(QAbstractButton* button, bool visible)
{
    button->setVisible(visible);
    if (QPushButton* twin = m_choices.value(button))
        twin->setVisible(visible);
}

void UltraRadioBox::setPopupOpacity(const float& opacity)
{
    m_popup->setWindowOpacity(qreal(opacity));
}

void UltraRadioBox::hidePopup()
{
    m_popup->hide();
}

void UltraRadioBox::slotButtonClicked()
{
    // There is no sender when the slot is called directly instead of by a signal.
    auto* button = qobject_cast<QAbstractButton*>(sender());
    if (!button)
        return;
    selectButton(button);
    // Emitted after the selection, so a receiver already gets the new choice from currentButton().
    emit buttonClicked();
}

void UltraRadioBox::slotFocusChanged(QWidget* pwgtOld, QWidget* pwgtNow)
{
    Q_UNUSED(pwgtOld)
    Q_UNUSED(pwgtNow)
}

void UltraRadioBox::mousePressEvent(QMouseEvent* event)
{
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->raise();
    m_popup->setVisible(!m_popup->isVisible());
    // Set at each press, replacing what setPopupOpacity gave before.
    m_popup->setWindowOpacity(transparencyOpacity(QStringLiteral("TransparencyParameters/UltraRadioPopups")));
    QWidget::mousePressEvent(event);
    emit actionPerformed();
}

void UltraRadioBox::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
}

void UltraRadioBox::enterEvent(QEvent* event)
{
    // Before the first selection both stored pictures are null, and swapping one in would blank
    // the box.
    if (m_current) {
        m_picture = m_hoverPicture;
        repaint();
    }
    QWidget::enterEvent(event);
}

void UltraRadioBox::leaveEvent(QEvent* event)
{
    if (m_current) {
        m_picture = m_normalPicture;
        repaint();
    }
    QWidget::leaveEvent(event);
}

void UltraRadioBox::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, width(), height()), m_picture, m_picture.rect());
    // The origin moves near the bottom right corner: in a box of 40 by 20 the mark's tip lies at
    // (34, 16).
    painter.translate(width() - 10, height() - 8);
    painter.setBrush(Qt::white);
    const QPoint mark[3] = { QPoint(0, 0), QPoint(8, 0), QPoint(4, 4) };
    painter.drawPolygon(mark, 3, Qt::OddEvenFill);
}

} // namespace QMWidgets
