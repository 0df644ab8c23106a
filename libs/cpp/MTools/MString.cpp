/*
 * Keeps a byte string as one heap buffer plus a length, so zero bytes are ordinary content.
 * Operations that join, assign, terminate or load build the complete new buffer first and hand it
 * to replaceBytes, which frees the old one; case mapping and reversal edit in place. Every
 * constructor ends in the byte-range one, which takes the instance number. Loading measures the
 * file and then goes through readFile, while MStringWrap formats numbers into a fixed buffer and
 * leaves storage to the base class.
 */
#include "MString.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string.h> // memmem
#include <sys/stat.h>

namespace {

int instanceCounterValue = 0;

// Thrown as const char*, so a handler must catch that type; the literals live as long as the
// program and need no freeing.
const char* const cannotOpen = "can not open the file";
const char* const cannotCreate = "can not create the file";

// The caller owns the result and must release it with delete[]. For length 0 the source is never
// read, so it may be null, and the result is still a distinct array that can be deleted.
char* copyBytes(const char* bytes, unsigned length)
{
    char* copy = new char[length];
    if (length > 0)
        std::memcpy(copy, bytes, length);
    return copy;
}

// Compares as signed bytes; whole words are skipped while they are equal and only
// the word holding the first difference is looked at byte by byte.
int compareSignedBytes(const char* a, unsigned aLength, const char* b, unsigned bLength)
{
    // The first difference within the common length decides; otherwise the shorter string sorts
    // first, so "ab" comes before "abc". As bytes are signed, 0x80 counts as -128 and sorts before
    // every ASCII character.
    const unsigned common = std::min(aLength, bLength);
    unsigned i = 0;
    for (; i + sizeof(std::uint64_t) <= common; i += sizeof(std::uint64_t)) {
        std::uint64_t x, y;
        // memcpy reads the words because neither pointer has to be aligned for a 64-bit access.
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y)
            break;
    }
    for (; i < common; ++i) {
        const auto x = static_cast<signed char>(a[i]);
        const auto y = static_cast<signed char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (aLength == bLength)
        return 0;
    return aLength < bLength ? -1 : 1;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openForReading(const char* path, struct stat* info)
{
    if (!path)
        throw cannotOpen;
    File file(std::fopen(path, "rb"));
    // A folder opens for reading on Linux but holds no bytes to load.
    if (!file || fstat(fileno(file.get()), info) != 0 || S_ISDIR(info->st_mode))
        throw cannotOpen;
    return file;
}

} // namespace

MString::MString(const char* text)
    : MString(text ? text : "", text ? unsigned(std::strlen(text)) : 0u)
{
}

// The other constructors delegate here, so an object is counted once. Its number equals the
// counter before the increment: with three objects alive, the next one gets 3.
MString::MString(const char* bytes, unsigned length)
    : m_instance(instanceCounterValue++)
    , m_data(copyBytes(bytes, length))
    , m_length(length)
{
}

MString::MString(const MString& other)
    : MString(other.m_data, other.m_length)
{
}

MString& MString::operator=(const MString& other)
{
    return assign(other);
}

int* MString::instanceCounter()
{
    return &instanceCounterValue;
}

MString::~MString()
{
    --instanceCounterValue;
    delete[] m_data;
}

// Takes ownership of bytes, which must come from new[]. Callers finish copying from the old buffer
// before this call, since it is freed here and pointers obtained from data() become invalid.
void MString::replaceBytes(char* bytes, unsigned length)
{
    delete[] m_data;
    m_data = bytes;
    m_length = length;
}

MString& MString::operator+=(const MString& other)
{
    return append(other);
}

MString MString::operator+(const MString& other) const
{
    MString result(*this);
    result.append(other);
    return result;
}

char& MString::operator[](const int& i)
{
    static thread_local char scratch;
    if (i < 0 || unsigned(i) >= m_length) {
        // Cleared on every such access, so a value written through an earlier out-of-range
        // reference is not read back by a later one.
        scratch = 0;
        return scratch;
    }
    return m_data[i];
}

const char& MString::operator[](const int& i) const
{
    static const char zero = 0;
    if (i < 0 || unsigned(i) >= m_length)
        return zero;
    return m_data[i];
}

bool MString::operator==(const MString& other)
{
    return equals(other);
}

bool MString::operator!=(const MString& other)
{
    return !equals(other);
}

bool MString::operator>(const MString& other)
{
    return compareSignedBytes(m_data, m_length, other.m_data, other.m_length) > 0;
}

bool MString::operator<(const MString& other)
{
    return compareSignedBytes(m_data, m_length, other.m_data, other.m_length) < 0;
}

bool MString::operator>=(const MString& other)
{
    return operator>(other) || equals(other);
}

bool MString::operator<=(const MString& other)
{
    return operator<(other) || equals(other);
}

void MString::printAll(std::ostream& stream)
{
    std::string text(m_data, m_length);
    std::replace(text.begin(), text.end(), '\0', ' ');
    stream.write(text.data(), std::streamsize(text.size()));
}

bool MString::isEmpty() const
{
    return m_length == 0;
}

MString MString::mid(const int& from, const int& to) const
{
    // Negative arguments become 0 before the conversion to unsigned, which would otherwise turn
    // them into huge values. In a six-byte string, from 2 to 4 gives bytes 2 and 3, while from 5
    // to 2 gives begin = end = 5, an empty result.
    const unsigned begin = std::min(unsigned(std::max(from, 0)), m_length);
    const unsigned end = std::max(begin, std::min(unsigned(std::max(to, 0)), m_length));
    return MString(m_data + begin, end - begin);
}

MString& MString::assign(const char* text)
{
    const unsigned length = text ? unsigned(std::strlen(text)) : 0u;
    // The copy is made before the old buffer goes, so text may point into this string's own bytes.
    replaceBytes(copyBytes(text, length), length);
    return *this;
}

MString& MString::assign(const MString& other)
{
    // Assigning a string to itself keeps the buffer, so pointers into it stay valid.
    if (&other != this)
        replaceBytes(copyBytes(other.m_data, other.m_length), other.m_length);
    return *this;
}

MString& MString::append(const MString& other)
{
    // Both parts are copied before replaceBytes frees anything, which lets a string be appended to
    // itself; the new length is set only at the end.
    const unsigned length = m_length + other.m_length;
    char* bytes = new char[length];
    if (m_length > 0)
        std::memcpy(bytes, m_data, m_length);
    if (other.m_length > 0)
        std::memcpy(bytes + m_length, other.m_data, other.m_length);
    replaceBytes(bytes, length);
    return *this;
}

MString& MString::add(const MString& other)
{
    return append(other);
}

MString& MString::reverse()
{
    std::reverse(m_data, m_data + m_length);
    return *this;
}

bool MString::equals(const MString& other) const
{
    return m_length == other.m_length && (m_length == 0 || std::memcmp(m_data, other.m_data, m_length) == 0);
}

// Puts a zero byte just behind the content without counting it in the length. The next operation
// that replaces the buffer drops it again, so this has to run right before the bytes are used as a
// C string.
MString& MString::terminate()
{
    char* bytes = new char[m_length + 1];
    if (m_length > 0)
        std::memcpy(bytes, m_data, m_length);
    bytes[m_length] = 0;
    const unsigned length = m_length;
    replaceBytes(bytes, length);
    return *this;
}

MString& MString::toUpper()
{
    for (unsigned i = 0; i < m_length; ++i) {
        // Only ASCII letters move, by the fixed distance 0x20 ('a' 0x61 to 'A' 0x41); the bytes of
        // multi-byte UTF-8 characters lie outside this range and stay as they are.
        if (m_data[i] >= 0x61 && m_data[i] <= 0x7A)
            m_data[i] = char(m_data[i] - 0x20);
    }
    return *this;
}

MString& MString::toLower()
{
    for (unsigned i = 0; i < m_length; ++i) {
        if (m_data[i] >= 0x41 && m_data[i] <= 0x5A)
            m_data[i] = char(m_data[i] + 0x20);
    }
    return *this;
}

char* MString::data()
{
    return m_data;
}

const char* MString::data() const
{
    return m_data;
}

MString& MString::saveToFile(const char* path)
{
    if (!path)
        throw cannotCreate;
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        throw cannotCreate;
    const bool written = m_length == 0 || std::fwrite(m_data, 1, m_length, file) == m_length;
    // A full disk may only show when the buffered bytes are flushed on closing.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        throw cannotCreate;
    return *this;
}

MString& MString::saveToFile(MString& path)
{
    path.terminate();
    return saveToFile(path.data());
}

MString& MString::print(std::ostream& stream)
{
    // Output stops at the first zero byte, unlike printAll, which writes the full length with zero
    // bytes shown as spaces.
    const void* zero = std::memchr(m_data, 0, m_length);
    const unsigned length = zero ? unsigned(static_cast<const char*>(zero) - m_data) : m_length;
    stream.write(m_data, length);
    return *this;
}

MString& MString::loadFromFile(const char* path)
{
    struct stat info { };
    File file = openForReading(path, &info);
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        throw cannotOpen;
    const long size = std::ftell(file.get());
    // readFile takes its length as an int, so a larger file is refused rather than cut.
    if (size < 0 || size > 0x7fffffffL)
        throw cannotOpen;
    file.reset();
    return readFile(path, 0, int(size));
}

MString& MString::loadFromFile(MString& path)
{
    path.terminate();
    return loadFromFile(path.data());
}

// The string changes only after reading is over: a failed open throws with the old content intact,
// and path may point into this string's own buffer.
MString& MString::readFile(const char* path, const int& offset, const int& length)
{
    struct stat info { };
    File file = openForReading(path, &info);
    const long start = std::max(offset, 0);
    long wanted = std::max(length, 0);
    // Never reserve more than a regular file still holds.
    if (S_ISREG(info.st_mode))
        wanted = std::min<long>(wanted, std::max<long>(0, long(info.st_size) - start));
    char* bytes = new char[std::size_t(wanted)];
    std::size_t got = 0;
    if (wanted > 0 && std::fseek(file.get(), start, SEEK_SET) == 0)
        got = std::fread(bytes, 1, std::size_t(wanted), file.get());
    // The length is what fread delivered, not what was asked for; a failed seek therefore gives an
    // empty string.
    replaceBytes(bytes, unsigned(got));
    return *this;
}

// Each call allocates a new buffer, so a pointer from an earlier call is no longer valid.
const char* MString::c_str()
{
    terminate();
    return data();
}

int MString::find(const MString& other, const unsigned& from) const
{
    if (from >= m_length)
        return -1;
    if (other.m_length == 0)
        return int(from);
    const void* hit = memmem(m_data + from, m_length - from, other.m_data, other.m_length);
    // The index counts from the start of the string, not from the search position: "b" in "abcb"
    // from 2 is found at 3.
    return hit ? int(static_cast<const char*>(hit) - m_data) : -1;
}

unsigned MString::length() const
{
    return m_length;
}

MString MString::classId() const
{
    return MString("41c69b52-961b-4eee-b5aa-36a830fc3d81");
}

MString MString::identity() const
{
    char number[16];
    const auto end = std::to_chars(number, number + sizeof number, m_instance).ptr;
    // classId is virtual, so a derived class that overrides it changes this prefix as well.
    MString result = classId();
    result.append(MString(number, unsigned(end - number)));
    return result;
}

MString MString::className() const
{
    return MString("MString");
}

int MString::instanceCount() const
{
    return *const_cast<MString*>(this)->instanceCounter();
}

namespace MTools {

// Holds digits without a terminating zero; length alone marks their end. The longest "%f" text of
// a double takes 317 characters: a sign, 309 digits, the point and six decimals.
struct MStringWrap::Text {
    char bytes[400];
    unsigned length = 0;
};

namespace {

template <typename Integer> MStringWrap::Text formatNumber(Integer value)
{
    MStringWrap::Text f;
    f.length = unsigned(std::to_chars(f.bytes, f.bytes + sizeof f.bytes, value).ptr - f.bytes);
    return f;
}

// "%f" in the C locale: six decimals, as long as the value needs (DBL_MAX has 309
// digits before the point).
MStringWrap::Text formatFixed(double value)
{
    MStringWrap::Text f;
    f.length = unsigned(
        std::to_chars(f.bytes, f.bytes + sizeof f.bytes, value, std::chars_format::fixed, 6).ptr - f.bytes);
    return f;
}

} // namespace

MStringWrap::MStringWrap(const Text& text)
    : MString(text.bytes, text.length)
{
}

MStringWrap::MStringWrap(const char* text)
    : MString(text)
{
}

MStringWrap::MStringWrap(const char* bytes, int size)
    : MString(bytes ? bytes : "", bytes ? unsigned(std::max(size, 0)) : 0u)
{
}

// The temporary string of zero bytes lives until the base constructor has copied it.
MStringWrap::MStringWrap(Uninitialized, int size)
    : MString(std::string(std::size_t(std::max(size, 0)), '\0').data(), unsigned(std::max(size, 0)))
{
}

MStringWrap::MStringWrap(char c)
    : MString(&c, 1)
{
}

MStringWrap::MStringWrap(int value)
    : MStringWrap(formatNumber(value))
{
}

MStringWrap::MStringWrap(long value)
    : MStringWrap(formatNumber(value))
{
}

MStringWrap::MStringWrap(unsigned int value)
    : MStringWrap(formatNumber(value))
{
}

MStringWrap::MStringWrap(float value)
    : MStringWrap(double(value))
{
}

MStringWrap::MStringWrap(double value)
    : MStringWrap(formatFixed(value))
{
}

// Goes through double, so digits beyond that type's precision are lost.
MStringWrap::MStringWrap(long double value)
    : MStringWrap(double(value))
{
}

std::ostream& MStringWrap::print()
{
    const char* text = c_str();
    std::cout << text << std::endl;
    return std::cout;
}

} // namespace MTools
