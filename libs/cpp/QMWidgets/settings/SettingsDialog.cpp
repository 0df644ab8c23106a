#include "settings/SettingsDialog.h"

#include "BoundedFile.h"
#include "XmlGuard.h"
#include "frame/App.h"
#include "frame/GuardedDialog.h"
#include "frame/Os.h"
#include "frame/WidgetStyle.h"
#include "settings/SettingsWidget.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QHBoxLayout>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>

namespace QMWidgets {

namespace {

const QString settingsExtension = QStringLiteral(".kvsettings");

struct Registry {
    QMap<QString, QPointer<QWidget>> pages; // ordered by name: apply, save and load go this way
    QStringList names; // registration order: the tabs go this way
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

void forget(QObject* page)
{
    Registry& r = registry();
    for (auto it = r.pages.begin(); it != r.pages.end();) {
        if (it.value().isNull() || it.value().data() == page) {
            r.names.removeAll(it.key());
            it = r.pages.erase(it);
        } else {
            ++it;
        }
    }
}

QList<SettingsWidget*> pagesInNameOrder()
{
    QList<SettingsWidget*> pages;
    for (const QPointer<QWidget>& page : qAsConst(registry().pages))
        if (auto* settings = qobject_cast<SettingsWidget*>(page.data()))
            pages << settings;
    return pages;
}

// QMessageBox::warning keeps its box on the stack: the dialog going while
// the box is open would delete it twice.
void showFileWarning(QWidget* parent, const QString& title, const QString& text)
{
    GuardedDialog<QMessageBox> box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QCoreApplication::applicationName() + tr(" Settings"));
}

void SettingsDialog::registerPage(const QString& name, QWidget* page)
{
    Registry& r = registry();
    r.pages[name] = page;
    if (!r.names.contains(name))
        r.names << name;
    if (page)
        QObject::connect(page, &QObject::destroyed, &forget);
}

void SettingsDialog::applyAll()
{
    for (SettingsWidget* page : pagesInNameOrder())
        page->slotApply();
}

QStringList SettingsDialog::registeredNames()
{
    return registry().names;
}

QString SettingsDialog::settingsFilePath(const QString& chosenPath)
{
    return chosenPath.endsWith(settingsExtension, Qt::CaseSensitive) ? chosenPath
                                                                     : chosenPath + settingsExtension;
}

bool SettingsDialog::saveSettingsFile(const QString& filePath, QString* errorText)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("Settings"));
    document.appendChild(root);
    for (SettingsWidget* page : pagesInNameOrder())
        root.appendChild(page->save(document));

    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = tr("The settings could not be saved to %1: %2").arg(filePath, file.errorString());
        return false;
    }
    // UTF-8 whatever the locale, which is what the reader assumes without a declaration.
    file.write(document.toString(1).toUtf8());
    if (!file.commit()) {
        if (errorText)
            *errorText = tr("The settings could not be saved to %1: %2").arg(filePath, file.errorString());
        return false;
    }
    return true;
}

bool SettingsDialog::loadSettingsFile(const QString& filePath, QString* errorText)
{
    QByteArray bytes;
    switch (readRegularFile(filePath, maximumSettingsFileBytes, bytes)) {
    case FileReadStatus::Ok:
        break;
    case FileReadStatus::NotRegular:
        if (errorText)
            *errorText
                = tr("The settings file %1 could not be read: it is not a regular file.").arg(filePath);
        return false;
    case FileReadStatus::TooLarge:
        if (errorText)
            *errorText = tr("The file %1 holds no settings: it is larger than %2 MB.")
                             .arg(filePath)
                             .arg(maximumSettingsFileBytes / (1024 * 1024));
        return false;
    case FileReadStatus::Unreadable:
        if (errorText)
            *errorText = tr("The settings file %1 could not be read.").arg(filePath);
        return false;
    }
    // The DOM parser recurses once per level and expands every entity in
    // full, so the text is checked with a stream reader first.
    if (!isBoundedXml(bytes, maximumSettingsDepth)) {
        if (errorText)
            *errorText
                = tr("The file %1 holds no settings: it is no XML, nests too deep or declares entities.")
                      .arg(filePath);
        return false;
    }
    QDomDocument document;
    QString parseError;
    int line = 0;
    if (!document.setContent(bytes, &parseError, &line)) {
        if (errorText)
            *errorText
                = tr("The file %1 holds no settings (line %2: %3).").arg(filePath).arg(line).arg(parseError);
        return false;
    }
    const QDomElement root = document.documentElement();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        const QString tag = node.toElement().tagName();
        for (SettingsWidget* page : pagesInNameOrder())
            if (page->pageName() == tag)
                page->load(node);
    }
    return true;
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    if (!m_built) {
        buildContent();
        m_built = true;
    }
    QDialog::showEvent(event);
}

