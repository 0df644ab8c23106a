// The watermark's font choice after a save and a load: every entry the font
// list offers on this machine, the system's aliases ("Serif", "Sans Serif",
// "Monospace") included, comes back as the same entry.
#include "TestSupport.h"

#include "frame/App.h"
#include "nodes/Parameters.h"
#include "nodes/WMRNode.h"

#include <QDomDocument>
#include <QFontComboBox>
#include <QtTest>

namespace {

QFontComboBox* fontBox(WMRNode& node)
{
    return node.findChild<QFontComboBox*>();
}

QString savedFont(const WMRNode& node)
{
    for (const Parameters::Entry& entry : Parameters::fromXml(node.toXmlString()).entries())
        if (entry.key == QLatin1String("Font"))
            return entry.text;
    return QString();
}

void loadFont(WMRNode& node, const QString& family)
{
    QDomDocument document { QString() };
    QDomElement parameters = document.createElement(QStringLiteral("Parameters"));
    document.appendChild(parameters);
    Parameters::append(parameters, document, QStringLiteral("Font"), family);
    node.loadFromDom(document.documentElement());
}

QStringList offeredEntries()
{
    WMRNode node;
    QFontComboBox* box = fontBox(node);
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

} // namespace

class TestWMRNodeFonts : public QObject {
    Q_OBJECT

private slots:
    void everyEntryComesBack_data();
    void everyEntryComesBack();
    void nameInOtherLettersFindsTheEntry();
};

void TestWMRNodeFonts::everyEntryComesBack_data()
{
    QTest::addColumn<int>("index");
    const QStringList entries = offeredEntries();
    QVERIFY(!entries.isEmpty());
    for (int i = 0; i < entries.size(); ++i)
        QTest::newRow(qPrintable(entries.at(i))) << i;
}

void TestWMRNodeFonts::everyEntryComesBack()
{
    QFETCH(int, index);
    WMRNode first;
    QFontComboBox* chosen = fontBox(first);
    chosen->setCurrentIndex(index);
    const QString entry = chosen->itemText(index);
    QCOMPARE(savedFont(first), entry);

    // Into a fresh page, whatever entry it shows at first.
    WMRNode second;
    loadFont(second, savedFont(first));
    QCOMPARE(fontBox(second)->currentText(), entry);
    QCOMPARE(savedFont(second), entry);
    QCOMPARE(second.toXmlString(), first.toXmlString());

    // Into a page that showed another entry before.
    WMRNode third;
    fontBox(third)->setCurrentIndex(index == 0 ? fontBox(third)->count() - 1 : 0);
    loadFont(third, entry);
    QCOMPARE(fontBox(third)->currentText(), entry);
    QCOMPARE(savedFont(third), entry);
}

void TestWMRNodeFonts::nameInOtherLettersFindsTheEntry()
{
    // A hand-written document may change the letters' case; the entry it
    // means is still the one chosen (where no entry differs in case only).
    const QStringList entries = offeredEntries();
    for (const QString& entry : entries) {
        const QString lower = entry.toLower();
        if (lower == entry || entries.contains(lower))
            continue;
        WMRNode node;
        loadFont(node, lower);
        QCOMPARE(fontBox(node)->currentText(), entry);
        QCOMPARE(savedFont(node), entry);
    }
}

GW_TEST_MAIN_APP(TestWMRNodeFonts, QMWidgets::App)
#include "tst_wmrnodefonts.moc"
