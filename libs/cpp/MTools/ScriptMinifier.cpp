/*
 * Slides a window of two characters, m_a and m_b, over the script and decides for each pair
 * whether to write m_a, drop it or drop m_b. run makes the choice; action carries it out and
 * refills m_b through next, which strips comments and draws on get, peek and read. String and
 * regular expression literals are copied by action with get instead, so comment signs inside them
 * stay.
 */
#include "ScriptMinifier.h"

#include <cstring>
#include <string>

namespace MTools {

namespace {

constexpr int endOfInput = -1;

// Characters that can be part of a name; a blank between two of them has to stay. Codes above 126
// take in Latin-1 letters such as 0xE9.
bool isAlphanumeric(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'
        || c == '\\' || c > 126;
}

bool isOneOf(int c, const char* set)
{
    // Zero has to be kept out, since strchr would find it at the set's terminating null.
    return c > 0 && std::strchr(set, c) != nullptr;
}

bool isQuote(int c)
{
    return isOneOf(c, "'\"`");
}

bool isOperatorSign(int c)
{
    return isOneOf(c, "+-*/");
}

bool mayPrecedeRegExp(int c)
{
    return isOneOf(c, "(,=:[!&|?+-~*/{\n");
}

// The working characters live in the object, so every call starts afresh and calls
// on different threads do not meet.
class Minifier {
public:
    explicit Minifier(const QString& source)
        : m_input(source)
    {
        m_output.reserve(std::size_t(source.size()));
    }

    QString run()
    {
        if (peek() == 0xEF) {
            get();
            get();
            get();
        }
        // A line feed assumed before the text lets a slash at its very start open a regular
        // expression. It also means that a script starting with a letter comes out with a leading
        // line feed.
        m_a = '\n';
        action(3);
        while (m_a != endOfInput) {
            // For a = b, action 2 drops the blank before the sign and action 3 the one after it,
            // giving a=b; in var a both neighbours are alphanumeric and the blank stays.
            switch (m_a) {
            case ' ':
                action(isAlphanumeric(m_b) ? 1 : 2);
                break;
            case '\n':
                // A line feed may end a statement that has no semicolon, so it stays where the
                // next character could begin a new one.
                if (isOneOf(m_b, "{[(+-!~"))
                    action(1);
                else if (m_b == ' ')
                    action(3);
                else
                    action(isAlphanumeric(m_b) ? 1 : 2);
                break;
            default:
                if (m_b == ' ')
                    action(isAlphanumeric(m_a) ? 1 : 3);
                else if (m_b == '\n')
                    action(isOneOf(m_a, "}])+-\"'`") || isAlphanumeric(m_a) ? 1 : 3);
                else
                    action(1);
            }
        }
        return QString::fromLatin1(m_output.data(), int(m_output.size()));
    }

private:
    int read()
    {
        if (m_position >= m_input.size())
            return endOfInput;
        const ushort unit = m_input.at(m_position++).unicode();
        return unit > 0xFF ? '?' : int(unit);
    }

    // The next character with carriage returns as line feeds and other control
    // characters as blanks.
    int get()
    {
        int c = m_lookahead;
        m_lookahead = endOfInput;
        if (c == endOfInput)
            c = read();
        if (c >= ' ' || c == '\n' || c == endOfInput)
            return c;
        if (c == '\r')
            return '\n';
        return ' ';
    }

    int peek()
    {
        m_lookahead = get();
        return m_lookahead;
    }

    // The next character outside comments: a line comment reads as its line feed,
    // a block comment as a blank (or the end of the input when it never closes).
    int next()
    {
        int c = get();
        if (c == '/') {
            switch (peek()) {
            case '/':
                do
                    c = get();
                while (c > '\n');
                break;
            case '*':
                get();
                while (c != ' ') {
                    const int inside = get();
                    if (inside == '*') {
                        if (peek() == '/') {
                            get();
                            c = ' ';
                        }
                    } else if (inside == endOfInput) {
                        c = endOfInput;
                        break;
                    }
                }
                break;
            default:
                break;
            }
        }
        m_y = m_x;
        m_x = c;
        return c;
    }

    void put(int c) { m_output.push_back(char(c)); }

    void stop()
    {
        m_a = endOfInput;
        m_b = endOfInput;
    }

    // 1: write A, then copy B; 2: copy B; 3: take the next B. Copying a quote copies
    // the whole string literal; a slash after an operator starts a regular expression.
    void action(int what)
    {
        if (what == 1) {
            put(m_a);
            // In a - -b both m_a and m_b are minus signs and m_y is the blank between them;
            // without it the result would be a--b.
            if ((m_y == '\n' || m_y == ' ') && isOperatorSign(m_a) && isOperatorSign(m_b))
                put(m_y);
        }
        if (what <= 2) {
            m_a = m_b;
            if (isQuote(m_a)) {
                for (;;) {
                    put(m_a);
                    m_a = get();
                    // m_b still holds the opening quote, so it marks the end. The closing quote
                    // stays in m_a for a later action to write.
                    if (m_a == m_b)
                        break;
                    if (m_a == '\\') {
                        put(m_a);
                        m_a = get();
                    }
                    if (m_a == endOfInput)
                        return stop();
                }
            }
        }
        m_b = next();
        if (m_b == '/' && mayPrecedeRegExp(m_a)) {
            put(m_a);
            // Without the blank, a / /x/ would turn into a//x/, where a line comment begins.
            if (m_a == '/' || m_a == '*')
                put(' ');
            put(m_b);
            for (;;) {
                m_a = get();
                if (m_a == '[') {
                    for (;;) {
                        put(m_a);
                        m_a = get();
                        if (m_a == ']')
                            break;
                        if (m_a == '\\') {
                            put(m_a);
                            m_a = get();
                        }
                        if (m_a == endOfInput)
                            return stop();
                    }
                } else if (m_a == '/') {
                    break;
                } else if (m_a == '\\') {
                    put(m_a);
                    m_a = get();
                }
                if (m_a == endOfInput)
                    return stop();
                put(m_a);
            }
            m_b = next();
        }
    }

    const QString& m_input;
    int m_position = 0;
    std::string m_output;
    int m_a = 0;
    int m_b = 0;
    // endOfInput doubles as the mark for no stored character; read keeps returning it once the
    // text is used up.
    int m_lookahead = endOfInput;
    int m_x = endOfInput;
    int m_y = endOfInput;
};

} // namespace

QString minifyJs(const QString& source)
{
    return Minifier(source).run();
}

} // namespace MTools
