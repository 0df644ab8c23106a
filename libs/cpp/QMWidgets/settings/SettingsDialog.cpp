/*
 * Keeps a program-wide registry of settings pages, shows them as tabs, and saves them to or loads
 * them from an XML file. Pages register by name before the dialog is first shown, because the tabs
 * are built once, at that moment; apply, save and load work on the registry, not on the tabs.
 * Saving escapes the characters XML cannot hold. Loading checks size and structure before the DOM
 * parser runs, undoes the escapes and hands each element to the page of that name.
 */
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

// Both members must hold the same names: registerPage adds to both and forget removes from both.
// The registry does not own the pages; a QPointer turns null when its page is destroyed.
struct Registry {
    QMap<QString, QPointer<QWidget>> pages; // ordered by name: apply, save and load go this way
    QStringList names; // registration order: the tabs go this way
};

// The static is built at its first use, so a page can register without regard to the order of
// initialisation.
Registry& registry()
{
    static Registry instance;
    return instance;
}

void forget(QObject* page)
{
    Registry& r = registry();
    for (auto it = r.pages.begin(); it != r.pages.end();) {
        // Qt clears QPointers before it emits destroyed(), so the dying page is normally found
        // here as a null entry. If another live page has meanwhile taken over the name, its entry
        // matches neither test and stays.
        if (it.value().isNull() || it.value().data() == page) {
            // The name has to go first, since erase() invalidates the iterator that supplies the
            // key.
            r.names.removeAll(it.key());
            it = r.pages.erase(it);
        } else {
            ++it;
        }
    }
}

// A page that is not a SettingsWidget gets a tab but is left out here, so it is not applied, saved
// or loaded; null entries drop out in the same cast. The list holds plain pointers, so no page may
// be deleted while a caller walks it.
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

// XML 1.0 cannot hold the C0 controls other than tab, line feed and
// carriage return, not even as character references, nor U+FFFE, U+FFFF or
// half of a surrogate pair: written as they are, the file would never load
// again. An element whose texts or attribute values hold any of them carries
// this attribute, and in its texts and values a doubled backslash stands for
// a backslash, and a backslash, "u" and four hexadecimal digits for such a
// character. Everything else is written as it is, so a file without them
// reads as it always did, and an older reader still loads a file with them,
// seeing the escapes.
const QString escapedMarker = QStringLiteral("kvsettings-escaped");

// Judges the UTF-16 unit at i, which must be a valid index. A surrogate is tested against its
// neighbour, so both halves of a proper pair pass: D83D followed by DE00 is writable, D83D
// followed by "a" or by the end of the text is not.
bool isUnwritable(const QString& text, int i)
{
    const QChar c = text.at(i);
    const ushort code = c.unicode();
    if (code < 0x20)
        return code != 0x9 && code != 0xA && code != 0xD;
    if (code == 0xFFFE || code == 0xFFFF)
        return true;
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

bool holdsUnwritable(const QString& text)
{
    for (int i = 0; i < text.size(); ++i)
        if (isUnwritable(text, i))
            return true;
    return false;
}

QString escaped(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\'))
            result += QLatin1String("\\\\");
        else if (isUnwritable(text, i))
            result += QStringLiteral("\\u%1").arg(text.at(i).unicode(), 4, 16, QLatin1Char('0'));
        else
            result += text.at(i);
    }
    return result;
}

QString unescaped(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
            // Tested before the "u" form, and both backslashes are consumed together, so the
            // second one cannot begin an escape of its own.
            if (text.at(i + 1) == QLatin1Char('\\')) {
                result += QLatin1Char('\\');
                ++i;
                continue;
            }
            bool isNumber = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&isNumber, 16);
            // With the backslash at i the last digit stands at i + 5, hence the bound i + 6; mid()
            // alone would accept fewer digits at the end of the text. Adding 5, and one more by
            // the loop, steps over all six characters.
            if (text.at(i + 1) == QLatin1Char('u') && i + 6 <= text.size() && isNumber) {
                result += QChar(code);
                i += 5;
                continue;
            }
        }
        // A backslash that begins neither form is kept as it stands.
        result += text.at(i);
    }
    return result;
}

// The texts and attribute values of `element` itself, not of its children.
template <class Change> void changeOwnValues(QDomElement& element, const Change& change)
{
    // QDom objects are handles to shared nodes, so the values set below change the document
    // itself. The marker is skipped, as it is not part of a page's data.
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        QDomAttr attribute = attributes.item(i).toAttr();
        if (attribute.name() != escapedMarker)
            attribute.setValue(change(attribute.value()));
    }
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
        if (child.isText() || child.isCDATASection())
            child.setNodeValue(change(child.nodeValue()));
}