void SettingsDialog::buildContent()
{
    m_tabs = new QTabWidget(this);
    const Registry& r = registry();
    for (const QString& name : r.names)
        if (QWidget* page = r.pages.value(name))
            m_tabs->addTab(page, name);

    auto* ok = new QPushButton(tr("&Ok"));
    auto* apply = new QPushButton(tr("&Apply"));
    auto* cancel = new QPushButton(tr("&Cancel"));
    for (QPushButton* button : { ok, apply, cancel })
        setPushButtonStyle(button);
    auto* save = new QPushButton;
    auto* load = new QPushButton;
    setObjectNameAndToolTip(save, QStringLiteral("StorageBrowserSS"), tr("Save the Settings"));
    setObjectNameAndToolTip(load, QStringLiteral("StorageBrowserLS"), tr("Load the Settings"));
    setToolButtonStyle(save);
    setToolButtonStyle(load);

    connect(save, &QPushButton::clicked, this, &SettingsDialog::slotSaveSettings);
    connect(load, &QPushButton::clicked, this, &SettingsDialog::slotLoadSettings);
    connect(apply, &QPushButton::clicked, this, &SettingsDialog::slotApply);
    connect(ok, &QPushButton::clicked, this, &SettingsDialog::slotOk);
    connect(cancel, &QPushButton::clicked, this, &SettingsDialog::reject);

    auto* storage = new QHBoxLayout;
    storage->setContentsMargins(0, 0, 0, 0);
    storage->setSpacing(2);
    storage->addWidget(save);
    storage->addWidget(load);
    storage->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);
    layout->setSpacing(4);
    layout->addLayout(storage);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
}

void SettingsDialog::slotOk()
{
    applyAll();
    accept();
}

void SettingsDialog::slotApply()
{
    applyAll();
}

void SettingsDialog::slotSaveSettings()
{
    App* app = App::instance();
    const QString start = (app ? app->lastSaveFolder() : QString()) + QStringLiteral("/Settings.kvsettings");
    const QString chosen
        = Os::getSaveFileName(this, tr("Save Settings"), start, QStringLiteral("*.kvsettings"), nullptr, {});
    if (chosen.isEmpty())
        return;
    QString error;
    const bool saved = saveSettingsFile(settingsFilePath(chosen), &error);
    if (app)
        app->setLastSaveFolder(chosen);
    if (!saved)
        showFileWarning(this, tr("Save Settings"), error);
}

void SettingsDialog::slotLoadSettings()
{
    App* app = App::instance();
    const QString chosen = Os::getOpenFileName(this, tr("Load Settings"),
        app ? app->lastOpenFolder() : QString(), QStringLiteral("*.kvsettings"), nullptr, {});
    if (chosen.isEmpty())
        return;
    QString error;
    const bool loaded = loadSettingsFile(chosen, &error);
    if (app)
        app->setLastOpenFolder(chosen);
    if (!loaded)
        showFileWarning(this, tr("Load Settings"), error);
}

} // namespace QMWidgets
