/*
 * Implements the application object: it sets up names, folders, settings and the about text at
 * construction, then serves them to the rest of the program. The constructor's order matters,
 * since the folder functions and the settings keys are built from the application name, and
 * startup functions run once those are ready. The settings methods share one QSettings store, the
 * event overrides turn system events into signals, and an overlay can be laid over the main
 * widget. Static helpers deal with the screen, the build date, logging and posted mouse clicks.
 */
#include "frame/App.h"

#include "frame/BlenderWidget.h"
#include "frame/ServiceConfig.h"
#include "frame/TranslationsManager.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMouseEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdlib>

namespace QMWidgets {

namespace {

// The list lives inside the function so that it is built on first use. Static initialisers in
// other source files can then register functions before main(), whatever order they run in.
QList<void (*)()>& startupFunctions()
{
    static QList<void (*)()> functions;
    return functions;
}

QString firstLocation(QStandardPaths::StandardLocation location)
{
    // Qt lists the writable folder first when it can determine one. value(0) gives an empty string
    // instead of failing when the list is empty.
    return QStandardPaths::standardLocations(location).value(0);
}

// The path comes back whether or not the folder could be made, so a returned path is no proof that
// the folder exists.
QString created(const QString& path, bool create)
{
    if (create)
        App::ensureFolder(path);
    return path;
}

// Documents, pictures, music and movies keep the organisation and the
// application apart from other programs' files.
QString organisedLocation(QStandardPaths::StandardLocation location, bool create)
{
    return created(firstLocation(location) + QLatin1Char('/') + QCoreApplication::organizationName()
            + QLatin1Char('/') + QCoreApplication::applicationName() + QLatin1Char('/'),
        create);
}

} // namespace

void nullMessageHandler(QtMsgType, const QMessageLogContext&, const QString&)
{
}

App::App(int& argc, char** argv, const QString& organisation, const QString& application)
    : QApplication(argc, argv)
{
    // Decided before the names are set: a first run is one where not even the
    // folders named after the bare executable exist yet.
    m_firstRun = checkFirstRun();

    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);

    // Needs the application name set just above, as the folder is named after it. This also
    // creates the folder.
    m_lastSaveFolder = workDirectory(true);
    m_lastOpenFolder = m_lastSaveFolder;

    m_settings = new QSettings(organisation, application, this);

    m_resourcesPath = QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/");

    // Escaped, so a quote or "<" in the install folder cannot break the markup.
    const QString qtSite = ServiceConfig::qtSite().toHtmlEscaped();
    // Built once, so only translators installed by now affect the heading. It is ready before the
    // startup functions run, which lets them append to it or replace it.
    m_aboutText = tr("<H3>This Application Uses:</H3>") + QStringLiteral("Qt ")
        + QString::number(QT_VERSION_MAJOR) + QStringLiteral(" Toolkit<BR>")
        + QStringLiteral("under LGPLv3 <A HREF=\"file://") + m_resourcesPath.toHtmlEscaped()
        + QStringLiteral("LICENSE.LGPL\">(more)</A><BR>")
        + QStringLiteral("the Qt source code is available on<br>") + QStringLiteral("<A HREF=\"") + qtSite
        + QStringLiteral("\">") + qtSite + QStringLiteral("</A><BR>");

    // A copy, so a function that adds another one does not run it now.
    const QList<void (*)()> functions = startupFunctions();
    // These run inside the constructor of App: settings, folders and instance() work, but a
    // virtual call still reaches App's version, not that of a subclass.
    for (auto function : functions)
        function();

    initStoreProductIds();
}

App::~App() = default;

App* App::instance()
{
    return qobject_cast<App*>(QCoreApplication::instance());
}

void App::addStartupFunction(void (*function)())
{
    // Has to happen before the App is constructed; a function added later is stored but not run by
    // that object. One added twice runs twice.
    startupFunctions().append(function);
}

QSettings* App::settings() const
{
    return m_settings;
}

bool App::isFirstRun() const
{
    return m_firstRun;
}

QString App::resourcesPath() const
{
    return m_resourcesPath;
}

QString App::aboutText() const
{
    return m_aboutText;
}

