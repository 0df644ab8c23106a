#include "XmlGuard.h"

#include <QRegularExpression>
#include <QTextCodec>
#include <QXmlStreamReader>

namespace {

// A linear walk over the markup, run before the stream reader sees the text.
// The reader only reports a start tag once it has compared all of its
// attributes with each other, so an over-long tag has to be refused before
// it gets there. The walk follows the reader's view of the text as long as
// the text is well-formed; where it is not, the reader stops at the fault
// before any tag after it costs anything.
class MarkupScan {
public:
    explicit MarkupScan(const QString& text)
        : m_at(text.constData())
        , m_end(text.constData() + text.size())
    {
    }

    // False when a start tag has too many attributes or the internal subset
    // of the DTD declares an entity.
    bool isBounded()
    {
        while (skipTo(u'<')) {
            ++m_at;
            if (startsWith(u"!--"))
                skipPast(u"-->");
            else if (startsWith(u"![CDATA["))
                skipPast(u"]]>");
            else if (startsWith(u"?"))
                skipPast(u"?>");
            else if (startsWith(u"!DOCTYPE")) {
                if (!doctypeDeclaresNoEntity())
                    return false;
            } else if (startsWith(u"/") || startsWith(u"!"))
                skipPast(u">");
            else if (!startTagIsBounded())
                return false;
        }
        return true;
    }

private:
    bool startsWith(QStringView word) const
    {
        return m_end - m_at >= word.size() && QStringView(m_at, word.size()) == word;
    }

    bool skipTo(char16_t c)
    {
        while (m_at < m_end && m_at->unicode() != c)
            ++m_at;
        return m_at < m_end;
    }

    // To just after `word`, or to the end when it never comes.
    void skipPast(QStringView word)
    {
        while (m_at < m_end && !startsWith(word))
            ++m_at;
        m_at = qMin(m_end, m_at + word.size());
    }

    // Follows quoted literals: true when `c` opens, is part of or closes one.
    static bool isQuoted(char16_t c, char16_t& quote)
    {
        if (quote) {
            if (c == quote)
                quote = 0;
            return true;
        }
        if (c != u'"' && c != u'\'')
            return false;
        quote = c;
        return true;
    }

    // Every attribute of a well-formed tag has one '=' outside its quoted
    // value; a quoted value may hold '>'.
    bool startTagIsBounded()
    {
        int attributes = 0;
        char16_t quote = 0;
        for (; m_at < m_end; ++m_at) {
            const char16_t c = m_at->unicode();
            if (isQuoted(c, quote))
                continue;
            if (c == u'=' && ++attributes > maximumXmlAttributesPerElement)
                return false;
            if (c == u'>') {
                ++m_at;
                break;
            }
        }
        return true;
    }

    // Only a declaration counts: not a comment, a processing instruction or
    // a quoted literal (a system identifier, an attribute default) that
    // mentions one. The reader's own list of declarations is checked too,
    // once it has read the DTD.
    bool doctypeDeclaresNoEntity()
    {
        bool inSubset = false;
        char16_t quote = 0;
        while (m_at < m_end) {
            const char16_t c = m_at->unicode();
            if (isQuoted(c, quote)) {
                ++m_at;
            } else if (!inSubset) {
                ++m_at;
                if (c == u'>')
                    return true;
                inSubset = c == u'[';
            } else if (startsWith(u"<!--")) {
                skipPast(u"-->");
            } else if (startsWith(u"<?")) {
                skipPast(u"?>");
            } else if (startsWith(u"<!ENTITY")) {
                return false;
            } else {
                ++m_at;
                inSubset = c != u']';
            }
        }
        return true;
    }

    const QChar* m_at;
    const QChar* const m_end;
};

bool readsBounded(const QString& text, int maximumDepth)
{
    if (!MarkupScan(text).isBounded())
        return false;
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            if (!reader.entityDeclarations().isEmpty())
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

// The codec the DOM parser reads `bytes` with, null for an encoding it does
// not know.
QTextCodec* documentCodec(const QByteArray& bytes)
{
    if (QTextCodec* unicode = QTextCodec::codecForUtfText(bytes, nullptr))
        return unicode;
    // UTF-16 without a byte-order mark, told by its first '<'.
    if (bytes.startsWith(QByteArray("<\0", 2)))
        return QTextCodec::codecForName("UTF-16LE");
    if (bytes.startsWith(QByteArray("\0<", 2)))
        return QTextCodec::codecForName("UTF-16BE");
    if (bytes.startsWith("<?xml")) {
        static const QRegularExpression encoding(
            QStringLiteral("^<\\?xml[^>]*?\\sencoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
        const int end = bytes.indexOf("?>");
        const QRegularExpressionMatch match
            = encoding.match(QString::fromLatin1(bytes.left(end < 0 ? 0 : end + 2)));
        if (match.hasMatch())
            return QTextCodec::codecForName(match.captured(1).toLatin1());
    }
    return QTextCodec::codecForName("UTF-8");
}

} // namespace

bool isBoundedXml(const QString& text, int maximumDepth)
{
    return readsBounded(text, maximumDepth);
}

bool isBoundedXml(const QByteArray& bytes, int maximumDepth)
{
    // Decoded here, so that the walk over the markup and the reader see the
    // same characters.
    QTextCodec* codec = documentCodec(bytes);
    if (!codec)
        return false;
    QTextCodec::ConverterState state;
    const QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0 && readsBounded(text, maximumDepth);
}
