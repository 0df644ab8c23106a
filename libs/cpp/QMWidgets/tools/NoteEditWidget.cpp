/*
 * Combines a text field with buttons to accept, cancel, enlarge and shrink a note. It does not act
 * on accept or cancel itself but passes the clicks on as okClicked and cancelClicked, leaving the
 * owner to read or clear the text. The size buttons go through resizeText, which changes the whole
 * text. The owner opens and closes the editor with showEditor and hideEditor.
 */
#include "tools/NoteEditWidget.h"

#include "frame/App.h"
#include "frame/WidgetStyle.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace QMWidgets {

NoteEditWidget::NoteEditWidget(QWidget* parent)
    : QWidget(parent)
{
    // The work area's save dialog starts where the notes are made.
    if (App* app = App::instance())
        app->setLastSaveFolder(App::downloadsDirectory(true));

    m_acceptButton = new QPushButton(this);
    m_cancelButton = new QPushButton(this);
    setObjectName(QStringLiteral("NoteEditWidget"));
    auto* increaseButton = new QPushButton(this);
    auto* decreaseButton = new QPushButton(this);
    for (QPushButton* button : { m_acceptButton, m_cancelButton, increaseButton, decreaseButton })
        button->setFlat(true);
    setObjectNameAndToolTip(m_acceptButton, QStringLiteral("NoteEditWidgetAccept"), tr("Accept"));
    setObjectNameAndToolTip(m_cancelButton, QStringLiteral("NoteEditWidgetReject"), tr("Cancel"));
    setObjectNameAndToolTip(increaseButton, QStringLiteral("NoteEditWidgetInc"), tr("Increase"));
    setObjectNameAndToolTip(decreaseButton, QStringLiteral("NoteEditWidgetDec"), tr("Decrease"));

    connect(increaseButton, &QPushButton::clicked, this, &NoteEditWidget::slotIncrease);
    connect(decreaseButton, &QPushButton::clicked, this, &NoteEditWidget::slotDecrease);
    // Signal to signal: for a slot of the owner, sender() is this widget, not the button.
    connect(m_cancelButton, &QPushButton::clicked, this, &NoteEditWidget::cancelClicked);
    connect(m_acceptButton, &QPushButton::clicked, this, &NoteEditWidget::okClicked);

    m_textEdit = new QTextEdit(this);
    m_textEdit->setAttribute(Qt::WA_TranslucentBackground);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_acceptButton);
    row->addWidget(m_cancelButton);
    row->addStretch(1);
    row->addWidget(increaseButton);
    row->addWidget(decreaseButton);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_textEdit);
    column->addLayout(row);
}

void NoteEditWidget::hideEditor()
{
    // Children hidden explicitly stay hidden when the parent is shown, so showEditor must show
    // each of these three again.
    hide();
    m_textEdit->hide();
    m_acceptButton->hide();
    m_cancelButton->hide();
}

void NoteEditWidget::showEditor()
{
    show();
    m_textEdit->show();
    m_acceptButton->show();
    m_cancelButton->show();
    // Comes after the show() calls, as a hidden field cannot take the keyboard.
    m_textEdit->setFocus();
}

qreal NoteEditWidget::fontPointSize() const
{
    return m_textEdit->fontPointSize();
}

void NoteEditWidget::slotIncrease()
{
    resizeText(5);
}

void NoteEditWidget::slotDecrease()
{
    resizeText(-5);
}

// The whole text takes one size, so a note typed in several sizes becomes
// uniform. A size that would drop to zero or below is left as it is.
void NoteEditWidget::resizeText(int step)
{
    m_textEdit->selectAll();
    // The size at the cursor counts for all: a note ending in 12 points becomes 17 throughout with
    // +5, while 5 - 5 = 0 changes nothing.
    const qreal size = m_textEdit->currentFont().pointSizeF() + step;
    if (size > 0)
        m_textEdit->setFontPointSize(size);
}

} // namespace QMWidgets