void App::setAboutText(const QString& text)
{
    m_aboutText = text;
}

void App::appendAboutText(const QString& text)
{
    m_aboutText += text;
}

QString App::lastOpenFolder() const
{
    return m_lastOpenFolder;
}

void App::setLastOpenFolder(const QString& filePath)
{
    // Takes a file path and keeps its folder: "/home/u/a.txt" gives "/home/u". A folder needs its
    // trailing slash, or its parent is stored. The result has no trailing slash, while the initial
    // value from workDirectory() has one.
    m_lastOpenFolder = QFileInfo(filePath).absolutePath();
}

QString App::lastSaveFolder() const
{
    return m_lastSaveFolder;
}

void App::setLastSaveFolder(const QString& filePath)
{
    m_lastSaveFolder = QFileInfo(filePath).absolutePath();
}

// ---- Settings store --------------------------------------------------------

QString App::fullSettingsKey(const QString& key) const
{
    // With application "Demo", key "Size" is stored as "Demo/Size", or as plain "Size" when
    // unprefixed. Values written in one mode are not found in the other, so choose the mode before
    // the first access.
    if (m_keysUnprefixed)
        return key;
    return QCoreApplication::applicationName() + QLatin1Char('/') + key;
}

QVariant App::setting(const QString& key, const QVariant& def) const
{
    return m_settings->value(fullSettingsKey(key), def);
}

void App::setSetting(const QString& key, const QVariant& value)
{
    m_settings->setValue(fullSettingsKey(key), value);
}

void App::setSettingsKeysUnprefixed(bool unprefixed)
{
    m_keysUnprefixed = unprefixed;
}

bool App::isFirstStart()
{
    // The first call records that it was made, so any later call, even in the same run, returns
    // false. Keep the result if it is needed twice.
    const bool first = setting(QStringLiteral("AppFirstStart"), true).toBool();
    if (first)
        setSetting(QStringLiteral("AppFirstStart"), false);
    return first;
}

void App::beginSettingsGroup(const QString& prefix)
{
    // The group goes in front of the full key: with group "G", "Size" becomes "G/Demo/Size". Until
    // endSettingsGroup() is called, setting() and setSetting() both work inside the group.
    m_settings->beginGroup(prefix);
}

void App::endSettingsGroup()
{
    m_settings->endGroup();
}

QStringList App::settingsChildKeys() const
{
    // Lists keys directly in the open group and adds no application name. Prefixed keys therefore
    // show up only after beginSettingsGroup() with that name.
    return m_settings->childKeys();
}

// ---- Folders and files -----------------------------------------------------

QString App::workDirectory(bool create)
{
    return created(
        QDir::homePath() + QLatin1Char('/') + QCoreApplication::applicationName() + QLatin1Char('/'), create);
}

QString App::downloadsDirectory(bool create)
{
    return workDirectory(create);
}

QString App::dataDirectory(bool create)
{
    return created(firstLocation(QStandardPaths::DataLocation) + QLatin1Char('/'), create);
}

QString App::cachesDirectory(bool create)
{
    // No trailing slash here or in supportDirectory(), unlike the other folder functions, so
    // callers add their own before a file name.
    return created(firstLocation(QStandardPaths::CacheLocation), create);
}

QString App::supportDirectory(bool create)
{
    return created(firstLocation(QStandardPaths::AppDataLocation), create);
}

QString App::documentsDirectory(bool create)
{
    return organisedLocation(QStandardPaths::DocumentsLocation, create);
}

QString App::picturesDirectory(bool create)
{
    return organisedLocation(QStandardPaths::PicturesLocation, create);
}

QString App::musicDirectory(bool create)
{
    return organisedLocation(QStandardPaths::MusicLocation, create);
}

QString App::moviesDirectory(bool create)
{
    return organisedLocation(QStandardPaths::MoviesLocation, create);
}

void App::ensureFolder(const QString& path)
{
    // mkpath() also makes missing parent folders. Its result is dropped, so failure shows only
    // when the folder is used.
    if (!QDir(path).exists())
        QDir().mkpath(path);
}

