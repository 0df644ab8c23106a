#pragma once

#include <QDate>
#include <QFileDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

// The services that differ between operating systems: showing a file in the
// file manager, the file dialogs, the screen scale factor, the entry that
// starts the program at login and notice of log-off, suspend and resume.
class Os : public QObject {
    Q_OBJECT

public:
    // A window message as the system delivers it: its number and its first
    // parameter. Our own record, so the state machine below is portable.
    struct NativeMessage {
        quint32 message = 0;
        quintptr wParam = 0;
        quintptr lParam = 0;
    };

    enum : quint32 { EndSessionMessage = 0x16, PowerBroadcastMessage = 0x218 };
    enum : quintptr { PowerSuspendEvent = 4, PowerResumeAutomaticEvent = 0x12 };

    enum class Notice { None, UserLogout, SwitchToStandBy, WakeUpFromStandBy };
    struct MessageStep {
        bool suspended;
        Notice notice;
    };
    // What one message does to the suspended flag and which signal it gives.
    static MessageStep nextMessageStep(bool suspended, const NativeMessage& message);

    static Os* instance();
    // Feeds a message to the instance, if there is one; always false, so the
    // message is processed normally.
    static bool nativeMessageFilter(const NativeMessage* message);

    // Shows the item selected in the file manager; when the file manager
    // cannot be asked, opens the folder that holds it instead; when that
    // fails too, tells the user the path (false then).
    static bool showInFolder(const QString& path);
    // The path as the file manager gets it: every "//" becomes "/" (one pass
    // from the left), then native separators.
    static QString showInFolderPath(const QString& path);
    // The request to the file manager (the freedesktop FileManager1 ShowItems
    // call on the session bus); true when it was answered without error.
    static bool showItemsOverDBus(const QUrl& fileUrl);
    // Replaces that request, for tests; an empty function restores it.
    using ShowItemsCall = std::function<bool(const QUrl& fileUrl)>;
    static void setShowItemsCall(const ShowItemsCall& call);

    // Opens the address with the user's handler for it (QDesktopServices);
    // true when a handler took it.
    static bool openUrl(const QUrl& url);
    // Replaces the handler lookup, for tests; an empty function restores it.
    using OpenUrlCall = std::function<bool(const QUrl& url)>;
    static void setOpenUrlCall(const OpenUrlCall& call);

    // Opens a web or mail address (a link, a share, a page of the maker's)
    // with the user's handler for it; where none takes it, tells the user
    // the address, as showInFolder() tells a path (false then).
    static bool openAddress(const QString& address);

    // Where nothing could open a file or folder: a message that names its
    // path in text the user can select and copy.
    static void showPathMessage(
        QWidget* parent, const QString& title, const QString& text, const QString& path);
    // The same for an address nothing could open.
    static void showAddressMessage(
        QWidget* parent, const QString& title, const QString& text, const QString& address);
    // A path (native separators) for a message, as a paragraph of its own
    // that is never broken inside a name (at a hyphen, or after the leading
    // separator): a long path is broken after separators only, into lines
    // of at most pathLineCharacters where its names allow.
    static QString pathParagraph(const QString& path);
    static constexpr int pathLineCharacters = 72;

    static QString getOpenFileName(QWidget* parent = nullptr, const QString& caption = QString(),
        const QString& dir = QString(), const QString& filter = QString(), QString* selectedFilter = nullptr,
        QFileDialog::Options options = QFileDialog::Options());
    static QString getSaveFileName(QWidget* parent = nullptr, const QString& caption = QString(),
        const QString& dir = QString(), const QString& filter = QString(), QString* selectedFilter = nullptr,
        QFileDialog::Options options = QFileDialog::Options());
    static QStringList getOpenFileNames(QWidget* parent = nullptr, const QString& caption = QString(),
        const QString& dir = QString(), const QString& filter = QString(), QString* selectedFilter = nullptr,
        QFileDialog::Options options = QFileDialog::Options());
    static QString getExistingDirectory(QWidget* parent = nullptr, const QString& caption = QString(),
        const QString& dir = QString(), QFileDialog::Options options = QFileDialog::ShowDirsOnly);

    // Screen coordinates are device pixels here.
    static qreal scaleFactor();

    // The auto-start entry is an XDG autostart file for the program.
    static bool isAutoStart();
    static void setAutoStart(bool on);
    static QString autoStartFilePath();
    // An entry is a handful of short lines; the program's path, escaped,
    // is the longest of them.
    static constexpr qint64 maximumAutoStartFileBytes = 64 * 1024;
    // The Exec= value that starts the program at the given path.
    static QString autoStartExecValue(const QString& programPath);

    static QString libraryFileName(const QString& name);

    // The rationed rating question after real work (at most once per run,
    // on the first request and then every second call, three times a year).
    static void requestReview(bool force);
    static void showRateReminder();
    static bool isReviewLimitReached();
    static int remainingReviewRequests();
    static void setReviewRequestInterval(const int& interval);
    static int requestedReviewsCalls();
    static int requestedReviewsCount();
    static QDate lastReviewRequestDate();
    // Whether this run has asked already; tests start each case afresh.
    static bool reviewAskedInThisRun();
    static void setReviewAskedInThisRun(bool asked);

signals:
    void atSwitchToStandBy();
    void atWakeUpFromStandBy();
    void atUserLogout();
    void atWorkspaceChanged();

private:
    Os();
    ~Os() override;

    bool m_suspended = false;
};
