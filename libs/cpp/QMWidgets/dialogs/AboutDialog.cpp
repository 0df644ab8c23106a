#include "dialogs/AboutDialog.h"

#include "frame/App.h"
#include "frame/Os.h"
#include "frame/ServiceConfig.h"
#include "frame/WidgetStyle.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace QMWidgets {

QString AboutDialog::s_extraCredits;

namespace {

// The strip's text is written at HTML size 2, a step below this: large
// enough to read, small enough for its three lines and the logo to fit.
const int infoStripFontPixels = 15;

// Text and links of both pages on black. Rich text colours a link with the
// application palette's link colour (dark blue by default), which nearly
// vanishes on black: every link here is given a colour of its own. Against
// black this blue reaches 7:1, white 21:1; small text needs 4.5:1.
const char* const infoColour = "#00A0E0";
const char* const pageText = "#FFFFFF";
const char* const pageBackground = "#000000";

const int licenceColumns = 80;

// The legal texts are ours, but they are files on disk: a few hundred
// kilobytes at most, read no further than this.
const qint64 legalTextByteCap = 4 * 1024 * 1024;

// The plain-text legal files of the resources folder that a link of the
// legal page opens inside the dialog: the toolkit's licence (any link that
// names an LGPL file) and the notices of the other libraries. Empty for
// every other link.
QString shippedLegalText(const QUrl& url)
{
    const QString path = url.toLocalFile();
    if (path.contains(QLatin1String(".LGPL")))
        return QStringLiteral("LICENSE.LGPL");
    if (url.isLocalFile() && QFileInfo(path).fileName() == QLatin1String("NOTICES"))
        return QStringLiteral("NOTICES");
    return QString();
}

App* frameApp()
{
    return qobject_cast<App*>(QCoreApplication::instance());
}

QString resourcesFolder()
{
    if (App* app = frameApp())
        return app->resourcesPath();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/");
}

QHBoxLayout* centredRow(QWidget* widget)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    return row;
}

// The publisher's web line: its host name, as a link unless external links
// are switched off.
QString webLine(bool noExternalLinks)
{
    const QUrl site(ServiceConfig::makerSite());
    const QString host = site.host().toHtmlEscaped();
    if (noExternalLinks)
        return host + QStringLiteral("<BR>");
    const QString scheme = site.scheme().isEmpty() ? QStringLiteral("https") : site.scheme();
    return QStringLiteral("<A STYLE=\"color:%1\" HREF=\"").arg(QLatin1String(infoColour)) + scheme
        + QStringLiteral("://") + host + QStringLiteral("\">") + host + QStringLiteral("</A><BR>");
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint);
    setWindowTitle(QCoreApplication::applicationName() + tr(" Info"));

    // The style sheet gives this label its picture by name.
    m_logoLabel = new QLabel(this);
    m_logoLabel->setObjectName(QStringLiteral("LogoLabel"));
    m_logoLabel->setFixedSize(290, 290);
    m_logoLabel->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    m_logoLabel->setLineWidth(5);
    m_logoLabel->setAutoFillBackground(true);

    m_legalButton = new QPushButton(tr("&Legal Notices"), this);
    auto* okButton = new QPushButton(tr("&Ok"), this);
    setPushButtonStyle(m_legalButton);
    setPushButtonStyle(okButton);
    connect(m_legalButton, &QPushButton::clicked, this, &AboutDialog::slotLegalNoticesClicked);
    connect(okButton, &QPushButton::clicked, this, &AboutDialog::slotOkClicked);

    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName(QStringLiteral("AboutInfoLabel"));
    m_legalView = new QTextBrowser(this);
    m_legalView->setObjectName(QStringLiteral("AboutLegalInfo"));
    m_legalView->hide();
    m_legalView->setReadOnly(true);
    // Links are ours to follow: the licence opens inside the dialog.
    m_legalView->setOpenExternalLinks(false);
    m_legalView->setOpenLinks(false);
    connect(m_legalView, &QTextBrowser::anchorClicked, this, &AboutDialog::slotAnchorClicked);
    // Its own colours, whatever the application's style sheet gives a
    // text view inside a dialog.
    m_legalView->setStyleSheet(QStringLiteral("QTextBrowser { color: %1; background: %2; }")
                                   .arg(QLatin1String(pageText), QLatin1String(pageBackground)));
    m_legalView->document()->setDefaultStyleSheet(
        QStringLiteral("a { color: %1; }").arg(QLatin1String(infoColour)));

    App* app = frameApp();
    const bool noExternalLinks = app && app->noExternalLinks();
    m_infoLabel->setStyleSheet(QStringLiteral("background: black;"));
    // Opened here rather than by the label, which says nothing when no
    // browser takes the address.
    m_infoLabel->setOpenExternalLinks(false);
    m_infoLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(m_infoLabel, &QLabel::linkActivated, this, [](const QString& link) { Os::openAddress(link); });
    m_infoLabel->setFixedHeight(87);
    // The strip's height is fixed, so its text is sized in pixels (the size of
    // the small dialog font it was laid out for): the three lines and the
    // maker's logo fit whatever default font size the desktop has.
    QFont stripFont = m_infoLabel->font();
    stripFont.setPixelSize(infoStripFontPixels);
    m_infoLabel->setFont(stripFont);
    m_infoLabel->setText(
        QStringLiteral("<BODY BGCOLOR=#000000><FONT COLOR=%1 SIZE=2><CENTER>").arg(QLatin1String(infoColour))
        + QCoreApplication::applicationName() + QStringLiteral(" v") + QCoreApplication::applicationVersion()
        + QStringLiteral(" Build: ") + App::buildDate().toString(QStringLiteral("dd.MM.yyyy"))
        + QStringLiteral("<BR>")
        + tr("Copyright (C) %1 %2. All rights reserved.")
              .arg(App::buildDate().year())
              .arg(QCoreApplication::organizationName().toHtmlEscaped())
        + QStringLiteral("<BR>") + webLine(noExternalLinks)
        + QStringLiteral("<IMG SRC=\":/pix/tarnvellogo.png\"></CENTER>"));

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(5);
    layout->addLayout(centredRow(m_logoLabel));
    layout->addWidget(m_infoLabel);
    layout->addWidget(m_legalView);
    layout->addLayout(centredRow(m_legalButton));
    layout->addLayout(centredRow(okButton));
    setLayout(layout);

    okButton->setFocus(Qt::OtherFocusReason);
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::addCredits(const QString& text)
{
    QString credits = text;
    s_extraCredits += credits.replace(QStringLiteral("<!bundlepath!>"), resourcesFolder());
}

