#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTranslator;

namespace QMWidgets {

// Decides the user-interface language once per process and installs the
// translations of the toolkit, the libraries and the application for it.
// The rest of the program reads the language from the application object.
class TranslationsManager : public QObject {
    Q_OBJECT

public:
    static TranslationsManager* instance();

    void setLanguage(const QString& code);
    QString language() const;
    void reload();

    // Resource folder prefixes; they take effect at the next setLanguage or reload.
    void setAppPrefix(const QString& prefix);
    void setLibsPrefix(const QString& prefix);
    void setQtPrefix(const QString& prefix);

    // The supported codes in the order they are tried.
    static QStringList supportedLanguages();
    // The first supported code that occurs anywhere in the text (exact case),
    // or "en".
    static QString languageForText(const QString& text);
    // What construction chooses: the stored setting "Language", else the
    // system locale's name, reduced by languageForText.
    static QString initialLanguage();
    // Where the toolkit, library and application translations for a code are
    // looked up (without the .qm suffix).
    QStringList translationFiles(const QString& code) const;

private:
    TranslationsManager();

    QTranslator* m_qtTranslator;
    QTranslator* m_libsTranslator;
    QTranslator* m_appTranslator;
    QString m_language;
    QString m_appPrefix;
    QString m_libsPrefix;
    QString m_qtPrefix;
};

} // namespace QMWidgets
