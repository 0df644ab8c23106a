/*
 * Chooses the interface language and keeps three translators, for the toolkit, the libraries and
 * the application, in step with it. The first call of instance() picks the language from the
 * stored setting or the system locale and loads the files through setLanguage. Prefixes set after
 * that change nothing until reload() or setLanguage() runs again.
 */
#include "frame/TranslationsManager.h"

#include "frame/App.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QTranslator>

namespace QMWidgets {

namespace {

const QString languageKey = QStringLiteral("Language");

// The application object, when the running one is ours; the manager never
// fails, so without it the language is simply not stored.
App* frameApp()
{
    return qobject_cast<App*>(QCoreApplication::instance());
}

} // namespace

// The application object should exist before this runs, because initialLanguage reads the stored
// setting through it.
TranslationsManager::TranslationsManager()
    : QObject(nullptr)
    , m_qtTranslator(new QTranslator(this))
    , m_libsTranslator(new QTranslator(this))
    , m_appTranslator(new QTranslator(this))
{
    setLanguage(initialLanguage());
}

TranslationsManager* TranslationsManager::instance()
{
    // Made on the first language query and kept until the process ends.
    static TranslationsManager manager;
    return &manager;
}

QStringList TranslationsManager::supportedLanguages()
{
    return { QStringLiteral("de"), QStringLiteral("ru"), QStringLiteral("fr"), QStringLiteral("nl"),
        QStringLiteral("it"), QStringLiteral("pt"), QStringLiteral("es"), QStringLiteral("ko"),
        QStringLiteral("ja"), QStringLiteral("zh_CN"), QStringLiteral("zh_TW"), QStringLiteral("hi"),
        QStringLiteral("ar") };
}

// The exact case keeps region codes from matching: "en_DE" does not contain "de" and gives "en",
// while "de_AT" gives "de".
QString TranslationsManager::languageForText(const QString& text)
{
    for (const QString& code : supportedLanguages())
        if (text.contains(code, Qt::CaseSensitive))
            return code;
    return QStringLiteral("en");
}

QString TranslationsManager::initialLanguage()
{
    const QString systemName = QLocale::system().name();
    const App* app = frameApp();
    const QString stored = app ? app->setting(languageKey, systemName).toString() : systemName;
    return languageForText(stored);
}

// The order must match the translator list in setLanguage, which pairs the two by index. The
// toolkit and application prefixes are joined directly, so "x/" gives "x/Translations" and "x"
// gives "xTranslations"; the library path adds the slash itself.
QStringList TranslationsManager::translationFiles(const QString& code) const
{
    return { QStringLiteral(":/") + m_qtPrefix + QStringLiteral("Translations/qt_") + code,
        QStringLiteral(":/") + m_libsPrefix + QStringLiteral("/Translations/libs_") + code,
        QStringLiteral(":/") + m_appPrefix + QStringLiteral("Translations/")
            + QCoreApplication::applicationName() + QStringLiteral("_") + code };
}

void TranslationsManager::setLanguage(const QString& code)
{
    const QList<QTranslator*> translators { m_qtTranslator, m_libsTranslator, m_appTranslator };
    // Removing first keeps a translator from being installed twice and leaves English with the
    // untranslated source texts.
    for (QTranslator* translator : translators)
        QCoreApplication::removeTranslator(translator);

    if (code != QLatin1String("en")) {
        const QStringList files = translationFiles(code);
        // Qt searches the translator installed last first, so the application's texts win over
        // those of the libraries and the toolkit.
        for (int i = 0; i < translators.size(); ++i) {
            // A missing file leaves the translator empty; installed all the
            // same, it translates nothing.
            translators.at(i)->load(files.at(i));
            QCoreApplication::installTranslator(translators.at(i));
        }
    }

    m_language = code;
    QGuiApplication::setLayoutDirection(code == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // On the first query this still runs inside the constructor, so App::setLanguage must not call
    // instance(): re-entering the initialisation of a static is undefined.
    if (App* app = frameApp()) {
        app->setSetting(languageKey, code);
        app->setLanguage(code);
    }
}

QString TranslationsManager::language() const
{
    return m_language;
}

void TranslationsManager::reload()
{
    setLanguage(m_language);
}

void TranslationsManager::setAppPrefix(const QString& prefix)
{
    m_appPrefix = prefix;
}

void TranslationsManager::setLibsPrefix(const QString& prefix)
{
    m_libsPrefix = prefix;
}

void TranslationsManager::setQtPrefix(const QString& prefix)
{
    m_qtPrefix = prefix;
}

} // namespace QMWidgets
