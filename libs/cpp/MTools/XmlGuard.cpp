#include "XmlGuard.h"

#include <QXmlStreamReader>

namespace {

bool readsBounded(QXmlStreamReader& reader, int maximumDepth)
{
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Parameter entities are not listed among the declarations, so
            // the declaration text itself is looked at too.
            if (!reader.entityDeclarations().isEmpty() || reader.text().contains(QLatin1String("<!ENTITY")))
                return false;
            break;
        case QXmlStreamReader::StartElement:
            if (++depth > maximumDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

} // namespace

bool isBoundedXml(const QString& text, int maximumDepth)
{
    QXmlStreamReader reader(text);
    return readsBounded(reader, maximumDepth);
}

bool isBoundedXml(const QByteArray& bytes, int maximumDepth)
{
    QXmlStreamReader reader(bytes);
    return readsBounded(reader, maximumDepth);
}
