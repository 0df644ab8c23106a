/*
 * Turns a flow of nodes into XML text and such text back into operations. Saving copies the node
 * map to a snapshot, then writes the text from that copy without touching a node, so a worker can
 * do the second step. Loading decodes the file's bytes, passes the text through the guard and the
 * DOM parser, and maps the root's Operation elements by index.
 */
#include "flow/FlowDocument.h"

#include "XmlGuard.h"
#include "frame/App.h"
#include "nodes/BaseNode.h"

#include <QDomDocument>
#include <QTextCodec>
#include <QXmlStreamWriter>

namespace {

// Recurses once per nesting level. Text and CDATA both come out as escaped characters, so a CDATA
// section keeps its content but not its markers; comments are dropped.
void writeElement(QXmlStreamWriter& writer, const QDomElement& element)
{
    writer.writeStartElement(element.tagName());
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        writer.writeAttribute(attribute.name(), attribute.value());
    }
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            writeElement(writer, child.toElement());
        else if (child.isText() || child.isCDATASection())
            writer.writeCharacters(child.nodeValue());
    }
    writer.writeEndElement();
}

} // namespace

QString flowsLocation()
{
    const QString folder = QMWidgets::App::downloadsDirectory(true) + QStringLiteral("Flows/");
    QMWidgets::App::ensureFolder(folder);
    return folder;
}

QString flowDocumentText(const FlowMap& flow)
{
    return flowDocumentText(flowSnapshot(flow));
}

FlowSnapshot flowSnapshot(const FlowMap& flow)
{
    FlowSnapshot snapshot;
    // Counts from 0 to size - 1, so the map's positions must run without gaps. A null node is left
    // out and those behind it keep their numbers: with position 1 null, 0 and 2 are written.
    for (int position = 0; position < flow.size(); ++position) {
        if (const BaseNode* node = flow.value(position))
            snapshot.append({ position, node->name(), node->parametersDocument() });
    }
    return snapshot;
}

QString flowDocumentText(const FlowSnapshot& flow)
{
    // Written by a stream writer rather than by QDomDocument::toString(),
    // whose attribute order changes from run to run; the layout is the same.
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);

    writer.writeStartElement(QStringLiteral("OperationsFlow"));
    for (const FlowStep& step : flow) {
        writer.writeStartElement(QStringLiteral("Operation"));
        writer.writeAttribute(QStringLiteral("name"), step.name);
        writer.writeAttribute(QStringLiteral("index"), QString::number(step.position));
        writeElement(writer, step.parameters.documentElement());
        writer.writeEndElement();
    }
    writer.writeEndElement();
    // The writer starts its first element on a new line of its own.
    if (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}

bool readFlowDocument(const QString& text, QMap<int, FlowOperation>& operations)
{
    operations.clear();
    QDomDocument document;
    if (!parseFlowDocument(text, document))
        return false;
    const QDomElement root = document.documentElement();
    for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QDomElement element = child.toElement();
        if (element.isNull() || element.tagName() != QLatin1String("Operation"))
            continue;
        bool isNumber = false;
        // A missing attribute reads as an empty string and fails here, as "2x" does. "-1" is a
        // number and is kept, but the flow panel takes only positions 0 to 99.
        const int index = element.attribute(QStringLiteral("index")).toInt(&isNumber, 10);
        if (!isNumber)
            continue;
        operations[index] = { element.attribute(QStringLiteral("name")), element.firstChild() };
    }
    return true;
}

QString flowFileText(const QByteArray& bytes)
{
    // A byte-order mark says what the text is (and is no part of it).
    if (QTextCodec* marked = QTextCodec::codecForUtfText(bytes, nullptr))
        return marked->toUnicode(bytes);
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    // With a state passed in, the decoder counts invalid input. A byte 0xE9 before a quote is
    // counted, so the whole text is read as Latin-1, where that byte is "é".
    QTextCodec::ConverterState state;
    const QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0)
        return text;
    return QString::fromLatin1(bytes);
}

bool parseFlowDocument(const QString& text, QDomDocument& document)
{
    return isBoundedXml(text, maximumFlowDocumentDepth) && document.setContent(text);
}

bool isAllowedFlowName(const QString& name)
{
    // This refuses "..a" too, while "a..b" passes: without a separator, dots inside a name cannot
    // lead out of the folder.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(QChar::Null));
}
