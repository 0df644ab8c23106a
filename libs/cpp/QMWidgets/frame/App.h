#pragma once

#include <QApplication>
#include <QDate>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSettings;

namespace QMWidgets {

class BlenderWidget;
class HelpDialog;

// Discards every message; the product installs it so Qt's chatter never
// reaches the user's terminal or log.
void nullMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The application object of every program built on the frame: owns the
// settings store, the folders, the language, the web links, the reminder
// state and the main widget, and turns application events into signals.
class App : public QApplication {
    Q_OBJECT

public:
    App(int& argc, char** argv, const QString& organisation = QStringLiteral("Tarnvel"),
        const QString& application = QStringLiteral("Glintwave"));
    ~App() override;

    // Null when the running application object is not an App (a program that
    // uses a widget of the library under a plain QApplication): callers fall
    // back to their defaults then.
    static App* instance();
    static void addStartupFunction(void (*function)());

    // Construction, credits and the last used folders
    QSettings* settings() const;
    bool isFirstRun() const;
    QString resourcesPath() const;
    QString aboutText() const;
    void setAboutText(const QString& text);
    void appendAboutText(const QString& text);
    QString lastOpenFolder() const;
    void setLastOpenFolder(const QString& filePath);
    QString lastSaveFolder() const;
    void setLastSaveFolder(const QString& filePath);

    // Settings store
    QVariant setting(const QString& key, const QVariant& def = QVariant()) const;
    void setSetting(const QString& key, const QVariant& value);
    void setSettingsKeysUnprefixed(bool unprefixed);
    bool isFirstStart();
    void beginSettingsGroup(const QString& prefix);
    void endSettingsGroup();
    QStringList settingsChildKeys() const;

    // Folders. They read nothing of the object but the organisation and
    // application names, so they are static and may be called either way.
    static QString workDirectory(bool create);
    static QString downloadsDirectory(bool create);
    static QString dataDirectory(bool create);
    static QString cachesDirectory(bool create);
    static QString supportDirectory(bool create);
    static QString documentsDirectory(bool create);
    static QString picturesDirectory(bool create);
    static QString musicDirectory(bool create);
    static QString moviesDirectory(bool create);
    static void ensureFolder(const QString& path);
    static bool copyFileIfMissing(
        const QString& source, const QString& folder, const QString& name = QString());
    bool copyToSupportDirectory(const QString& source, const QString& name);
    void printDirectories();
    static QString dateFormat();
    QString bundleIdentifier();
    static bool isAutoUpdateEnabled();

    // Events, main widget and screen
    bool event(QEvent* event) override;
    bool notify(QObject* receiver, QEvent* event) override;
    bool isInactive() const;
    void setBlendMainWidget(QWidget* widget);
    QWidget* mainWidget() const;

    static qreal devicePixelRatio();
    static QSize desktopSize();
    static bool isSmallScreen();
    static bool isSmallScreen(const QSize& desktop);
    static int screenShortSide();
    static int screenShortSide(const QSize& desktop);
    static int desktopShortSide();
    static int screenLongSide();
    static int screenLongSide(const QSize& desktop);
    static bool isLandscape();
    static bool isPortrait();

    static QString buildDateText();
    static QString buildDateText(const QString& compilerDate);
    static QDate buildDate();

    QString language() const;
    void setLanguage(const QString& code);

    static void installSilentMessageHandler();
    static void installLogFileMessageHandler();
    static void installDefaultMessageHandler();
    static void logFileMessageHandler(
        QtMsgType type, const QMessageLogContext& context, const QString& message);

    static QWidget* findWidgetByClassName(const QString& className);
    static bool isDescendantOf(QWidget* widget, QObject* object);
    static void simulateClick(
        QWidget* widget, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons);
    static void postMousePress(
        QObject* receiver, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons);
    static void postMouseRelease(
        QObject* receiver, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons);
    static QPoint clickPoint(QWidget* widget, int x, int y);

public slots:
    void slotSetBlendMainWidget(bool on);

signals:
    void mouseButtonPress();
    void applicationActivated();
    void applicationDeactivated();
    void applicationExposed();
    void dockClicked();
    void fileOpenRequest(const QString& strFile);

