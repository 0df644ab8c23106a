#include "tools/ScreenCropper.h"

#include "BoundedFile.h"
#include "frame/App.h"
#include "frame/Os.h"
#include "frame/WidgetStyle.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>

namespace QMWidgets {

namespace {
QString firstLocation(QStandardPaths::StandardLocation location)
{
    const QStringList locations = QStandardPaths::standardLocations(location);
    return locations.isEmpty() ? QString() : locations.first();
}
} // namespace

ScreenCropper::ScreenCropper(QWidget* parent)
    : QFrame(parent)
{
    auto* closeAction = new QAction(QStringLiteral("Close"), this);
    closeAction->setShortcut(Qt::Key_Escape);
    addAction(closeAction);
    connect(closeAction, &QAction::triggered, this, &ScreenCropper::slotClose);
    connect(closeAction, &QAction::triggered, this, &ScreenCropper::escaped);
    // Not the virtual call: a derived class is not built yet.
    initCropperSaveLocation();
}

void ScreenCropper::initCropperSaveLocation()
{
    // The desktop folder is named even where it does not exist: only one
    // that can be read is chosen, else crops would be lost without a word.
    const QString desktop = firstLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QDir(desktop).isReadable()) {
        m_saveFolder = desktop;
        m_locationPhrase = tr("on Desktop");
    } else {
        m_saveFolder = firstLocation(QStandardPaths::HomeLocation);
        m_locationPhrase = tr("in Home Location");
    }
}

void ScreenCropper::initSaveLocation()
{
    initCropperSaveLocation();
}

void ScreenCropper::setHelpText(const QString& text)
{
    m_customHelpText = text;
}

void ScreenCropper::resetView()
{
    m_shownPixmap = m_grabbedPixmap;
}

QPixmap ScreenCropper::croppedPixmap() const
{
    return m_croppedPixmap;
}

void ScreenCropper::setShowMode(int mode)
{
    m_showMode = mode;
}

QString ScreenCropper::helpText() const
{
    return tr("Select the area you want to crop.\n") + tr("The image file will be saved ") + m_locationPhrase
        + QLatin1Char('\n') + tr("Hold [ALT] to go, after screenshot is done, to its location\n")
        + tr("Press [A] to see about dialog\n") + tr("Press [ESC] to cancel this operation");
}

QString ScreenCropper::shortHelpText() const
{
    return tr("Select the area you want to crop. \n") + tr("(to cancel this operation press ESC button)");
}

void ScreenCropper::showByMode()
{
    if (m_showMode == 0)
        showFullScreen();
    else if (m_showMode == 1)
        showMaximized();
    else
        show();
}

void ScreenCropper::grabScreen()
{
    m_selecting = false;
    m_grabbedPixmap = grabDesktop();
    showByMode();
    raise();
    activateWindow();
    m_shownPixmap = m_grabbedPixmap;
    repaint();
    setFocus(Qt::OtherFocusReason);
    setCursor(Qt::CrossCursor);
    m_toolCursor.set(Qt::CrossCursor);
}

void ScreenCropper::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->localPos().toPoint();
    m_selection.setTopLeft(at);
    m_selection.setBottomRight(at);
    m_selecting = true;
    QWidget::mousePressEvent(event);
    repaint();
}

void ScreenCropper::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    m_selection.setBottomRight(event->localPos().toPoint());
    repaint();
}

void ScreenCropper::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->modifiers() & Qt::AltModifier)
        m_openLocation = true;
    QWidget::mouseReleaseEvent(event);
    const qreal f = Os::scaleFactor();
    const QPoint first(int(m_selection.left() * f), int(m_selection.top() * f));
    const QPoint second(int(m_selection.right() * f), int(m_selection.bottom() * f));
    // Normalised: a drag up and to the left crops the same area.
    const QRect area(QPoint(qMin(first.x(), second.x()), qMin(first.y(), second.y())),
        QPoint(qMax(first.x(), second.x()), qMax(first.y(), second.y())));
    m_croppedPixmap = m_grabbedPixmap.copy(area);
    slotClose();
    emit done(m_croppedPixmap);
    emit done();
}

void ScreenCropper::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Return)
        m_openLocation = true;
    else if (event->key() == Qt::Key_A) {
        if (App* app = App::instance())
            app->slotAbout();
    }
}

void ScreenCropper::slotClose()
{
    m_toolCursor.release();
    m_selecting = false;
    showByMode();
    hide();
    emit closed();
}

void ScreenCropper::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

void ScreenCropper::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
}

void ScreenCropper::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        initSaveLocation();
}

void ScreenCropper::resizeEvent(QResizeEvent*)
{
    m_shownPixmap = m_grabbedPixmap;
    // Under a window manager a grab shows first at the size the hidden
    // window was given back, and gets the full screen only afterwards; the
    // paint of the grab covered just that old size. All of it is new.
    update();
}

void ScreenCropper::slotSave()
{
    if (m_croppedPixmap.isNull())
        return;
    // Names go by the second: a second crop within it gets "_2", and so on,
    // rather than replacing the first.
    const QString fileName = claimNewFileName(m_saveFolder + QStringLiteral("/ScreenShot_")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"))
        + QStringLiteral(".png"));
    if (fileName.isEmpty())
        return;
    // Only a crop written whole counts: no empty or half file is left, and
    // saved() is not claimed for a file that is not there.
    if (!saveTo(fileName)) {
        // Only the empty file that claimed the name.
        if (QFileInfo(fileName).size() == 0)
            QFile::remove(fileName);
        return;
    }
    if (m_openLocation)
        Os::showInFolder(fileName);
    emit saved();
}

bool ScreenCropper::saveTo(const QString& fileName) const
{
    // QSaveFile would put a regular file in place of a folder, device or FIFO.
    if (m_croppedPixmap.isNull() || !mayReplaceWithFile(fileName))
        return false;
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && m_croppedPixmap.save(&file, "PNG", -1) && file.commit();
}

QRect ScreenCropper::helpBox(const QSize& window, double sideDivisor)
{
    const int side = int(window.width() / sideDivisor);
    const int topBottom = int(window.height() / 2.5);
    return QRect(0, 0, window.width(), window.height()).adjusted(side, topBottom, -side, -topBottom);
}

void ScreenCropper::drawHelpBox(QPainter& painter, int pixelSize, double sideDivisor)
{
    QFont font = this->font();
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(QPen(QBrush(QColor(200, 200, 200)), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QColor(0, 0, 0, 180));
    const QRect box = helpBox(size(), sideDivisor);
    painter.drawRoundedRect(box, 5, 20, Qt::RelativeSize);
    painter.drawText(
        box, Qt::AlignCenter | Qt::TextWordWrap, m_customHelpText.isEmpty() ? helpText() : m_customHelpText);
}

void ScreenCropper::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPen framePen(QBrush(QColor(255, 255, 255, 128)), 7, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(framePen);
    painter.setBrush(Qt::black);
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width(), height())));
    painter.drawPixmap(QRect(0, 0, width(), height()), m_shownPixmap);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, width(), height()));

    if (m_selecting) {
        painter.setPen(QPen(QBrush(QColor(210, 210, 210)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(QColor(10, 10, 80, 100));
        painter.drawRect(m_selection);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    drawHelpBox(painter, 20, 3.7);
}

} // namespace QMWidgets
