/*
 * Builds a modal dialog with an icon, a wrapping text and buttons picked by a bit mask, and
 * reports which button was pressed. The constructor makes the whole box; each button is wired to a
 * slot that ends the dialog with that button's code through done(), so exec() returns it. The
 * static functions differ in the icon kind alone and go through show(), which runs the box inside
 * a GuardedDialog. A caller that wants a user-defined button or selectable text has to build the
 * box itself.
 */
#include "dialogs/MMessageBox.h"

#include "frame/App.h"
#include "frame/GuardedDialog.h"
#include "frame/WidgetStyle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

namespace QMWidgets {

MMessageBox::MMessageBox(int kind, const QString& title, const QString& text, int buttons, QWidget* parent,
    const QString& userButtonText)
    : QDialog(parent)
    , m_textLabel(new QLabel(this))
    , m_iconLabel(new QLabel(this))
{
    setMinimumSize(300, 200);
    setObjectName(QStringLiteral("MessageBox"));
    setWindowTitle(title);

    m_textLabel->setWordWrap(true);
    m_textLabel->setText(text);

    QPixmap icon;
    QStyle* style = QApplication::style();
    switch (kind) {
    case Information:
        icon = style->standardPixmap(QStyle::SP_MessageBoxInformation);
        break;
    case Warning:
        icon = style->standardPixmap(QStyle::SP_MessageBoxWarning);
        break;
    case Critical:
        icon = style->standardPixmap(QStyle::SP_MessageBoxCritical);
        break;
    case Question:
        icon = style->standardPixmap(QStyle::SP_MessageBoxQuestion);
        break;
    default:
        break;
    }
    // The 5 extra pixels leave some room around the icon. A kind outside the enum leaves the
    // pixmap null, 0 by 0, so the label shrinks to 5 by 5.
    m_iconLabel->setFixedSize(icon.width() + 5, icon.height() + 5);
    m_iconLabel->setPixmap(icon);

    QBoxLayout* buttonBox = App::isSmallScreen() ? static_cast<QBoxLayout*>(new QVBoxLayout)
                                                 : static_cast<QBoxLayout*>(new QHBoxLayout);
    buttonBox->setContentsMargins(1, 1, 1, 1);
    buttonBox->setSpacing(3);
    buttonBox->addStretch(1);

    // One row for each honoured bit. The order of the rows, not of the bits, sets the order on
    // screen: for Yes | No, 0x4000 | 0x10000, the No row matches first. A bit without a row, such
    // as Save, adds no button and raises no error.
    struct ButtonKind {
        int bit;
        const char* text;
        void (MMessageBox::*slot)();
    };
    // No before Yes, as the boxes of this library have always shown them.
    static const ButtonKind kinds[] = {
        { QMessageBox::Ok, QT_TR_NOOP("Ok"), &MMessageBox::slotOk },
        { QMessageBox::Cancel, QT_TR_NOOP("Cancel"), &MMessageBox::slotCancel },
        { QMessageBox::No, QT_TR_NOOP("No"), &MMessageBox::slotNo },
        { QMessageBox::Yes, QT_TR_NOOP("Yes"), &MMessageBox::slotYes },
        { QMessageBox::Abort, QT_TR_NOOP("Abort"), &MMessageBox::slotAbort },
        { QMessageBox::Retry, QT_TR_NOOP("Retry"), &MMessageBox::slotRetry },
        { QMessageBox::Ignore, QT_TR_NOOP("Ignore"), &MMessageBox::slotIgnore },
        { QMessageBox::YesToAll, QT_TR_NOOP("YesAll"), &MMessageBox::slotYesAll },
        { QMessageBox::NoToAll, QT_TR_NOOP("NoAll"), &MMessageBox::slotNoAll },
    };
    const auto addButton = [&](const QString& label, void (MMessageBox::*slot)()) {
        auto* button = new QPushButton(label, this);
        buttonBox->addWidget(button);
        connect(button, &QPushButton::clicked, this, slot);
        setPushButtonStyle(button);
    };
    for (const ButtonKind& button : kinds)
        if (buttons & button.bit)
            addButton(tr(button.text), button.slot);
    // This button has no bit in the mask, so its text alone decides whether it appears. It comes
    // last, and its label is not passed through tr().
    if (!userButtonText.isEmpty())
        addButton(userButtonText, &MMessageBox::slotUserDefined);
    buttonBox->addStretch(1);

    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(1, 1, 1, 1);
    topRow->setSpacing(1);
    topRow->addWidget(m_iconLabel);
    topRow->addWidget(m_textLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    // Both inner layouts were made without a parent; addLayout() hands them to this one, which the
    // dialog owns.
    layout->addLayout(topRow);
    layout->addLayout(buttonBox);
}

// Hides QWidget::show() by name, so box.show() on an MMessageBox does not compile. No user button
// text is passed on, hence the static functions never return UserDefined.
int MMessageBox::show(int kind, QWidget* parent, const QString& title, const QString& text, int buttons)
{
    GuardedDialog<MMessageBox> box(kind, title, text, buttons, parent);
    return box.exec();
}

int MMessageBox::information(
    QWidget* parent, const QString& title, const QString& text, int buttons, int defaultButton)
{
    Q_UNUSED(defaultButton)
    return show(Information, parent, title, text, buttons);
}

int MMessageBox::warning(
    QWidget* parent, const QString& title, const QString& text, int buttons, int defaultButton)
{
    Q_UNUSED(defaultButton)
    return show(Warning, parent, title, text, buttons);
}

int MMessageBox::critical(
    QWidget* parent, const QString& title, const QString& text, int buttons, int defaultButton)
{
    Q_UNUSED(defaultButton)
    return show(Critical, parent, title, text, buttons);
}

int MMessageBox::question(
    QWidget* parent, const QString& title, const QString& text, int buttons, int defaultButton)
{
    Q_UNUSED(defaultButton)
    return show(Question, parent, title, text, buttons);
}

void MMessageBox::setTextSelectable()
{
    // Replaces the label's default flags, so links inside the text no longer react to the mouse.
    m_textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void MMessageBox::slotOk()
{
    // Ok is 0x400, not QDialog::Accepted, so done() emits finished() but not accepted(). Callers
    // must compare the result with the button codes.
    done(QMessageBox::Ok);
}
void MMessageBox::slotCancel()
{
    done(QMessageBox::Cancel);
}
void MMessageBox::slotYes()
{
    done(QMessageBox::Yes);
}
void MMessageBox::slotNo()
{
    done(QMessageBox::No);
}
void MMessageBox::slotAbort()
{
    done(QMessageBox::Abort);
}
void MMessageBox::slotRetry()
{
    done(QMessageBox::Retry);
}
void MMessageBox::slotIgnore()
{
    done(QMessageBox::Ignore);
}
void MMessageBox::slotYesAll()
{
    done(QMessageBox::YesToAll);
}
void MMessageBox::slotNoAll()
{
    done(QMessageBox::NoToAll);
}
void MMessageBox::slotUserDefined()
{
    done(UserDefined);
}

} // namespace QMWidgets
