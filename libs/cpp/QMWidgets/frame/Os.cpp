#include "frame/Os.h"

#include "BoundedFile.h"
#include "frame/GuardedDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace {

Os* theInstance = nullptr;

// A file manager that is started by the request may take a moment to answer.
const int showItemsTimeoutMs = 5000;

Os::ShowItemsCall& showItemsCall()
{
    static Os::ShowItemsCall call;
    return call;
}

Os::OpenUrlCall& openUrlCall()
{
    static Os::OpenUrlCall call;
    return call;
}

// Backslashes, line breaks and tabs are escaped in every string value of a
// desktop entry.
QString escapeDesktopString(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\t':
            escaped += QLatin1String("\\t");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

Os::Os()
    : QObject(nullptr)
{
    theInstance = this;
}

Os::~Os()
{
    if (theInstance == this)
        theInstance = nullptr;
}

Os* Os::instance()
{
    // Lives until the process ends, like the session it listens to.
    static Os os;
    return &os;
}

// ---- Log-off, suspend and resume -------------------------------------------

Os::MessageStep Os::nextMessageStep(bool suspended, const NativeMessage& message)
{
    if (message.message == EndSessionMessage)
        return { suspended, Notice::UserLogout };
    if (message.message == PowerBroadcastMessage) {
        if (message.wParam == PowerSuspendEvent && !suspended)
            return { true, Notice::SwitchToStandBy };
        if (message.wParam == PowerResumeAutomaticEvent && suspended)
            return { false, Notice::WakeUpFromStandBy };
    }
    return { suspended, Notice::None };
}

bool Os::nativeMessageFilter(const NativeMessage* message)
{
    Os* os = theInstance;
    if (!os || !message)
        return false;
    const MessageStep step = nextMessageStep(os->m_suspended, *message);
    os->m_suspended = step.suspended;
    switch (step.notice) {
    case Notice::UserLogout:
        emit os->atUserLogout();
        break;
    case Notice::SwitchToStandBy:
        emit os->atSwitchToStandBy();
        break;
    case Notice::WakeUpFromStandBy:
        emit os->atWakeUpFromStandBy();
        break;
    case Notice::None:
        break;
    }
    return false;
}

// ---- File manager ----------------------------------------------------------

QString Os::showInFolderPath(const QString& path)
{
    QString cleaned = path;
    cleaned.replace(QLatin1String("//"), QLatin1String("/"));
    return QDir::toNativeSeparators(cleaned);
}

bool Os::showItemsOverDBus(const QUrl& fileUrl)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList { QString::fromUtf8(fileUrl.toEncoded()) } << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, showItemsTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void Os::setShowItemsCall(const ShowItemsCall& call)
{
    showItemsCall() = call;
}

bool Os::showInFolder(const QString& path)
{
    const QString shown = showInFolderPath(path);
    const QUrl url = QUrl::fromLocalFile(QFileInfo(shown).absoluteFilePath());
    const ShowItemsCall& call = showItemsCall();
    if (call ? call(url) : showItemsOverDBus(url))
        return true;
    if (openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath())))
        return true;
    // A desktop without a file manager or URL handler: the user still learns
    // where the files are, instead of a click that does nothing.
    showPathMessage(QApplication::activeWindow(), QCoreApplication::applicationName(),
        tr("No file manager could be opened. The location is:"), QFileInfo(shown).absoluteFilePath());
    return false;
}

bool Os::openUrl(const QUrl& url)
{
    const OpenUrlCall& call = openUrlCall();
    return call ? call(url) : QDesktopServices::openUrl(url);
}

void Os::setOpenUrlCall(const OpenUrlCall& call)
{
    openUrlCall() = call;
}

bool Os::openAddress(const QString& address)
{
    // An action with no address set (a promoted app this build has none of).
    if (address.isEmpty())
        return false;
    const QUrl url(address, QUrl::TolerantMode);
    if (openUrl(url))
        return true;
    // As for a folder: the user learns the address instead of a click that
    // does nothing.
    const bool mail = url.scheme() == QLatin1String("mailto");
    showAddressMessage(QApplication::activeWindow(), QCoreApplication::applicationName(),
        mail ? tr("No e-mail program could be opened. The address is:")
             : tr("No web browser could be opened. The address is:"),
        address);
    return false;
}

