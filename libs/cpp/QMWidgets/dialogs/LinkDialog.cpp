/*
 * Asks whether to watch the video introduction and, on yes, opens a page chosen by the interface
 * language. The check box mirrors a stored setting with the opposite sense: ticked means do not
 * show, while the setting says show. It is read once in the constructor and written on each
 * toggle, independently of which button closes the dialog.
 */
#include "dialogs/LinkDialog.h"

#include "frame/App.h"
#include "frame/ServiceConfig.h"
#include "frame/WidgetStyle.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace QMWidgets {

namespace {
// Shared by the reading in the constructor and the writing in slotRememberToggled; with another
// spelling, values already stored would no longer be found.
const QString showKey = QStringLiteral("ShowTutoralDialog");
}

LinkDialog::LinkDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" Information"));
    m_remember = new QCheckBox(this);
    App* app = App::instance();
    // A missing setting counts as true, so the box starts unticked, as it does without an App. Set
    // before toggled is connected, so that filling in the initial state does not write the setting
    // back.
    m_remember->setChecked(app && !app->setting(showKey, true).toBool());

    auto* yes = new QPushButton(tr("&Yes"));
    auto* no = new QPushButton(tr("&No"));
    setPushButtonStyle(yes);
    setPushButtonStyle(no);
    connect(yes, &QPushButton::clicked, this, &LinkDialog::slotGoToLink);
    connect(no, &QPushButton::clicked, this, &LinkDialog::slotReject);
    connect(m_remember, &QCheckBox::toggled, this, &LinkDialog::slotRememberToggled);

    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("LinkDialogPicture"));
    picture->setStyleSheet(
        QStringLiteral("QLabel#LinkDialogPicture { background-image: url(:/pix/tutorial.jpg); }"));
    picture->setFixedSize(360, 177);
    picture->setWordWrap(true);
    picture->setText(QStringLiteral("<CENTER><H3>")
        + tr("Do you want to know what you can achieve with<BR>%1?").arg(QCoreApplication::applicationName())
        + tr("<BR>(Watch the Video Introduction)</H3></CENTER>"));

    auto* checkRow = new QHBoxLayout;
    checkRow->setContentsMargins(0, 0, 0, 0);
    checkRow->setSpacing(1);
    checkRow->addWidget(m_remember);
    checkRow->addWidget(new QLabel(tr("Do not show this dialog again")));
    checkRow->addStretch(1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(5);
    buttonRow->addWidget(yes);
    buttonRow->addWidget(no);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(picture);
    layout->addLayout(buttonRow);
    layout->addLayout(checkRow);
}

QString LinkDialog::tutorialAddress(const QString& language)
{
    // Languages containing "en" use the site's root, others a folder of their own: "de" gives
    // "de/tutorial/tutorial.htm" after the site address, "en" just "tutorial/tutorial.htm".
    const QString folder = language.contains(QLatin1String("en")) ? QString() : language + QLatin1Char('/');
    return ServiceConfig::makerSite() + folder + QStringLiteral("tutorial/tutorial.htm");
}

void LinkDialog::slotGoToLink()
{
    App* app = App::instance();
    const QString language = app ? app->language() : QStringLiteral("en");
    // Closes the dialog before the browser is called, so accepted means that the user agreed, not
    // that the page opened.
    accept();
    QDesktopServices::openUrl(QUrl(tutorialAddress(language)));
}

void LinkDialog::slotReject()
{
    reject();
}

void LinkDialog::slotRememberToggled(bool checked)
{
    // Inverted for storage: ticking the box stores false, unticking it stores true.
    if (App* app = App::instance())
        app->setSetting(showKey, !checked);
}

} // namespace QMWidgets