// The first pass returns the values unchanged and just notes whether one is unwritable. If so, the
// second escapes all texts and values of the element, even the harmless ones, because the marker
// speaks for the whole element and their backslashes will be halved on loading. Children are
// judged separately and carry their own marker.
void escapeUnwritable(QDomElement element)
{
    bool unwritable = false;
    changeOwnValues(element, [&unwritable](const QString& value) {
        unwritable = unwritable || holdsUnwritable(value);
        return value;
    });
    if (unwritable) {
        changeOwnValues(element, &escaped);
        element.setAttribute(escapedMarker, QStringLiteral("1"));
    }
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        escapeUnwritable(child);
}

void unescapeUnwritable(QDomElement element)
{
    // Without the marker nothing was doubled, so the element must be left alone: a network path
    // beginning with two backslashes would otherwise lose one. The marker is removed so that the
    // pages do not see it.
    if (element.attribute(escapedMarker) == QLatin1String("1")) {
        element.removeAttribute(escapedMarker);
        changeOwnValues(element, &unescaped);
    }
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        unescapeUnwritable(child);
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QCoreApplication::applicationName() + tr(" Settings"));
}

// A second page under a known name replaces the first and keeps its place in the tab order.
// Registering does not take ownership.
void SettingsDialog::registerPage(const QString& name, QWidget* page)
{
    Registry& r = registry();
    r.pages[name] = page;
    if (!r.names.contains(name))
        r.names << name;
    // Drops the entry when the page is destroyed, whoever deletes it; a page registered under
    // several names loses them all.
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

// The comparison is case-sensitive: "a.kvsettings" stays as it is, while "a" becomes
// "a.kvsettings" and "a.KVSETTINGS" becomes "a.KVSETTINGS.kvsettings".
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
    // Done once the pages have added their elements and before the text is produced, so a page's
    // save() need not know about the escapes.
    escapeUnwritable(root);

    // QSaveFile would put a regular file in place of a folder, device or FIFO.
    if (!mayReplaceWithFile(filePath)) {
        if (errorText)
            *errorText = tr("The settings could not be saved to %1: it is not a regular file.").arg(filePath);
        return false;
    }
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = tr("The settings could not be saved to %1: %2").arg(filePath, file.errorString());
        return false;
    }
    // UTF-8 whatever the locale, which is what the reader assumes without a declaration.
    file.write(document.toString(1).toUtf8());
    // QSaveFile writes to a temporary file and puts it in place here, so after a failure the
    // previous settings file is still whole. An error during write() also makes commit() fail,
    // which is why the write above is not checked.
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
    // Any status but Ok returns before a page has been touched. The same holds for the two checks
    // that follow, so a rejected file leaves the settings as they were.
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
                = tr("The file %1 holds no settings: it is no XML, nests too deep, declares entities or "
                     "has an element of too many attributes.")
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
    // Must come before the loop: root shares its nodes with the document, so the pages then
    // receive the original texts.
    unescapeUnwritable(root);
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        const QString tag = node.toElement().tagName();
        // Matching goes by pageName(), not by the registered name. An element without a page is
        // skipped, and a page without an element is not called. The list is fetched afresh for
        // each element, so changes to the registry count from the next one.
        for (SettingsWidget* page : pagesInNameOrder())
            if (page->pageName() == tag)
                page->load(node);
    }
    // Success means that the file could be read and parsed, not that a page found something in it.
    return true;
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    // Building waits for the first show so that pages registered after construction still get a
    // tab; one registered later does not. The flag is needed because Qt sends a show event each
    // time the dialog appears, and the content must exist before the base class handles it.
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
    // addTab() makes the page a child of the tab widget, so from here on the dialog owns the pages
    // and deletes them with itself; forget() then clears the registry.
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
    // Cancel just closes the dialog: nothing here takes back what Apply has already done.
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
    // The choice is remembered even if saving failed. The warning comes last because this dialog
    // may be deleted while its box is open, so nothing after it may use the dialog.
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
    // The chosen path is used as it is, with no extension added, unlike when saving.
    const bool loaded = loadSettingsFile(chosen, &error);
    if (app)
        app->setLastOpenFolder(chosen);
    if (!loaded)
        showFileWarning(this, tr("Load Settings"), error);
}

} // namespace QMWidgets