QString Os::pathParagraph(const QString& path)
{
    const QString native = QDir::toNativeSeparators(path);
    const QChar separator = QDir::separator();
    // Names with the separator before each, the leading one kept with the first.
    QStringList pieces;
    int start = 0;
    for (int at = 1; at < native.size(); ++at) {
        if (native.at(at) == separator && native.at(at - 1) != separator) {
            pieces << native.mid(start, at - start);
            start = at;
        }
    }
    pieces << native.mid(start);
    QStringList lines;
    QString line;
    for (const QString& piece : std::as_const(pieces)) {
        if (!line.isEmpty() && line.size() + piece.size() > pathLineCharacters) {
            lines << line;
            line.clear();
        }
        line += piece;
    }
    lines << line;
    for (QString& each : lines)
        each = each.toHtmlEscaped();
    // Qt breaks a paragraph of preformatted text only at its line breaks.
    return QStringLiteral("<p style=\"white-space:pre\">") + lines.join(QStringLiteral("<br>"))
        + QStringLiteral("</p>");
}

// ---- File dialogs ----------------------------------------------------------

namespace {

QStringList runFileDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
    QFileDialog::Options options, QFileDialog::FileMode mode, QFileDialog::AcceptMode acceptMode)
{
    QMWidgets::GuardedDialog<QFileDialog> dialog(parent, caption, dir, filter);
    dialog->setFileMode(mode);
    dialog->setAcceptMode(acceptMode);
    dialog->setOptions(options);
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    return dialog->selectedFiles();
}

} // namespace

QString Os::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
    const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    if (!parent)
        return QFileDialog::getOpenFileName(nullptr, caption, dir, filter, selectedFilter, options);
    const QStringList files = runFileDialog(
        parent, caption, dir, filter, options, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
    return files.isEmpty() ? QString() : files.first();
}

QString Os::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
    const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    if (!parent)
        return QFileDialog::getSaveFileName(nullptr, caption, dir, filter, selectedFilter, options);
    const QStringList files
        = runFileDialog(parent, caption, dir, filter, options, QFileDialog::AnyFile, QFileDialog::AcceptSave);
    return files.isEmpty() ? QString() : files.first();
}

QStringList Os::getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
    const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    if (!parent)
        return QFileDialog::getOpenFileNames(nullptr, caption, dir, filter, selectedFilter, options);
    return runFileDialog(
        parent, caption, dir, filter, options, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
}

QString Os::getExistingDirectory(
    QWidget* parent, const QString& caption, const QString& dir, QFileDialog::Options options)
{
    if (!parent)
        return QFileDialog::getExistingDirectory(nullptr, caption, dir, options);
    const QStringList folders = runFileDialog(
        parent, caption, dir, QString(), options, QFileDialog::Directory, QFileDialog::AcceptOpen);
    return folders.isEmpty() ? QString() : folders.first();
}

// ---- Screen, auto-start, libraries -----------------------------------------

qreal Os::scaleFactor()
{
    return 1.0;
}

QString Os::autoStartFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/Glintwave.desktop");
}

QString Os::autoStartExecValue(const QString& programPath)
{
    // The program path is one quoted argument: inside the quotes ", `, $ and
    // \ take a backslash; the value as a whole is then a string (its own
    // backslash escapes) in which "%" starts a field code.
    QString argument = QStringLiteral("\"");
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            argument += QLatin1Char('\\');
        argument += c;
    }
    argument += QLatin1Char('"');
    return escapeDesktopString(argument).replace(QLatin1String("%"), QLatin1String("%%"));
}

bool Os::isAutoStart()
{
    // Asked on the GUI thread: a FIFO or a huge file put there answers "no"
    // at once rather than holding the window.
    QByteArray bytes;
    if (readRegularFile(autoStartFilePath(), maximumAutoStartFileBytes, bytes) != FileReadStatus::Ok)
        return false;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("Exec=")))
            return !line.mid(5).trimmed().isEmpty();
    }
    return false;
}

void Os::setAutoStart(bool on)
{
    const QString path = autoStartFilePath();
    if (!on) {
        QFile::remove(path);
        return;
    }
    // The program's own path rather than argv[0], which may be relative or a
    // bare name looked up in PATH.
    QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty() && !QCoreApplication::arguments().isEmpty())
        program = QFileInfo(QCoreApplication::arguments().first()).absoluteFilePath();
    if (program.isEmpty())
        return;

    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile would put a regular file in place of a folder, device or FIFO.
    if (!mayReplaceWithFile(path))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("Glintwave");
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << escapeDesktopString(name) << '\n'
        << "Exec=" << autoStartExecValue(program) << '\n'
        << "X-GNOME-Autostart-enabled=true\n";
    out.flush();
    file.commit();
}

QString Os::libraryFileName(const QString& name)
{
    return QStringLiteral("lib") + name + QStringLiteral(".so");
}

// The store review request lives in OsReview.cpp.