    // ---- Links, editions and web actions ----------------------------------
private:
    void initStoreProductIds();

public:
    void setWebSite(const QString& url);
    void setWebPage(const QString& url);
    QString webPage() const;
    void setWebPageName(const QString& name);
    void setSocialLinks(const QString& name);
    QString facebookLink() const;
    void setFacebookLink(const QString& link);
    QString twitterLink() const;
    void setTwitterLink(const QString& link);
    QString vkontakteLink() const;
    void setVkontakteLink(const QString& link);
    void setPrivacyPolicyUrl(const QString& url);
    QString privacyPolicyUrl() const;
    void setPromotedApp(const QString& first, const QString& second);
    void setPromotedAppLink(const QString& link);
    virtual bool hasPromotedApp() const;
    void setDisplayName(const QString& name);
    QString displayName() const;
    void setLanguages(const QStringList& languages);
    bool isLanguageSupported(const QString& code) const;
    QString languageFolder() const;
    bool noExternalLinks() const;
    void setNoExternalLinks(bool on);
    bool isIndependentEdition() const;
    static bool isStoreEdition();
    virtual QString appStoreUrl(const QString& url) const;
    QString storeProductId(const QString& key) const;
    QString ownStoreProductId() const;
    static QString windowsVersionName();
    QString siteAddress() const;
    QString secureSiteAddress() const;
    QString regionalSiteAddress() const;

public slots:
    void slotShowPrivacyPolicy();
    void slotContactUs();
    void slotTellFriend();
    void slotRateApp();
    void slotSupportPage();
    void slotGoToPromotedApp();
    virtual void slotShowMoreApps();
    // ---- end of links, editions and web actions ---------------------------

    // ---- Reminders --------------------------------------------------------
public:
    void setReminder(int interval, int kinds);
    void setRateReminder(int interval);
    void setTellReminder(int interval);
    void setJoinReminder(int interval);
    void setReminderInterval(int interval);
    void setReminderDelay(int milliseconds);
    // The reminder kind (1 rate, 2 tell, 4 join) that a set of kinds stands
    // for, given the random number drawn for a choice between kinds.
    static int reminderKindFor(int kinds, quint32 randomValue, bool storeEdition);
public slots:
    // Public, unlike the other reminder slots, so the application menu can
    // connect to it.
    void slotImmediatelyRate();
private slots:
    void slotCallRateReminderInternal();
    void slotCallRateReminder();
    void slotCallTellReminder();
    void slotCallJoinReminder();

private:
    int runReminderDialog(int kind);
    void actOnReminderAnswer(int answer);
    // ---- end of reminders -------------------------------------------------

    // ---- Dialog slots -----------------------------------------------------
public:
    void setHelpImages(const QStringList& images);
    void setHelpVideoUrl(const QString& url);
    QString helpVideoUrl() const;
    // When the user wants the help on start, it comes this long after the
    // call; tests shorten the wait.
    static void showHelpOnStart();
    static constexpr int defaultHelpOnStartDelayMs = 500;
    static void setHelpOnStartDelay(int ms);
    void initStartCount();
public slots:
    void slotHelp();
    void slotAbout();
    void slotShareApp();
    void slotJoin();
    void slotShowCssEditor();
    virtual void slotCheckUpdate();
private slots:
    void slotStartCount();
    // ---- end of dialog slots ----------------------------------------------

private:
    bool checkFirstRun();
    QString fullSettingsKey(const QString& key) const;

protected:
    bool m_inactive = false;
    QSettings* m_settings = nullptr;
    QString m_language = QStringLiteral("en");
    QString m_lastOpenFolder;
    QString m_lastSaveFolder;
    int m_reminderInterval = 10;
    int m_reminderDelay = 4000;
    QPointer<HelpDialog> m_helpDialog;
    QStringList m_helpImages;
    QString m_helpVideoUrl;
    QString m_promotedAppName;
    QString m_promotedAppText;
    QString m_promotedAppLink;
    QString m_webSite;
    int m_reminderKind = 0;
    QString m_facebookLink;
    QString m_twitterLink;
    QString m_vkontakteLink;
    bool m_keysUnprefixed = false;
    // Guarded: the main page is destroyed before the application object, and
    // the overlay goes with it.
    QPointer<QWidget> m_mainWidget;
    QPointer<BlenderWidget> m_blender;
    QString m_webPage;
    QString m_resourcesPath;
    bool m_noExternalLinks = false;
    QString m_aboutText;
    QString m_displayName;
    QStringList m_languages;
    QString m_privacyPolicyUrl;
    bool m_firstRun = false;
    QMap<QString, QString> m_storeProductIds;
    bool m_independentEdition = false;
};

} // namespace QMWidgets
