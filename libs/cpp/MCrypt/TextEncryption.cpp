/*
 * Encrypts and decrypts byte arrays in 32-byte blocks under a text key, and XORs bytes with such a
 * key. Both block directions take the same path: the key text becomes 32 bytes, the shared tables
 * are built or checked, and a cipher local to the call gets its sizes before its key, because key
 * expansion is refused without sizes. Each block is then handled on its own.
 */
#include "TextEncryption.h"
#include "Rijndael.h"

namespace MCrypt {

namespace {

constexpr int blockSize = 32;

unsigned char keyByte(QChar c)
{
    return c.unicode() <= 255 ? static_cast<unsigned char>(c.unicode()) : 0;
}

QByteArray keyBytes(const QString& key)
{
    QByteArray bytes(blockSize, ' ');
    for (int i = 0; i < blockSize && i < key.size(); ++i)
        bytes[i] = static_cast<char>(keyByte(key.at(i)));
    return bytes;
}

} // namespace

QByteArray encryptText(const QString& key, const QByteArray& data)
{
    const QByteArray keyData = keyBytes(key);
    if (!Rijndael::createTables(true, false))
        return QByteArray();
    Rijndael cipher;
    cipher.setSizes(256, 256);
    if (!cipher.startEncryption(keyData.constData()))
        return QByteArray();

    const int fullBlocks = data.size() / blockSize;
    // With 70 bytes in, fullBlocks is 2 and 6 bytes are left over, so the result has 96 bytes; 64
    // bytes in also give 96, the last block then being all blanks.
    QByteArray result((fullBlocks + 1) * blockSize, Qt::Uninitialized);
    char* out = result.data();
    for (int b = 0; b < fullBlocks; ++b)
        cipher.encrypt(data.constData() + b * blockSize, out + b * blockSize);
    QByteArray last(blockSize, ' ');
    const int rest = data.size() - fullBlocks * blockSize;
    if (rest > 0)
        last.replace(0, rest, data.constData() + fullBlocks * blockSize, rest);
    cipher.encrypt(last.constData(), out + fullBlocks * blockSize);
    return result;
}

QByteArray decryptText(const QString& key, const QByteArray& data)
{
    const QByteArray keyData = keyBytes(key);
    if (!Rijndael::createTables(true, false))
        return QByteArray();
    Rijndael cipher;
    cipher.setSizes(256, 256);
    if (!cipher.startDecryption(keyData.constData()))
        return QByteArray();

    const int fullBlocks = data.size() / blockSize;
    QByteArray result(fullBlocks * blockSize, Qt::Uninitialized);
    for (int b = 0; b < fullBlocks; ++b)
        cipher.decrypt(data.constData() + b * blockSize, result.data() + b * blockSize);
    return result;
}

QByteArray xorBytes(const QString& key, const QByteArray& data)
{
    if (key.isEmpty())
        return data;
    QByteArray result = data;
    char* bytes = result.data();
    const int keyLength = key.size();
    for (int i = 0, j = 0; i < result.size(); ++i) {
        // A key character above U+00FF gives 0 here, so the data byte it meets passes through
        // unchanged.
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ keyByte(key.at(j)));
        if (++j == keyLength)
            j = 0;
    }
    return result;
}

QByteArray unxorBytes(const QString& key, const QByteArray& data)
{
    return xorBytes(key, data);
}

} // namespace MCrypt