void AboutDialog::showInfoPage(bool show)
{
    // Both pages keep the size the first page had.
    if (!m_pageSize.isValid())
        m_pageSize = size();
    m_infoLabel->setVisible(show);
    m_logoLabel->setVisible(show);
    m_legalView->setVisible(!show);
    m_licenceShown = false;
    if (show) {
        m_legalButton->setText(tr("&Legal Notices"));
    } else {
        m_legalButton->setText(tr("&Back"));
        const QString credits = frameApp() ? frameApp()->aboutText() : QString();
        m_legalView->setHtml(
            QStringLiteral("<BODY><CENTER>") + credits + s_extraCredits + QStringLiteral("</CENTER></BODY>"));
    }
    setFixedSize(m_pageSize);
}

void AboutDialog::slotLegalNoticesClicked()
{
    showInfoPage(!m_logoLabel->isVisible() && !m_licenceShown);
}

void AboutDialog::slotOkClicked()
{
    close();
    showInfoPage(true);
}

void AboutDialog::slotAnchorClicked(const QUrl& url)
{
    const QString name = shippedLegalText(url);
    if (name.isEmpty()) {
        Os::openAddress(url.toString());
        return;
    }
    // Whatever folder the link names, only our own copy of the text is shown.
    const QString path = resourcesFolder() + name;
    if (!QFileInfo(path).isFile())
        return;
    QFile licence(path);
    if (!licence.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = licence.read(legalTextByteCap);
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    // The licence is a plain text file: as HTML its line breaks and anything
    // in angle brackets (the addresses) would be lost.
    const QString text = QString::fromUtf8(bytes);
    // The click left the cursor on the link, and plain text takes the
    // cursor's format: the whole licence would read as one link.
    m_legalView->setCurrentCharFormat(QTextCharFormat());
    m_legalView->setPlainText(text);
    m_licenceShown = true;
    licence.close();
    fitLicence(text);
}

void AboutDialog::fitLicence(const QString& text)
{
    const QFontMetrics metrics(m_legalView->font());
    // Licences are written for lines of 80 characters at most.
    int widest = licenceColumns * metrics.averageCharWidth();
    for (const QStringRef& line : text.splitRef(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line.toString()));
    // The text, the document's margins, the view's frame and its scroll bar.
    const int viewWidth = widest + metrics.averageCharWidth()
        + 2 * int(m_legalView->document()->documentMargin()) + 2 * m_legalView->frameWidth()
        + m_legalView->verticalScrollBar()->sizeHint().width();
    int wanted = qMax(m_pageSize.width(), width() - m_legalView->width() + viewWidth);
    QRect available;
    if (QScreen* shown = screen())
        available = shown->availableGeometry();
    if (!available.isEmpty())
        wanted
            = qMin(wanted, qMax(m_pageSize.width(), available.width() - (frameGeometry().width() - width())));
    setFixedSize(wanted, m_pageSize.height());
    // Grown to the right, it would reach past the screen's edge.
    if (!available.isEmpty() && frameGeometry().right() > available.right())
        move(qMax(available.left(), pos().x() - (frameGeometry().right() - available.right())), pos().y());
}

} // namespace QMWidgets
