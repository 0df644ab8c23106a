/*
 * Tests how the translations manager picks a language, stores it in the application's settings,
 * sets the layout direction and installs translators. One application and one manager instance
 * serve all tests, so the order matters: the constructor fixes the system locale, initTestCase()
 * creates the application, cleanup() puts the language back after each test, and cleanupTestCase()
 * destroys the application. A test that changes other manager state, such as the path prefixes,
 * has to restore it itself.
 */
#include "TestSupport.h"
#include "frame/App.h"
#include "frame/TranslationsManager.h"

#include <QLocale>
#include <QTranslator>

#include <memory>

using QMWidgets::TranslationsManager;

class TestTranslationsManager : public QObject {
    Q_OBJECT
public:
    // LC_ALL outranks LANG and the single LC_ variables, so the locale of the machine cannot show
    // through in the tests.
    TestTranslationsManager()
    {
        // The system locale is read once, before the application exists.
        qputenv("LC_ALL", "de_DE.UTF-8");
    }

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void firstRunTakesSystemLocale();
    void languageForText_data();
    void languageForText();
    void storedSettingWins();
    void layoutDirection_data();
    void layoutDirection();
    void translatorsInstalledExceptForEnglish();
    void translationFiles();

private:
    bool translatorsInstalled(bool reinstall);

    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // members rather than locals of initTestCase().
    int m_argc = 1;
    char m_name[32] = "tst_translationsmanager";
    char* m_argv[2] = { m_name, nullptr };
    // Declared after the arguments, so it is destroyed before them should cleanupTestCase() not
    // have run.
    std::unique_ptr<QMWidgets::App> m_app;
};

void TestTranslationsManager::initTestCase()
{
    m_app = std::make_unique<QMWidgets::App>(m_argc, m_argv);
    // Checks the starting point itself: the forced locale is in effect and no language is stored
    // yet.
    QCOMPARE(QLocale::system().name(), QStringLiteral("de_DE"));
    QVERIFY(!m_app->setting(QStringLiteral("Language")).isValid());
}

// Back where the manager's first query leaves it, with no language chosen
// before: each function then finds what a fresh process shows.
void TestTranslationsManager::cleanup()
{
    // Removing the stored value comes first, because initialLanguage() prefers it to the system
    // locale and would otherwise return the last test's language. setLanguage() then stores "de"
    // anew.
    m_app->settings()->remove(QStringLiteral("Glintwave/Language"));
    TranslationsManager::instance()->setLanguage(TranslationsManager::initialLanguage());
}

void TestTranslationsManager::cleanupTestCase()
{
    // For English the translators are not left installed, so the application goes away without
    // them.
    TranslationsManager::instance()->setLanguage(QStringLiteral("en"));
    m_app.reset();
}

void TestTranslationsManager::firstRunTakesSystemLocale()
{
    TranslationsManager* manager = TranslationsManager::instance();
    QCOMPARE(TranslationsManager::instance(), manager);
    QCOMPARE(manager->language(), QStringLiteral("de"));
    // Asking for the language has also stored it: "de_DE" from the system was reduced to "de" and
    // written to the settings.
    QCOMPARE(m_app->setting(QStringLiteral("Language")).toString(), QStringLiteral("de"));
    QCOMPARE(m_app->language(), QStringLiteral("de"));
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

void TestTranslationsManager::languageForText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::newRow("de_DE") << "de_DE"
                           << "de";
    // The region AR must not turn Spanish into Arabic.
    QTest::newRow("es before ar") << "es_AR"
                                  << "es";
    QTest::newRow("ar_EG") << "ar_EG"
                           << "ar";
    // Chinese is matched only together with a known region, so zh_HK gets the fallback "en" and
    // not one of the two Chinese codes.
    QTest::newRow("zh_HK unsupported") << "zh_HK"
                                       << "en";
    QTest::newRow("zh_TW") << "zh_TW"
                           << "zh_TW";
    QTest::newRow("zh_CN") << "zh_CN"
                           << "zh_CN";
    // Unlike Chinese, Portuguese loses its region: pt_BR becomes plain "pt".
    QTest::newRow("pt_BR") << "pt_BR"
                           << "pt";
    QTest::newRow("hi_IN") << "hi_IN"
                           << "hi";
    QTest::newRow("ja_JP") << "ja_JP"
                           << "ja";
    QTest::newRow("ko_KR") << "ko_KR"
                           << "ko";
    QTest::newRow("nl_BE") << "nl_BE"
                           << "nl";
    QTest::newRow("it_CH") << "it_CH"
                           << "it";
    QTest::newRow("ru_RU") << "ru_RU"
                           << "ru";
    QTest::newRow("fr code") << "fr"
                             << "fr";
    QTest::newRow("upper case is not matched") << "DE_DE"
                                               << "en";
    QTest::newRow("EN_US") << "EN_US"
                           << "en";
    QTest::newRow("C locale") << "C"
                              << "en";
    QTest::newRow("empty") << ""
                           << "en";
}

void TestTranslationsManager::languageForText()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QCOMPARE(TranslationsManager::languageForText(text), code);
}

