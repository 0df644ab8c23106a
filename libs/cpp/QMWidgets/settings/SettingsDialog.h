#pragma once

#include <QDialog>

class QTabWidget;

namespace QMWidgets {

// A settings dialog made of the pages registered under a name in one
// process-wide registry: a tab per name (in registration order), apply, and
// save or load all pages as one ".kvsettings" XML file (pages in name order).
//
// The registry does not own its pages: the tab widget does once a dialog
// shows them. A destroyed page leaves the registry, so applying or saving
// after its dialog has gone touches nothing freed.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget* parent = nullptr);

    // Registering a name again replaces its page; the name keeps its one tab.
    static void registerPage(const QString& name, QWidget* page);
    static void applyAll();

    // The registered names in tab order.
    static QStringList registeredNames();

    // The file a chosen path stands for: ".kvsettings" is appended unless the
    // path already ends with it (in lower case).
    static QString settingsFilePath(const QString& chosenPath);

    // Writes every page into the file, whole or not at all: a failed write
    // keeps the old file, and nothing but a regular file is replaced. False
    // with a reason in errorText when it fails. Characters XML cannot hold
    // (most C0 controls) are escaped, so every value reads back as it was.
    static bool saveSettingsFile(const QString& filePath, QString* errorText = nullptr);
    // A settings file is a few pages of a few values each: a larger file, or
    // one nested deeper, is no settings file and is not parsed.
    static constexpr qint64 maximumSettingsFileBytes = 4 * 1024 * 1024;
    static constexpr int maximumSettingsDepth = 32;

    // Hands the file's elements to the pages of the same name. A file that
    // cannot be read, is no regular file, is larger than
    // maximumSettingsFileBytes, nests deeper than maximumSettingsDepth,
    // declares entities, has an element of more attributes than the XML
    // guard allows or is no XML changes no page and gives false.
    static bool loadSettingsFile(const QString& filePath, QString* errorText = nullptr);

    QTabWidget* tabWidget() const { return m_tabs; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void slotOk();
    void slotApply();
    void slotLoadSettings();
    void slotSaveSettings();

private:
    void buildContent();

    bool m_built = false;
    QTabWidget* m_tabs = nullptr;
};

} // namespace QMWidgets
