// Times the operations of the flow on a full-size photo against the cost of
// decoding that photo, which every export pays anyway. Each operation's time
// is printed as a ratio to the decode time of the same run (the best of five
// repetitions of each), beside the ratio of its slow literal version.
//
//   bench_operations [--plain-allocator] [--no-literal] [benchmark options]
//
// --plain-allocator leaves the C library's allocator as it is (by default the
// program tunes it as Glintwave does at start); --no-literal skips the slow
// literal versions.

#include "AllocatorTuning.h"
#include "ColorOperations.h"
#include "ColorReducer.h"
#include "CombineOperations.h"
#include "DataUri.h"
#include "FilterOperations.h"
#include "GeometryOperations.h"
#include "ParallelRows.h"
#include "ToneOperations.h"

#include "../tests/MGraphX/ReferenceFurtherOperations.h"
#include "../tests/MGraphX/ReferenceOperations.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Twelve million pixels, so one image at four bytes a pixel takes 48 MB. The size also stands as
// text in the decode benchmark's name in main, which has to be changed along with these two
// constants.
constexpr int photoWidth = 4000;
constexpr int photoHeight = 3000;

// Smooth colour fields with fine grain, so the JPEG codec works about as
// hard as on a real photo.
QImage photoLikeImage()
{
    QImage image(photoWidth, photoHeight, QImage::Format_RGB32);
    // The fixed seed gives the same picture, and so the same bytes for the JPEG encoder, on every
    // run; a varying one would shift the yardstick that all ratios rest on.
    quint32 seed = 12345;
    for (int y = 0; y < photoHeight; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < photoWidth; ++x) {
            // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. It steps once
            // per pixel, so the grain depends on the pixels being visited in this order.
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so the grain runs from -8 to 7. One value serves all
            // three channels, which makes it a change of brightness rather than of colour.
            const int grain = int(seed >> 28) - 8;
            // Scaled to the range from 0 to just under 1, so the colour fields keep their shape
            // whatever the size of the photo.
            const double fx = x / double(photoWidth), fy = y / double(photoHeight);
            const int r = int(120 + 90 * std::sin(fx * 7 + fy * 3) + 30 * std::cos(fy * 23)) + grain;
            const int g = int(110 + 80 * std::cos(fx * 5 - fy * 4) + 20 * std::sin(fx * 40)) + grain;
            const int b = int(100 + 70 * std::sin(fx * 3 + fy * 9)) + grain;
            // Red swings by up to 120 around 120, so with grain it can reach -8. qRgb keeps only
            // the low eight bits, which would turn -8 into 248, a bright speck in a dark place;
            // the clamp makes it 0.
            row[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    return image;
}

// These four are filled once in main, before any benchmark runs, and only read afterwards. The
// table's lambdas reach them as globals at the time of the call, so entries() itself doesn't
// depend on their contents.
QByteArray jpegBytes;
QImage photo; // the decoded photo as Format_ARGB32
QImage otherPhoto; // the photo mirrored, for the operations on two images
QImage maskPhoto; // black where the photo's red is below 128

// One row of the table: an operation and its slow counterpart, both called with the same photo.
// The group sets the target, and an empty one also means a single repetition and no part in the
// warming rounds of main.
struct Entry {
    // Serves as the benchmark's name and as the key to its time in RecordingReporter::seconds, so
    // it must be unique: two entries of one name would share the faster time.
    std::string name;
    std::string group; // "colour", "geometry", "filter", "further" or "" (no target)
    std::function<QImage(const QImage&)> fast;
    // Empty (nullptr) where there is no slow version; main tests for that, since calling an empty
    // std::function throws.
    std::function<QImage(const QImage&)> literal;
};

// The order here is the order of registration and of the printed rows. Both functions of an entry
// must get the same arguments, or their two ratios no longer compare the same work.
std::vector<Entry> entries()
{
    // A local, so the frame lambdas capture it by value: they are called long after this function
    // has returned.
    const QColor frameColour(250, 250, 240);
    return {
        { "grayscale", "colour", MGraphX::grayscale, Reference::grayscale },
        { "brightnessContrastSaturation", "colour",
            [](const QImage& i) { return MGraphX::brightnessContrastSaturation(i, 20, 30, 1.4f); },
            [](const QImage& i) { return Reference::brightnessContrastSaturation(i, 20, 30, 1.4f); } },
        { "invert", "colour", MGraphX::invert, Reference::invert },
        { "binarize", "colour", [](const QImage& i) { return MGraphX::binarize(i, 128); },
            [](const QImage& i) { return Reference::binarize(i, 128); } },
        { "swapRedBlue", "colour", MGraphX::swapRedBlue, Reference::swapRedBlue },
        { "swapRedGreen", "colour", MGraphX::swapRedGreen, Reference::swapRedGreen },
        { "swapGreenBlue", "colour", MGraphX::swapGreenBlue, Reference::swapGreenBlue },
        { "colorBalance", "colour", [](const QImage& i) { return MGraphX::colorBalance(i, 140, 127, 110); },
            [](const QImage& i) { return Reference::colorBalance(i, 140, 127, 110); } },
        { "scaleRgb", "colour", [](const QImage& i) { return MGraphX::scaleRgb(i, 32); },
            [](const QImage& i) { return Reference::scaleRgb(i, 32); } },
        { "mirror horizontal", "geometry", [](const QImage& i) { return MGraphX::mirror(i, true, false); },
            [](const QImage& i) { return Reference::mirror(i, true, false); } },
        { "mirror vertical", "geometry", [](const QImage& i) { return MGraphX::mirror(i, false, true); },
            [](const QImage& i) { return Reference::mirror(i, false, true); } },
        { "rotate90", "geometry", MGraphX::rotate90, Reference::rotate90 },
        { "rotate180", "geometry", MGraphX::rotate180, Reference::rotate180 },
        { "rotate270", "geometry", MGraphX::rotate270, Reference::rotate270 },
        { "addFrame 5%", "geometry", [=](const QImage& i) { return MGraphX::addFrame(i, 5, frameColour); },
            [=](const QImage& i) { return Reference::addFrame(i, 5, frameColour); } },
        { "crop 100 px", "geometry", [](const QImage& i) { return MGraphX::crop(i, 100, 100, 100, 100); },
            [](const QImage& i) { return Reference::crop(i, 100, 100, 100, 100); } },
        { "cropPercent 10%", "geometry",
            [](const QImage& i) { return MGraphX::cropPercent(i, 10, 10, 10, 10); },
            [](const QImage& i) { return Reference::cropPercent(i, 10, 10, 10, 10); } },
        { "blur radius 10", "filter", [](const QImage& i) { return MGraphX::blur(i, i.rect(), 10, false); },
            [](const QImage& i) { return Reference::blur(i, i.rect(), 10, false); } },
        { "autoLevels", "filter", [](const QImage& i) { return MGraphX::autoLevels(i, 2, 2); },
            [](const QImage& i) { return Reference::autoLevels(i, 2, 2); } },
        { "edgeDetect", "filter", MGraphX::edgeDetect, Reference::edgeDetect },
        { "replaceHue", "", [](const QImage& i) { return MGraphX::replaceHue(i, Qt::red, Qt::blue); },
            [](const QImage& i) { return Reference::replaceHue(i, Qt::red, Qt::blue); } },
        { "fitToSize 48x48", "",
            [](const QImage& i) { return MGraphX::fitToSize(i, QSize(48, 48), Qt::gray); }, nullptr },
        { "brightnessContrast", "further",
            [](const QImage& i) { return MGraphX::brightnessContrast(i, 20, 30); },
            [](const QImage& i) { return Reference::brightnessContrast(i, 20, 30); } },
        { "saturation", "further", [](const QImage& i) { return MGraphX::saturation(i, 1.4f); },
            [](const QImage& i) { return Reference::saturation(i, 1.4f); } },
        { "posterize 64/128/192", "further",
            [](const QImage& i) {
                return MGraphX::posterize(i, { 64, 128, 192 });
            },
            [](const QImage& i) {
                return Reference::posterize(i, { 64, 128, 192 });
            } },
        { "stretchLevels", "further", [](const QImage& i) { return MGraphX::stretchLevels(i, 20, 30); },
            [](const QImage& i) { return Reference::stretchLevels(i, 20, 30); } },
        { "compressLevels", "further", [](const QImage& i) { return MGraphX::compressLevels(i, 20, 30); },
            [](const QImage& i) { return Reference::compressLevels(i, 20, 30); } },
        { "compressAndStretchLevels", "further",
            [](const QImage& i) { return MGraphX::compressAndStretchLevels(i, 40); },
            [](const QImage& i) { return Reference::compressAndStretchLevels(i, 40); } },
        { "difference", "further", [](const QImage& i) { return MGraphX::difference(i, otherPhoto); },
            [](const QImage& i) { return Reference::difference(i, otherPhoto); } },
        { "average", "further", [](const QImage& i) { return MGraphX::average(i, otherPhoto); },
            [](const QImage& i) { return Reference::average(i, otherPhoto); } },
        { "copyMasked", "further",
            [](const QImage& i) { return MGraphX::copyMasked(i, otherPhoto, maskPhoto); },
            [](const QImage& i) { return Reference::copyMasked(i, otherPhoto, maskPhoto); } },
        { "replaceSimilar 40", "further",
            [](const QImage& i) { return MGraphX::replaceSimilar(i, otherPhoto, 40); },
            [](const QImage& i) { return Reference::replaceSimilar(i, otherPhoto, 40); } },
        { "interlace", "further", [](const QImage& i) { return MGraphX::interlace(i, otherPhoto); },
            [](const QImage& i) { return Reference::interlace(i, otherPhoto, false); } },
        { "interlaceBlocks", "further",
            [](const QImage& i) { return MGraphX::interlaceBlocks(i, otherPhoto); },
            [](const QImage& i) { return Reference::interlace(i, otherPhoto, true); } },
        { "ColorReducer 256 dithered", "",
            [](const QImage& i) { return MGraphX::ColorReducer(i).reduce(256); }, nullptr },
        { "ColorReducer 256 plain", "",
            [](const QImage& i) {
                // The reducer is built inside the timed call, as in the dithered entry, so both
                // figures include its construction and differ only by the dithering.
                MGraphX::ColorReducer reducer(i);
                reducer.setDither(false);
                return reducer.reduce(256);
            },
            nullptr },
        { "imageToDataUri PNG", "",
            [](const QImage& i) {
                const QString text = MGraphX::imageToDataUri(i, QStringLiteral("PNG"), -1);
                // An entry has to return an image, so the text is reduced to a tiny one whose
                // height depends on the text's length: 1 for an even length, 2 for an odd one.
                // That ties the result to the encoding; the pixels are never set and mean nothing.
                return QImage(1, 1 + int(text.size() & 1), QImage::Format_RGB32);
            },
            nullptr },
    };
}

// The largest share of the decode time an operation of the group may take: at a decode of 100 ms,
// "colour" allows 10 ms. Any name not listed here, a mistyped one included, gets 0, which main
// prints as "-" and doesn't check.
double targetFor(const std::string& group)
{
    if (group == "colour")
        return 0.10;
    if (group == "geometry")
        return 0.15;
    if (group == "filter")
        return 0.40;
    if (group == "further")
        return 0.15;
    return 0.0;
}

// Keeps the best real time per iteration of every benchmark's repetitions:
// on a machine shared with other work, the best run is the one least
// disturbed, for the yardstick and the operations alike.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Seconds per iteration, keyed by the bare benchmark name; main reads it once all runs are
    // over.
    std::map<std::string, double> seconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Keeps the usual console output, which this override would otherwise replace.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the library also reports aggregates such as mean and deviation;
            // taken as times, a small deviation would pass for the best run. The second test
            // guards the division below.
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            // The accumulated time is in seconds over all iterations, whatever unit the console
            // shows: 0.5 s over 10 iterations gives 0.05.
            const double perIteration = run.real_accumulated_time / double(run.iterations);
            // The function name alone, because the full run name carries suffixes for settings
            // such as repetitions and real time and would not match Entry::name.
            const auto known = seconds.find(run.run_name.function_name);
            if (known == seconds.end() || perIteration < known->second)
                seconds[run.run_name.function_name] = perIteration;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    bool tune = true;
    bool literal = true;
    // Collects what is left for the benchmark library, starting with the program name at index 0,
    // which Initialize expects there.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plain-allocator") == 0)
            tune = false;
        else if (std::strcmp(argv[i], "--no-literal") == 0)
            literal = false;
        else
            args.push_back(argv[i]);
    }
    // Done before Qt starts and before the photos are allocated, so that all the large buffers
    // come from the allocator as tuned.
    if (tune)
        MGraphX::tuneAllocator();
    // Lets the program run without a display, but leaves a platform the user has chosen. It must
    // be set before QGuiApplication is constructed, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt sees only the program name, not the benchmark options. QGuiApplication keeps a reference
    // to this count, so it has to outlive the application object.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    {
        QBuffer buffer(&jpegBytes);
        buffer.open(QIODevice::WriteOnly);
        photoLikeImage().save(&buffer, "JPEG", 90);
    }
    // Operations work on decoded JPEG pixels, as an export would. The conversion to ARGB32 happens
    // here only and is not part of the decode figure.
    photo = QImage::fromData(jpegBytes, "JPEG").convertToFormat(QImage::Format_ARGB32);
    otherPhoto = photo.mirrored(true, false);
    maskPhoto = MGraphX::binarize(photo, 128);

    // The key under which the yardstick is looked up after the runs.
    const std::string decodeName = "decode JPEG 4000x3000 q90";
    constexpr int repetitions = 5;
    // Registering only records the benchmark; nothing runs until RunSpecifiedBenchmarks. Real time
    // is measured because work handed to other threads would be missing from the main thread's CPU
    // time.
    benchmark::RegisterBenchmark(decodeName.c_str(),
        [](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(QImage::fromData(jpegBytes, "JPEG"));
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinWarmUpTime(0.2)
        ->Repetitions(repetitions);
    const std::vector<Entry> list = entries();
    for (const Entry& entry : list) {
        const auto fast = entry.fast;
        // Operations without a target (some take seconds) run once.
        benchmark::RegisterBenchmark(entry.name.c_str(),
            [fast](benchmark::State& state) {
                for (auto _ : state)
                    benchmark::DoNotOptimize(fast(photo));
            })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinWarmUpTime(0.2)
            ->Repetitions(entry.group.empty() ? 1 : repetitions);
        // A slow version gets one iteration with no warm-up or repetitions, so its figure is
        // rougher than the fast one's. The " (literal)" suffix must match the lookup in the final
        // table.
        if (literal && entry.literal) {
            const auto slow = entry.literal;
            benchmark::RegisterBenchmark((entry.name + " (literal)").c_str(),
                [slow](benchmark::State& state) {
                    for (auto _ : state)
                        benchmark::DoNotOptimize(slow(photo));
                })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
        }
    }

    // The first use of fresh heap memory pays its page faults; a batch pays
    // them once for its first photo, so they are kept out of every figure.
    for (int round = 0; round < 2; ++round) {
        // Stays alive while the operations run, so their results need heap space beside a decoded
        // photo.
        const QImage decoded = QImage::fromData(jpegBytes, "JPEG");
        for (const Entry& entry : list)
            if (entry.group != "")
                entry.fast(photo);
    }

    // Initialize takes out the options it knows and lowers this count accordingly; it must come
    // before the run, as it sets things like the filter.
    int benchArgc = int(args.size());
    benchmark::Initialize(&benchArgc, args.data());
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Without a decode time there is nothing to divide by, so the table is left out. That happens
    // when a filter such as --benchmark_filter=blur excludes the decode; a filter has to match it
    // too to get ratios.
    const auto found = reporter.seconds.find(decodeName);
    if (found == reporter.seconds.end())
        return 0;
    const double decode = found->second;
    std::printf("\nallocator %s, %d worker threads, decode %.1f ms\n", tune ? "tuned" : "plain",
        MGraphX::parallelRowsThreadCount(), decode * 1000);
    // The column widths here must agree with those in the row formats below.
    std::printf("%-30s %9s %7s %7s %11s %9s\n", "operation", "ms", "ratio", "target", "literal ms", "ratio");
    for (const Entry& entry : list) {
        const auto fast = reporter.seconds.find(entry.name);
        // Operations left out by a filter have no time and get no row.
        if (fast == reporter.seconds.end())
            continue;
        const double target = targetFor(entry.group);
        char targetText[16] = "-";
        // A missed target is marked with "!": 12 ms against a decode of 100 ms is 0.12, shown as
        // "0.10!" for "colour". Exactly 0.10 still passes. The mark is the only sign of a miss, as
        // the exit code stays 0.
        if (target > 0)
            std::snprintf(
                targetText, sizeof targetText, "%.2f%s", target, fast->second / decode <= target ? "" : "!");
        std::printf("%-30s %9.2f %7.3f %7s", entry.name.c_str(), fast->second * 1000, fast->second / decode,
            targetText);
        // Absent with --no-literal, for entries without a slow version or when filtered out; the
        // row then ends after the target.
        const auto slow = reporter.seconds.find(entry.name + " (literal)");
        if (slow != reporter.seconds.end())
            std::printf(" %11.1f %9.3f", slow->second * 1000, slow->second / decode);
        std::printf("\n");
    }
    return 0;
}