// True means the target exists afterwards, whether copied now or found there. An existing target
// is neither compared nor refreshed, and it is tested before the source is opened, so a missing
// source goes unnoticed then.
bool App::copyFileIfMissing(const QString& source, const QString& folder, const QString& name)
{
    ensureFolder(folder);

    // Without a name the source's own is used. A source ending in a slash has none, which gives
    // false, though the folder has been created by then.
    const QString fileName = name.isEmpty() ? QFileInfo(source).fileName() : name;
    if (fileName.isEmpty())
        return false;
    const QString target = folder + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(target))
        return true;

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();

    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // A short write (full disk) must not leave a truncated file behind that a
    // later call would keep as "already there".
    const bool written = out.write(bytes) == bytes.size() && out.flush();
    out.close();
    if (!written) {
        out.remove();
        return false;
    }
    return true;
}

bool App::copyToSupportDirectory(const QString& source, const QString& name)
{
    return copyFileIfMissing(source, supportDirectory(true), name);
}

void App::printDirectories()
{
    qDebug().noquote() << "supportDirectory:" << supportDirectory(false);
    qDebug().noquote() << "dataDirectory:" << dataDirectory(false);
    qDebug().noquote() << "cachesDirectory:" << cachesDirectory(false);
    qDebug().noquote() << "documentsDirectory:" << documentsDirectory(false);
    qDebug().noquote() << "workDirectory:" << workDirectory(false);
    qDebug().noquote() << "picturesDirectory:" << picturesDirectory(false);
    qDebug().noquote() << "musicDirectory:" << musicDirectory(false);
    qDebug().noquote() << "moviesDirectory:" << moviesDirectory(false);
    qDebug().noquote() << "downloadsDirectory:" << downloadsDirectory(false);
}

QString App::dateFormat()
{
    return QStringLiteral("yyyy-MM-dd");
}

QString App::bundleIdentifier()
{
    const QStringList parts = QCoreApplication::organizationDomain().split(QLatin1Char('.'));
    // Uses the last and first parts of the domain: "example.com" and "Demo" give
    // "com.example.Demo". split() returns at least one element even for an empty domain, so last()
    // and first() are valid.
    return parts.last() + QLatin1Char('.') + parts.first() + QLatin1Char('.')
        + QCoreApplication::applicationName();
}

bool App::isAutoUpdateEnabled()
{
    // Looks in the current directory, not the install folder, so the answer depends on where the
    // program was started and can change if that directory does.
    return !QFileInfo::exists(QDir::current().filePath(QStringLiteral("noautoupdate")));
}

