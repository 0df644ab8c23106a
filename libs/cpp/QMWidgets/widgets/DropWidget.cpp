/*
 * Takes files or folders by drag and drop or through a button and passes both on as URLs through
 * the same signal. Either way the new URLs replace the ones kept from the last time, the signal
 * goes out, and only then does the widget hide, if it is set to.
 */
#include "widgets/DropWidget.h"

#include "frame/Os.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace QMWidgets {

namespace {
// The standard type for lists of files and links, and the one QMimeData::urls() reads, so the test
// on entering agrees with what a drop delivers.
const QString uriListFormat = QStringLiteral("text/uri-list");
}

DropWidget::DropWidget(QWidget* parent)
    : Label(parent)
    , m_openButton(nullptr)
{
    // Without this Qt sends the widget no drag or drop events at all.
    setAcceptDrops(true);
    setScaledPixmap(QPixmap(QStringLiteral(":/droparea.png")));
    setScaleMode(0);
    setObjectName(QStringLiteral("DropArea"));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QLabel::setText(tr("<H1>Drop the photos here</H1>"));

    m_openButton = new QPushButton(tr("Click to open the photos"), this);
    m_openButton->setObjectName(QStringLiteral("PushButton"));
    m_openButton->setIcon(QIcon(QStringLiteral(":/openfiles.png")));
    m_openButton->setFixedHeight(32);
    connect(m_openButton, &QPushButton::clicked, this, &DropWidget::slotOpenClicked);

    auto* column = new QVBoxLayout;
    // The stretch takes the spare height and keeps the button at the bottom, away from the text at
    // the top.
    column->addStretch(1);
    column->addWidget(m_openButton);
    auto* row = new QHBoxLayout;
    row->addLayout(column);
    setLayout(row);
}

void DropWidget::setOpenMode(const int& mode)
{
    m_openMode = mode;
}

void DropWidget::setHideOnDrop(bool hide)
{
    m_hideOnDrop = hide;
}

void DropWidget::setButtonText(const QString& text)
{
    m_openButton->setText(text);
}

void DropWidget::setText(const QString& text)
{
    QLabel::setText(text);
}

void DropWidget::hideButton()
{
    m_openButton->hide();
}

void DropWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // Whatever the list holds (files, folders, links) is the receiver's to judge.
    if (event->mimeData()->hasFormat(uriListFormat))
        event->acceptProposedAction();
    Label::dragEnterEvent(event);
}

void DropWidget::dropEvent(QDropEvent* event)
{
    // No format check is needed here, as Qt delivers a drop only where the drag was accepted.
    m_urls = event->mimeData()->urls();
    Label::dropEvent(event);
    emit dropped(m_urls);
    if (m_hideOnDrop)
        hide();
}

void DropWidget::slotOpenClicked()
{
    QStringList paths;
    if (m_openMode != 0) {
        paths = Os::getOpenFileNames(this, tr("Open files"));
    } else {
        const QString folder
            = Os::getExistingDirectory(this, tr("Open folder"), QString(), QFileDialog::ShowDirsOnly);
        if (!folder.isEmpty())
            paths << folder;
    }
    // No path from either dialog ends it here: nothing is emitted, m_urls keeps its content and
    // the widget stays open.
    if (paths.isEmpty())
        return;

    m_urls.clear();
    // Local paths become file URLs, so receivers handle picked and dropped files alike.
    for (const QString& path : qAsConst(paths))
        m_urls << QUrl::fromLocalFile(path);
    emit dropped(m_urls);
    if (m_hideOnDrop)
        hide();
}

} // namespace QMWidgets
