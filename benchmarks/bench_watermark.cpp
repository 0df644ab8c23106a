// Watermark cost in an export against photo decode cost.
//
// Every photo of an export runs the watermark renderer, so for a text
// watermark in percent mode on a 4000 x 3000 photo the renderer should cost
// less than a tenth of decoding that photo (a quality-90 JPEG read with
// QImage), both measured in this run. The size search's result is kept for
// the same text, font and width, so only the first photo of a run pays for
// it; the figures show the first photo and the later ones.
//
//   ./bench_watermark            (offscreen platform unless one is set)

#include "../tests/support/BenchPhotos.h"

#include "nodes/WMRNode.h"

#include "AllocatorTuning.h"
#include "DataUri.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Work> double medianMs(int runs, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work(i);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

// A photo-like picture: gradients, shapes and fine noise, so that the JPEG
// decoder has real work to do.
QImage makePhoto(int width, int height)
{
    return BenchPhotos::makePhoto(width, height, 300, 500);
}

QImage decode(const QString& path)
{
    return BenchPhotos::decode(path);
}

QString ms(double value)
{
    return QString::number(value, 'f', 2) + QStringLiteral(" ms");
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does at start: freed photo buffers are reused.
    MGraphX::tuneAllocator();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir folder;
    const QString photoPath = folder.path() + "/photo.jpg";
    makePhoto(4000, 3000).save(photoPath, "JPEG", 90);

    QImage photo;
    const double decodeMs = medianMs(7, [&](int) { photo = decode(photoPath); });
    // The export works in 32-bit ARGB.
    const QImage argb = photo.convertToFormat(QImage::Format_ARGB32);

    // The node's defaults: 60 percent of the width, bottom right, 25 percent
    // transparency, with the background box.
    WMRNode::WMRParams text;
    text.kind = 0;
    text.text = QStringLiteral("Watermark");
    text.font = QFont(QStringLiteral("Lucida Grande"));
    text.size = 60;
    text.position = 8;
    text.transparency = 25;
    text.pixelMode = 0;

    // Each drawing gets a photo of its own, copied beforehand: in the export
    // the worker owns its photo, so the renderer paints without a copy.
    const int runs = 15;
    std::vector<QImage> photos(runs + 1);
    for (QImage& copy : photos)
        copy = argb.copy();

    // The first photo of a run searches the size; later ones find it kept.
    QElapsedTimer first;
    first.start();
    WMRNode::drawWatermark(photos[runs], text);
    const double firstMs = first.nsecsElapsed() / 1e6;
    const double textMs = medianMs(runs, [&](int i) { WMRNode::drawWatermark(photos[i], text); });

    QFont styled = text.font;
    styled.setWeight(50);
    const int target = argb.width() * text.size / 100;
    const double searchMs = medianMs(
        5, [&](int) { WMRNode::searchPixelSizeUncached(styled, text.text, target, 4 * argb.width()); });
    const int pixelSize = WMRNode::searchPixelSize(styled, text.text, target, 4 * argb.width());
    const double copyMs = medianMs(5, [&](int) { argb.copy(); });

    // The whole batch step as the export calls it: parse the parameter text,
    // copy the photo it may not paint on, draw.
    const QString textXml = QStringLiteral("<Parameters><Active>yes</Active><Mode>0</Mode><Size>60</Size>"
                                           "<Text>Watermark</Text><Position>BottomRight</Position>"
                                           "<Transparency>25</Transparency><Font>Lucida Grande</Font>"
                                           "</Parameters>");
    const double batchTextMs = medianMs(runs, [&](int) { WMRNode::processXml(argb, textXml); });

    // A logo from the flow document, 20 percent of the width.
    QImage logo(600, 240, QImage::Format_ARGB32);
    logo.fill(QColor(0, 160, 224, 200));
    const QString logoXml
        = QStringLiteral("<Parameters><Mode>1</Mode><Size>20</Size><Transparency>25</Transparency>"
                         "<ImageData>%1</ImageData><ImageName>logo.png</ImageName></Parameters>")
              .arg(MGraphX::imageToDataUri(logo, QStringLiteral("PNG"), -1));
    WMRNode::processXml(argb, logoXml);
    const double batchLogoMs = medianMs(runs, [&](int) { WMRNode::processXml(argb, logoXml); });

    const QFontMetrics metrics([&] {
        QFont font = styled;
        font.setPixelSize(pixelSize);
        return font;
    }());
    out << "photo                    " << argb.width() << " x " << argb.height() << " JPEG quality 90\n";
    out << "font                     " << QFontInfo(text.font).family() << ", found pixel size " << pixelSize
        << " (text " << metrics.horizontalAdvance(text.text) << " x " << metrics.height() << ")\n";
    out << "decode                   " << ms(decodeMs) << " (median of 7)\n";
    out << "size search, not kept    " << ms(searchMs) << " (median of 5)\n";
    out << "text watermark, 1st      " << ms(firstMs) << " (size search included)\n";
    out << "text watermark, later    " << ms(textMs) << " (median of " << runs << ")\n";
    out << "ratio to decode          " << QString::number(textMs / decodeMs, 'f', 4)
        << " (target below 0.1)\n";
    out << "copy of the photo        " << ms(copyMs) << "\n";
    out << "batch step, text         " << ms(batchTextMs) << " (parse, copy of the photo, draw)\n";
    out << "batch step, logo         " << ms(batchLogoMs) << " (logo decoded once per run)\n";

    // On a 24-megapixel photo, the costliest texts the page and the flow
    // reader let through against the usual one-word stamp. Each first photo
    // pays for the size search and the stamp; later photos of the run find
    // them kept. The bounded texts are drawn at 100 percent of the width.
    // A text of one letter is drawn as large as the photo (the percent size
    // makes its one glyph the photo's width), so its cost is that of
    // painting most of the photo whatever the letter carries: piled marks on
    // one letter are measured against that letter alone.
    const QImage large = makePhoto(6000, 4000).convertToFormat(QImage::Format_ARGB32);
    const int limit = WMRNode::maximumTextLength;
    const int marks = WMRNode::maximumMarksPerLetter;
    auto filled = [&](const QString& unit) {
        QString text;
        while (text.size() + unit.size() <= limit)
            text += unit;
        return text;
    };
    const QString piled = QStringLiteral("a") + QString(marks, QChar(0x0301));
    // Marks piled on a letter stack above it: at the size that makes the
    // letters the photo's width, the pile reaches over most of the photo,
    // as large letters alone do. The piles are measured against their
    // letters without marks, at the same size.
    const QString bare(filled(piled).size() / piled.size(), QLatin1Char('a'));
    // Real scripts with many marks on a letter: Biblical Hebrew (a shin with
    // six marks) and Tibetan stacks (six marks).
    const QString hebrew = QString::fromUtf8("\xD7\xA9\xD7\x81\xD6\xBC\xD6\xB8\xD6\x91\xD6\xA3\xD6\xBD");
    const QString tibetan = QString::fromUtf8("\xE0\xBD\x80\xE0\xBE\xB5\xE0\xBE\xA8\xE0\xBE\xB1\xE0\xBD\xB1"
                                              "\xE0\xBD\xB4\xE0\xBD\xBE");
    struct Case {
        const char* name;
        QString text;
        int size;
        int measuredAgainst; // index of the case it is compared with
    };
    const std::vector<Case> cases = {
        { "usual: Watermark at 60 %", QStringLiteral("Watermark"), 60, 0 },
        { "one letter", QStringLiteral("a"), 100, 1 },
        { "W to the length limit", filled(QStringLiteral("W")), 100, 0 },
        { "letters of the piles, bare", bare, 100, 1 },
        { "piled accents to the limit", filled(piled), 100, 3 },
        { "Hebrew to the limit", filled(hebrew), 100, 0 },
        { "Tibetan to the limit", filled(tibetan), 100, 0 },
        { "enclosing circles", filled(QStringLiteral("W") + QString(marks, QChar(0x20DD))), 100, 0 },
        { "zero-width spaces", filled(QString(QChar(0x200B))), 100, 0 },
        { "one letter a line", filled(QStringLiteral("W\n")), 100, 0 },
        { "one letter, piled accents", piled, 100, 1 },
    };
    out << "\n24 MP photo (6000 x 4000), text at most " << limit << " units, " << marks
        << " marks on a letter\n";
    std::vector<std::pair<double, double>> figures;
    double worstRatio = 0;
    for (const Case& c : cases) {
        WMRNode::WMRParams params = text;
        params.text = c.text;
        params.size = c.size;
        std::vector<QImage> copies(4);
        for (QImage& copy : copies)
            copy = large.copy();
        QElapsedTimer timer;
        timer.start();
        WMRNode::drawWatermark(copies[3], params);
        const double first = timer.nsecsElapsed() / 1e6;
        const double later = medianMs(3, [&](int i) { WMRNode::drawWatermark(copies[i], params); });
        figures.emplace_back(first, later);
        const auto& against = figures[c.measuredAgainst];
        const double ratio = std::max(first / against.first, later / against.second);
        worstRatio = std::max(worstRatio, ratio);
        out << QString::fromLatin1(c.name).leftJustified(28) << " 1st " << ms(first).rightJustified(11)
            << ", later " << ms(later).rightJustified(11) << ", x" << QString::number(ratio, 'f', 2) << " of "
            << cases[c.measuredAgainst].name << "\n";
    }
    out << "worst against its measure  x" << QString::number(worstRatio, 'f', 2) << " (target at most 4)\n";
    out.flush();
    return textMs / decodeMs < 0.1 && worstRatio <= 4 ? 0 : 1;
}