bool App::checkFirstRun()
{
    // All are asked with false, because creating a folder here would make the test find it. The
    // work and downloads folders are the same path, so it is logged twice, as F5 and F9.
    const QStringList folders = { supportDirectory(false), documentsDirectory(false), cachesDirectory(false),
        dataDirectory(false), workDirectory(false), picturesDirectory(false), musicDirectory(false),
        moviesDirectory(false), downloadsDirectory(false) };
    bool anyExists = false;
    int n = 0;
    // The loop does not stop at the first existing folder, since each one is to be logged.
    for (const QString& folder : folders) {
        ++n;
        const QFileInfo info(folder);
        const bool exists = info.exists();
        anyExists = anyExists || exists;
        qDebug().noquote() << QStringLiteral("!F%1:").arg(n) + info.absoluteFilePath() + QStringLiteral("!!!")
                + (exists ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("!!!")
                + info.birthTime().toString();
    }
    return !anyExists;
}

// ---- Events ----------------------------------------------------------------

bool App::event(QEvent* event)
{
    // macOS delivers a document opened from the desktop as this event rather than as a program
    // argument. Returning true marks it handled, so the base class does not see it.
    if (event->type() == QEvent::FileOpen) {
        emit fileOpenRequest(static_cast<QFileOpenEvent*>(event)->file());
        return true;
    }
    return QApplication::event(event);
}

bool App::notify(QObject* receiver, QEvent* event)
{
    // The signals go out before the event is delivered, and m_inactive is set before its signal,
    // so a slot reading isInactive() sees the new state. A directly connected slot must not delete
    // the receiver, which is still used below.
    switch (event->type()) {
    case QEvent::ApplicationActivate:
        m_inactive = false;
        emit applicationActivated();
        break;
    case QEvent::MouseButtonPress:
        emit mouseButtonPress();
        break;
    case QEvent::ApplicationDeactivate:
        m_inactive = true;
        emit applicationDeactivated();
        break;
    case QEvent::Expose:
        emit applicationExposed();
        break;
    default:
        break;
    }
    return QApplication::notify(receiver, event);
}

bool App::isInactive() const
{
    return m_inactive;
}

// ---- Main widget -----------------------------------------------------------

void App::setBlendMainWidget(QWidget* widget)
{
    // Null makes slotSetBlendMainWidget() do nothing, as it tests this pointer first.
    m_mainWidget = widget;
    if (!widget)
        return;
    auto blender = new BlenderWidget(widget);
    blender->setObjectName(QStringLiteral("MainWidgetBlender"));
    blender->setAutoFillBackground(true);
    blender->hide();
    m_blender = blender;
}

QWidget* App::mainWidget() const
{
    return m_mainWidget;
}

void App::slotSetBlendMainWidget(bool on)
{
    if (!m_mainWidget || !m_blender)
        return;
    if (!on) {
        m_blender->hide();
        return;
    }
    // The overlay takes the main widget's size at each switch-on, and raise() puts it above
    // sibling widgets.
    m_blender->setFixedSize(m_mainWidget->width(), m_mainWidget->height());
    m_blender->show();
    m_blender->raise();
}

// ---- Screen ----------------------------------------------------------------

qreal App::devicePixelRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QSize App::desktopSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Covers the whole virtual desktop: two 1920 by 1080 screens side by side give 3840 by 1080.
    // The small-screen test and the side lengths build on this.
    return screen ? screen->virtualGeometry().size() : QSize(0, 0);
}

bool App::isSmallScreen()
{
    return isSmallScreen(desktopSize());
}

bool App::isSmallScreen(const QSize& desktop)
{
    // One short side is enough: 1024 by 400 is small, 480 by 800 is not. Without a screen the size
    // is 0 by 0, which counts as small.
    return desktop.width() < 480 || desktop.height() < 480;
}

int App::screenShortSide()
{
    return screenShortSide(desktopSize());
}

int App::screenShortSide(const QSize& desktop)
{
    return qMin(desktop.width(), desktop.height());
}

int App::desktopShortSide()
{
    return screenShortSide();
}

int App::screenLongSide()
{
    return screenLongSide(desktopSize());
}

int App::screenLongSide(const QSize& desktop)
{
    return qMax(desktop.width(), desktop.height());
}

bool App::isLandscape()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Looks at the primary screen alone, not the virtual desktop. Without a screen this is false,
    // so isPortrait() is true.
    return screen && screen->isLandscape(screen->primaryOrientation());
}

bool App::isPortrait()
{
    return !isLandscape();
}

// ---- Build date ------------------------------------------------------------

QString App::buildDateText()
{
    // The compiler fills in the day this source file was compiled, so a partial build that skips
    // it keeps the earlier date.
    return buildDateText(QString::fromLatin1(__DATE__));
}