void TestTranslationsManager::storedSettingWins()
{
    // The stored text goes through the same matching as a locale name, so es_AR is read as "es".
    m_app->setSetting(QStringLiteral("Language"), QStringLiteral("es_AR"));
    QCOMPARE(TranslationsManager::initialLanguage(), QStringLiteral("es"));
    m_app->setSetting(QStringLiteral("Language"), QStringLiteral("zh_HK"));
    // A stored but unsupported language gives "en", not the system's "de"; the system locale
    // counts only when nothing is stored.
    QCOMPARE(TranslationsManager::initialLanguage(), QStringLiteral("en"));
    m_app->settings()->remove(QStringLiteral("Glintwave/Language"));
    QVERIFY(!m_app->setting(QStringLiteral("Language")).isValid());
    QCOMPARE(TranslationsManager::initialLanguage(), QStringLiteral("de"));
    // reload() finds no stored language, works it out again and writes it back.
    TranslationsManager::instance()->reload();
    QCOMPARE(m_app->setting(QStringLiteral("Language")).toString(), QStringLiteral("de"));
}

void TestTranslationsManager::layoutDirection_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("ar") << "ar" << Qt::RightToLeft;
    QTest::newRow("en") << "en" << Qt::LeftToRight;
    QTest::newRow("fr") << "fr" << Qt::LeftToRight;
    // setLanguage() takes its argument as it stands, without languageForText(): "ar_EG" is kept
    // unchanged and does not count as right-to-left Arabic.
    QTest::newRow("ar_EG is not a code") << "ar_EG" << Qt::LeftToRight;
}

void TestTranslationsManager::layoutDirection()
{
    QFETCH(QString, code);
    QFETCH(Qt::LayoutDirection, direction);
    // Start from the other direction so a missing change shows.
    QGuiApplication::setLayoutDirection(direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
    TranslationsManager::instance()->setLanguage(code);
    QCOMPARE(QGuiApplication::layoutDirection(), direction);
    QCOMPARE(TranslationsManager::instance()->language(), code);
    QCOMPARE(m_app->language(), code);
    QCOMPARE(m_app->setting(QStringLiteral("Language")).toString(), code);
}

// Whether all three translators are installed (removing them tells);
// installs them again when asked.
bool TestTranslationsManager::translatorsInstalled(bool reinstall)
{
    // The translators are children of the manager, one for each of the three files that
    // translationFiles() lists.
    const auto translators = TranslationsManager::instance()->findChildren<QTranslator*>();
    if (translators.size() != 3)
        return false;
    bool all = true;
    // removeTranslator() returns true only for an installed translator. It stands before the && so
    // that it runs for each one, even after a failure.
    for (QTranslator* translator : translators)
        all = QCoreApplication::removeTranslator(translator) && all;
    if (reinstall)
        TranslationsManager::instance()->reload();
    return all;
}

void TestTranslationsManager::translatorsInstalledExceptForEnglish()
{
    TranslationsManager* manager = TranslationsManager::instance();
    manager->setLanguage(QStringLiteral("fr"));
    QVERIFY(translatorsInstalled(true));
    manager->setLanguage(QStringLiteral("ru"));
    QVERIFY(translatorsInstalled(true));
    manager->setLanguage(QStringLiteral("en"));
    // Nothing is to be reinstalled for English, hence false; the next setLanguage() starts from
    // the cleared state.
    QVERIFY(!translatorsInstalled(false));
    // No translation files are shipped: texts stay as written.
    manager->setLanguage(QStringLiteral("de"));
    QCOMPARE(QCoreApplication::translate("QMWidgets::MMessageBox", "Cancel"), QStringLiteral("Cancel"));
}

void TestTranslationsManager::translationFiles()
{
    TranslationsManager* manager = TranslationsManager::instance();
    // The application name becomes part of the third file name, as in Glintwave_fr.
    QCoreApplication::setApplicationName(QStringLiteral("Glintwave"));
    // The order is Qt, library, application. The library path has a double slash because the
    // manager puts a slash after that prefix, even an empty one.
    QCOMPARE(manager->translationFiles(QStringLiteral("fr")),
        (QStringList { QStringLiteral(":/Translations/qt_fr"), QStringLiteral("://Translations/libs_fr"),
            QStringLiteral(":/Translations/Glintwave_fr") }));
    // The Qt and application prefixes bring their own trailing slash, while "libs" goes without:
    // all three then give paths of the form :/prefix/Translations/name.
    manager->setQtPrefix(QStringLiteral("qt/"));
    manager->setLibsPrefix(QStringLiteral("libs"));
    manager->setAppPrefix(QStringLiteral("app/"));
    QCOMPARE(manager->translationFiles(QStringLiteral("zh_TW")),
        (QStringList { QStringLiteral(":/qt/Translations/qt_zh_TW"),
            QStringLiteral(":/libs/Translations/libs_zh_TW"),
            QStringLiteral(":/app/Translations/Glintwave_zh_TW") }));
    // cleanup() resets only the language, so the prefixes of the shared manager are emptied here.
    manager->setQtPrefix(QString());
    manager->setLibsPrefix(QString());
    manager->setAppPrefix(QString());
}

// The test class creates the application itself, after its constructor has set the locale.
GW_TEST_MAIN_NOAPP(TestTranslationsManager)
#include "tst_translationsmanager.moc"
