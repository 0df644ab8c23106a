/*
 * Assembles the whole dialog in its constructor: a centred JoinWidget above a Close button that
 * accepts. The widgets are created without a parent and get one when their rows are added to the
 * main layout, which is installed on the dialog, so the dialog deletes them.
 */
#include "reminders/JoinDialog.h"

#include "frame/App.h"
#include "frame/WidgetStyle.h"
#include "reminders/JoinWidget.h"

#include <QBoxLayout>
#include <QPushButton>

namespace QMWidgets {

JoinDialog::JoinDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Join us"));
    setObjectName(QStringLiteral("Dialog"));

    auto* closeButton = new QPushButton(tr("&Close"));
    setPushButtonStyle(closeButton);
    connect(closeButton, &QPushButton::clicked, this, &JoinDialog::accept);

    // The follow widget brings its own text.
    auto* joinRow = new QHBoxLayout;
    joinRow->setSpacing(7);
    joinRow->setContentsMargins(15, 15, 15, 15);
    joinRow->addStretch(1);
    joinRow->addWidget(new JoinWidget(nullptr));
    joinRow->addStretch(1);

    // The cast gives both branches of the conditional one pointer type. On a small screen the two
    // stretches lie above and below the button, otherwise to its left and right.
    QBoxLayout* buttonRow
        = App::isSmallScreen() ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
    buttonRow->setContentsMargins(10, 10, 10, 10);
    buttonRow->setSpacing(7);
    buttonRow->addStretch(1);
    buttonRow->addWidget(closeButton);
    buttonRow->addStretch(1);

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(7);
    mainLayout->setContentsMargins(10, 10, 10, 10);
    mainLayout->addLayout(joinRow);
    mainLayout->addLayout(buttonRow);
}

} // namespace QMWidgets