QString App::buildDateText(const QString& compilerDate)
{
    static const char* const months[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // The compiler pads a day below 10 with a second blank, which simplified() removes; otherwise
    // two slashes would follow. "Mar  7" becomes "Mar 7", "Mar/7" and then "3/7", the unpadded
    // form buildDate() parses.
    QString text = compilerDate.simplified();
    text.replace(QLatin1Char(' '), QLatin1Char('/'));
    for (int i = 0; i < 12; ++i)
        text.replace(QLatin1String(months[i]), QString::number(i + 1));
    return text;
}

QDate App::buildDate()
{
    return QDate::fromString(buildDateText(), QStringLiteral("M/d/yyyy"));
}

// ---- Language --------------------------------------------------------------

QString App::language() const
{
    // Creating the manager chooses the language and hands it back through
    // setLanguage.
    TranslationsManager::instance();
    return m_language;
}

void App::setLanguage(const QString& code)
{
    m_language = code;
}

// ---- Message handlers ------------------------------------------------------

void App::installSilentMessageHandler()
{
    // The handler is global to the process, and each install call replaces the one before.
    qInstallMessageHandler(nullMessageHandler);
}

void App::installLogFileMessageHandler()
{
    qInstallMessageHandler(logFileMessageHandler);
}

void App::installDefaultMessageHandler()
{
    qInstallMessageHandler(nullptr);
}

void App::logFileMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Stays null for types not listed, such as QtInfoMsg, and those are not written to the file.
    const char* label = nullptr;
    switch (type) {
    case QtDebugMsg:
        label = " Debug: ";
        break;
    case QtWarningMsg:
        label = " Warning: ";
        break;
    case QtCriticalMsg:
        label = " Critical: ";
        break;
    case QtFatalMsg:
        label = " Fatal: ";
        break;
    default:
        break;
    }

    // A message raised while writing (for example by the folder lookup) must
    // not re-enter and recurse.
    static thread_local bool writing = false;
    // A nested message is dropped. The flag is tested before the lock because the mutex is not
    // recursive: the same thread locking it again would deadlock. Being per thread, it makes other
    // threads wait instead of losing their messages.
    if (label && !writing) {
        writing = true;
        // Messages may come from any thread; one at a time keeps lines whole.
        static QMutex mutex;
        QMutexLocker locker(&mutex);
        QFile file(supportDirectory(true) + QStringLiteral("/protocol.log"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            QTextStream out(&file);
            // context.file is null in builds without message context, usual for release builds;
            // fromUtf8() turns that into an empty string.
            out << QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yy-hh:mm")) << label << message
                << ", " << QString::fromUtf8(context.file) << '\n';
        }
        writing = false;
    }

    // Reached even if the message was not written. The file was closed at the end of its block, so
    // the last line is not lost when abort() skips the normal cleanup.
    if (type == QtFatalMsg)
        std::abort();
}

// ---- Widget utilities ------------------------------------------------------

QWidget* App::findWidgetByClassName(const QString& className)
{
    QWidget* result = nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // className() includes the namespace, so a class from here is found as
        // "QMWidgets::MMessageBox".
        if (QString::fromLatin1(window->metaObject()->className()) == className) {
            result = window;
            break;
        }
        const QList<QWidget*> children = window->findChildren<QWidget*>();
        for (QWidget* child : children) {
            if (QString::fromLatin1(child->metaObject()->className()) == className) {
                result = child;
                break;
            }
        }
    }
    return result;
}

bool App::isDescendantOf(QWidget* widget, QObject* object)
{
    if (!widget || !object)
        return false;
    // Starts at the parent, so a widget does not count as its own descendant.
    for (QObject* parent = widget->parent(); parent; parent = parent->parent()) {
        if (parent == object)
            return true;
    }
    return false;
}

QPoint App::clickPoint(QWidget* widget, int x, int y)
{
    // A negative coordinate means the middle on that axis: for a 101 by 40 widget, (-1, 5) gives
    // (50, 5). The widget must not be null; simulateClick() checks that first.
    return QPoint(x < 0 ? widget->width() / 2 : x, y < 0 ? widget->height() / 2 : y);
}

void App::simulateClick(QWidget* widget, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    if (!widget)
        return;
    const QPoint point = clickPoint(widget, x, y);
    // Both events are only queued, press before release, so the click takes effect once the event
    // loop runs, after this call has returned.
    postMousePress(widget, point.x(), point.y(), button, buttons);
    postMouseRelease(widget, point.x(), point.y(), button, buttons);
}

void App::postMousePress(QObject* receiver, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The event queue takes ownership of posted events.
    QCoreApplication::postEvent(
        receiver, new QMouseEvent(QEvent::MouseButtonPress, QPointF(x, y), button, buttons, Qt::NoModifier));
}

void App::postMouseRelease(QObject* receiver, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QCoreApplication::postEvent(receiver,
        new QMouseEvent(QEvent::MouseButtonRelease, QPointF(x, y), button, buttons, Qt::NoModifier));
}

} // namespace QMWidgets
