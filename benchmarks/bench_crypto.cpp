// Throughput of the MCrypt ciphers on one core and of the vCard reader on a
// file of 10,000 cards. Each figure is the best of five repetitions.
//
//   bench_crypto

#include "Blowfish.h"
#include "PiHexWords.h"
#include "Rijndael.h"
#include "TextEncryption.h"
#include "vcard/vCard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

constexpr int repetitions = 5;
// 16,777,216 bytes, a multiple of the 8, 16 and 32 byte blocks used below, so no cipher leaves a
// tail and the full size can be used for each rate.
constexpr int bufferSize = 16 * 1024 * 1024;

// The shortest run is the one least disturbed by other work on the machine. The callback runs five
// times, so whatever it changes is changed five times; the start value only has to exceed any real
// time.
double bestSeconds(const std::function<void()>& run)
{
    double best = 1e30;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// A linear congruential generator modulo 2^32 with a fixed seed, so every call and every run gets
// the same bytes. The top byte is taken because the low bits of such a generator repeat after
// short periods. The first step leaves 87,628,868 in seed, which gives the byte 5.
QByteArray pseudoRandom(int length)
{
    QByteArray bytes(length, 0);
    quint32 seed = 12345;
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return bytes;
}

// Megabytes here are 10^6 bytes, unlike the MiB of the buffer line: 16,777,216 bytes in 0.1 s
// print as 167.8 MB/s.
QString mbPerSecond(qint64 bytes, double seconds)
{
    return QString::number(bytes / seconds / 1e6, 'f', 1) + QStringLiteral(" MB/s");
}

// Sizes are in bits, the key buffer in bytes. The key is set up and the buffer pointer taken
// before the clock starts, so only the block loop is timed. The data is overwritten in place, each
// repetition working on what the last one left.
double rijndael(int keyBits, int blockBits, bool encrypt, QByteArray& data)
{
    MCrypt::Rijndael cipher;
    cipher.setSizes(keyBits, blockBits);
    const QByteArray key(keyBits / 8, 'k');
    cipher.startEncryption(key.constData());
    const int length = cipher.blockLength();
    // Rounds down to whole blocks so that the last call stays inside the buffer.
    const int usable = data.size() / length * length;
    char* bytes = data.data();
    return bestSeconds([&] {
        for (int i = 0; i < usable; i += length) {
            if (encrypt)
                cipher.encrypt(bytes + i, bytes + i);
            else
                cipher.decrypt(bytes + i, bytes + i);
        }
    });
}

double blowfish(bool encrypt, QByteArray& data)
{
    MCrypt::Blowfish cipher;
    // 13 is the length of the key text without its closing zero.
    cipher.setKey(reinterpret_cast<const unsigned char*>("benchmark key"), 13);
    auto* words = reinterpret_cast<quint32*>(data.data());
    // Two 32-bit words make one 8-byte block, so 16 MiB give 4,194,304 words, taken in pairs.
    const int count = data.size() / 8 * 2;
    return bestSeconds([&] {
        for (int i = 0; i < count; i += 2) {
            if (encrypt)
                cipher.encrypt(words[i], words[i + 1]);
            else
                cipher.decrypt(words[i], words[i + 1]);
        }
    });
}

// Cards as address books write them: 3.0 with groups and CRLF, every tenth
// with a folded photo of about 6 KB.
QByteArray addressBook(int cards)
{
    // 4500 bytes become 6000 base64 characters without padding, as 4500 divides by 3. The bytes
    // are noise, not a real JPEG.
    const QByteArray photo = pseudoRandom(4500).toBase64();
    QByteArray text;
    for (int i = 0; i < cards; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        text += "N:Person" + n + ";Given" + n + ";;;\r\nFN:Given" + n + " Person" + n + "\r\n";
        text += "ORG:Example Ltd.;Unit " + n + "\r\n";
        // The shared item1 group ties the label to the address. Lower-case "type" here and "TYPE"
        // in the work number give the reader both spellings.
        text += "item1.EMAIL;type=INTERNET;type=pref:p" + n
            + "@example.com\r\nitem1.X-ABLabel:_$!<Other>!$_\r\n";
        text += "TEL;type=CELL;type=VOICE;type=pref:+1 555 " + n + "\r\nTEL;TYPE=WORK:+1 555 0100\r\n";
        text += "ADR;type=HOME:;;Main St. " + n + ";Town;;12345;Land\r\n";
        text += "NOTE:A note of some length about person " + n + " and what they do.\r\n";
        text += "BDAY:1980-05-17\r\nURL:https://example.com/" + n + "\r\n";
        if (i % 10 == 0) {
            text += "PHOTO;ENCODING=b;TYPE=JPEG:" + photo.left(50) + "\r\n";
            // A line starting with a space continues the one before. The 5950 characters left
            // after the first 50 fill 80 lines of 74 and one of 30.
            for (int j = 50; j < photo.size(); j += 74)
                text += " " + photo.mid(j, 74) + "\r\n";
        }
        text += "END:VCARD\r\n";
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    QElapsedTimer piTimer;
    piTimer.start();
    // Called before any Blowfish object exists, so that this call, not a later key setup, bears
    // the cost of working out the words.
    MCrypt::piHexWords();
    const double piMs = piTimer.nsecsElapsed() / 1e6;

    QByteArray data = pseudoRandom(bufferSize);
    out << "buffer                      " << bufferSize / (1024 * 1024) << " MiB, best of " << repetitions
        << "\n";
    out << "Rijndael-128 encrypt        " << mbPerSecond(bufferSize, rijndael(128, 128, true, data)) << "\n";
    out << "Rijndael-128 decrypt        " << mbPerSecond(bufferSize, rijndael(128, 128, false, data)) << "\n";
    out << "Rijndael-256/256 encrypt    " << mbPerSecond(bufferSize, rijndael(256, 256, true, data)) << "\n";
    out << "Rijndael-256/256 decrypt    " << mbPerSecond(bufferSize, rijndael(256, 256, false, data)) << "\n";
    out << "Blowfish encrypt            " << mbPerSecond(bufferSize, blowfish(true, data)) << "\n";
    out << "Blowfish decrypt            " << mbPerSecond(bufferSize, blowfish(false, data)) << "\n";
    // Unlike the cipher rows above, this time includes whatever encryptText does with the key on
    // each call.
    out << "encryptText                 "
        << mbPerSecond(bufferSize, bestSeconds([&] { MCrypt::encryptText(QStringLiteral("key"), data); }))
        << "\n";
    out << "pi words for Blowfish       " << QString::number(piMs, 'f', 1) << " ms (once per process)\n";
    MCrypt::Blowfish keyed;
    const double keyMs
        = bestSeconds([&] { keyed.setKey(reinterpret_cast<const unsigned char*>("k"), 1); }) * 1e3;
    out << "Blowfish key schedule       " << QString::number(keyMs, 'f', 3) << " ms\n";

    const int cards = 10000;
    const QByteArray book = addressBook(cards);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.vcf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(book) != book.size())
        return 1;
    // Closing writes out what QFile still buffers; fromFile opens the path anew and could
    // otherwise find the file short.
    file.close();
    int read = 0;
    const double bytesSeconds = bestSeconds([&] { read = vCard::fromByteArray(book).size(); });
    // The minimum keeps the lowest count of both readers: if one run from the file gives 9,999
    // cards, read stays 9,999 and the program ends with 1.
    const double fileSeconds = bestSeconds([&] { read = std::min(read, int(vCard::fromFile(path).size())); });
    out << "vCard file                  " << cards << " cards, " << QString::number(book.size() / 1e6, 'f', 1)
        << " MB, " << read << " read\n";
    out << "vCard::fromByteArray        " << mbPerSecond(book.size(), bytesSeconds) << ", "
        << QString::number(cards / bytesSeconds, 'f', 0) << " cards/s\n";
    out << "vCard::fromFile             " << mbPerSecond(book.size(), fileSeconds) << ", "
        << QString::number(cards / fileSeconds, 'f', 0) << " cards/s\n";
    out.flush();
    // The figures are printed even when cards were lost; the exit code then tells that they do not
    // cover the whole book.
    return read == cards ? 0 : 1;
}
