/*
 * Lays out the update notice and links its controls to the slots. The owner supplies the message
 * and picture through the setters, while the switch reads and writes the stored start-up setting
 * directly, whichever button closes the dialog. Both buttons end in reject(), so the result of
 * exec() does not tell Yes from No; the Yes slot opens the update page itself.
 */
#include "frame/AppUpdateDialog.h"

#include "frame/UpdateCheck.h"
#include "frame/WidgetStyle.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

AppUpdateDialog::AppUpdateDialog(QWidget* parent)
    : QDialog(parent)
    , m_checkBox(new QCheckBox(tr("Check for updates on start"), this))
    , m_textLabel(new QLabel(this))
    , m_pictureLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("UpdateDialog"));
    setWindowTitle(QCoreApplication::applicationName() + tr(" Updates Notification"));

    m_pictureLabel->setAlignment(Qt::AlignHCenter);
    connect(m_checkBox, &QCheckBox::toggled, this, &AppUpdateDialog::slotSetChecked);

    auto* yes = new QPushButton(tr("Yes"), this);
    auto* no = new QPushButton(tr("No"), this);
    connect(yes, &QPushButton::clicked, this, &AppUpdateDialog::slotUpdate);
    connect(no, &QPushButton::clicked, this, &AppUpdateDialog::slotCancel);
    QMWidgets::setPushButtonStyle(yes);
    QMWidgets::setPushButtonStyle(no);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(m_pictureLabel);
    layout->addWidget(m_textLabel);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(3);
    buttons->addWidget(yes);
    buttons->addWidget(no);
    layout->addLayout(buttons);

    auto* checkRow = new QHBoxLayout;
    checkRow->setContentsMargins(2, 2, 2, 2);
    checkRow->setSpacing(1);
    checkRow->addWidget(m_checkBox);
    checkRow->addStretch(1);
    layout->addLayout(checkRow);

    // The toggled signal is already connected, so a stored "on" passes through slotSetChecked()
    // and is written back unchanged; a stored "off" matches the new box's state and emits nothing.
    m_checkBox->setChecked(isCheckUpdatesOnStart());
}

void AppUpdateDialog::setText(const QString& text)
{
    m_textLabel->setText(text);
}

void AppUpdateDialog::setPixmap(const QPixmap& pixmap)
{
    m_pictureLabel->setPixmap(pixmap);
}

void AppUpdateDialog::slotCancel()
{
    reject();
}

void AppUpdateDialog::slotUpdate()
{
    // The page is chosen by the lower-case application name, so "Glintwave" is sent as
    // "appname=glintwave".
    QDesktopServices::openUrl(QUrl(updatePagesBase() + QStringLiteral("/apps/updatepage.php?appname=")
            + QCoreApplication::applicationName().toLower(),
        QUrl::TolerantMode));
    reject();
}

void AppUpdateDialog::slotSetChecked(bool on)
{
    setCheckUpdatesOnStart(on);
}
