#pragma once

#include <ostream>

// A byte string with an explicit length (zero bytes allowed), whole-file load and
// save, byte-wise comparison and ASCII case mapping. Every object carries an
// instance number: the class-wide counter's value when it was constructed. The
// counter goes up with every construction and down with every destruction, so it
// tells how many objects are alive.
//
// The file operations throw a plain C string ("can not open the file", "can not
// create the file") when a file cannot be opened, created or written whole;
// nothing else throws. Every operation is virtual and the class calls its own
// operations through the virtual table where one builds on another.
class MString {
public:
    MString(const char* text);
    MString(const MString& other);
    MString& operator=(const MString& other);

    virtual int* instanceCounter();
    virtual ~MString();

    virtual MString& operator+=(const MString& other);
    virtual MString operator+(const MString& other) const;
    // An index outside 0 .. length - 1 gets a scratch byte instead of memory
    // beyond the string.
    virtual char& operator[](const int& i);
    virtual const char& operator[](const int& i) const;
    virtual bool operator==(const MString& other);
    virtual bool operator!=(const MString& other);
    virtual bool operator>(const MString& other);
    virtual bool operator<(const MString& other);
    virtual bool operator>=(const MString& other);
    virtual bool operator<=(const MString& other);
    virtual void printAll(std::ostream& stream);
    virtual bool isEmpty() const;
    // Bytes from index from up to, not including, to; both are held within the
    // string, and to below from gives an empty string.
    virtual MString mid(const int& from, const int& to) const;
    virtual MString& assign(const char* text);
    virtual MString& assign(const MString& other);
    virtual MString& append(const MString& other);
    virtual MString& add(const MString& other);
    virtual MString& reverse();
    virtual bool equals(const MString& other) const;
    virtual MString& terminate();
    virtual MString& toUpper();
    virtual MString& toLower();
    virtual char* data();
    virtual const char* data() const;
    virtual MString& saveToFile(const char* path);
    virtual MString& saveToFile(MString& path);
    virtual MString& print(std::ostream& stream);
    virtual MString& loadFromFile(const char* path);
    virtual MString& loadFromFile(MString& path);
    // Reads length bytes from offset on; a file that ends earlier gives the bytes it
    // has, and a negative offset or length counts as 0.
    virtual MString& readFile(const char* path, const int& offset, const int& length);
    virtual const char* c_str();
    // Index of the first occurrence of the other's bytes at or after from, or -1. An
    // empty needle is found at from itself while from lies inside the string.
    virtual int find(const MString& other, const unsigned& from) const;
    virtual unsigned length() const;
    virtual MString classId() const;
    virtual MString identity() const;
    virtual MString className() const;
    virtual int instanceCount() const;

protected:
    // The bytes are copied; every constructor counts the new object.
    MString(const char* bytes, unsigned length);
    void replaceBytes(char* bytes, unsigned length);

private:
    int m_instance;
    char* m_data;
    unsigned m_length;
};

namespace MTools {

// MString with constructors from C strings, byte ranges, sizes and numbers.
// Numbers are written as printf's "%d", "%ld", "%u" and "%f" write them in the C
// locale, whatever their length.
class MStringWrap : public MString {
public:
    // Marks the constructor that only reserves bytes.
    struct Uninitialized { };
    static constexpr Uninitialized uninitialized {};

    MStringWrap(const char* text);
    MStringWrap(const char* bytes, int size);
    MStringWrap(Uninitialized, int size);
    MStringWrap(char c);
    MStringWrap(int value);
    MStringWrap(long value);
    MStringWrap(unsigned int value);
    MStringWrap(float value);
    MStringWrap(double value);
    MStringWrap(long double value);

    using MString::print;
    // The bytes up to the first zero byte and a line end, to the standard output.
    virtual std::ostream& print();

    struct Text;

private:
    explicit MStringWrap(const Text& text);
};

} // namespace MTools
