// Inputs on which the plain algorithms of the utility classes would loop forever,
// divide by zero or read past a buffer: every one must come back, with its defined
// result, well within a generous time bound.
#include "Bits.h"
#include "CsvModel.h"
#include "Delay.h"
#include "FrameCount.h"
#include "MFft.h"
#include "MString.h"
#include "Math.h"
#include "ScriptMinifier.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <utility>

using MTools::Math;

namespace {

// One input and its check. The function runs on the worker thread, after cases() has returned.
struct Case {
    // Printed when the result is wrong or the case does not return. The entries below pass string
    // literals, which outlive the threads.
    const char* name;
    std::function<bool()> run; // true when the result is the defined one
};

bool isNaN(float value)
{
    return std::isnan(value);
}

// A plain function, since the integration takes a function pointer and is also tried with a null
// one.
float square(float x)
{
    return x * x;
}

// Builds the list without running anything. The lambdas capture the folder and the float constants
// by value, because these locals are gone when the cases run. The folder itself must exist until
// the last case is done.
QList<Case> cases(const QString& folder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QList<Case> list;

    // Series arithmetic.
    list << Case { "sqrt of a negative number", [] { return isNaN(Math::sqrt(-2.0f)); } }
         << Case { "sqrt of NaN", [nan] { return isNaN(Math::sqrt(nan)); } }
         << Case { "arccos beyond 1/sqrt 2",
                [] { return std::fabs(Math::arccos(0.8f) - 0.6435011f) < 1e-5f; } }
         << Case { "arccos of 1 and -1",
                [] { return Math::arccos(1.0f) == 0.0f && Math::arccos(-1.0f) == Math::pi; } }
         << Case { "arccos beyond 1", [] { return isNaN(Math::arccos(2.0f)) && isNaN(Math::arccos(-1.5f)); } }
         << Case { "arctan at and beyond 1",
                [] { return isNaN(Math::arctan(1.0f)) && isNaN(Math::arctan(2.0f)); } }
         << Case { "arctan of a huge number", [] { return isNaN(Math::arctan(1e30f)); } }
         << Case { "ln at 0, 2 and beyond",
                [] {
                    // The logarithm is defined strictly between 0 and 2; both ends and everything
                    // outside give NaN.
                    return isNaN(Math::ln(0.0f)) && isNaN(Math::ln(2.0f)) && isNaN(Math::ln(3.0f))
                        && isNaN(Math::ln(-1.0f));
                } }
         << Case { "power outside its range",
                [] {
                    // The series ends where the float factorial overflows; only its return counts.
                    Math::power(3.0f, 0.5f);
                    Math::power(0.0f, 0.5f);
                    Math::power(-5.0f, 0.5f);
                    return true;
                } }
         << Case { "series of huge arguments",
                [] {
                    // For sine and cosine it only matters that the calls return. The exponential
                    // may end as infinity or NaN, but not as a finite number.
                    Math::sin(1e6f);
                    Math::cos(1e30f);
                    return std::isinf(Math::exp(1e30f)) || isNaN(Math::exp(1e30f));
                } }
         << Case { "series of NaN and infinity",
                [nan, inf] {
                    // An infinite argument has to give NaN just as NaN itself does.
                    return isNaN(Math::sin(nan)) && isNaN(Math::cos(inf)) && isNaN(Math::ln(nan));
                } }
         << Case { "negative or NaN precision",
                [nan] {
                    // A loop that runs until a term is smaller than the precision cannot end with
                    // -1 or NaN, because no size is below either. The series must give NaN
                    // instead, while the square root of 2 still has to be finite.
                    Math::setPrecision(-1.0f);
                    const bool negative = isNaN(Math::sin(1.0f)) && std::isfinite(Math::sqrt(2.0f));
                    Math::setPrecision(nan);
                    const bool notANumber = isNaN(Math::cos(1.0f)) && isNaN(Math::arccos(0.3f));
                    // The precision stays set for later calls, so it is put back before the case
                    // returns. Both results are stored first for that reason; an early return
                    // would spoil the cases that follow.
                    Math::setPrecision(1e-10f);
                    return negative && notANumber;
                } }
         << Case { "factorials of bad arguments",
                [inf, nan] {
                    // The integer overload answers 0 for arguments it cannot handle. The float
                    // overload gives NaN for negative, fractional or NaN input and infinity where
                    // the result is too large.
                    return Math::factorial(-1) == 0 && Math::factorial(INT_MAX) == 0
                        && isNaN(Math::factorial(-1.0f)) && isNaN(Math::factorial(2.5f))
                        && isNaN(Math::factorial(nan)) && Math::factorial(1e30f) == inf
                        && Math::factorial(inf) == inf;
                } }
         << Case { "integer power with a huge count",
                [] {
                    // The largest int is odd, so -1 stays -1. Powers of 0.5 shrink to 0 and powers
                    // of 3 grow to infinity. One multiplication per count would take about two
                    // thousand million rounds.
                    return Math::pow(1.0f, INT_MAX) == 1.0f && Math::pow(-1.0f, INT_MAX) == -1.0f
                        && Math::pow(0.5f, INT_MAX) == 0.0f
                        && Math::pow(3.0f, INT_MAX) == std::numeric_limits<float>::infinity();
                } }
         << Case { "truncation beyond 32 bits",
                [nan] { return Math::trunc(1e30f) == float(INT_MIN) && Math::trunc(nan) == float(INT_MIN); } }
         << Case { "negative degrees",
                [] {
                    // The addresses are compared, so both angles must reach the same table entry:
                    // -2147483648 leaves -128 when divided by 360, and -128 + 360 is 232.
                    return &Math::cosDegrees(INT_MIN) == &Math::cosDegrees(232)
                        && Math::sinDegrees(-90) == Math::sinDegrees(270);
                } }
         << Case { "Riemann sum that cannot step",
                [inf] {
                    // Neighbouring floats at 1e8 are 8 apart, so a smaller step added to the
                    // position would leave it where it is and the sum would not advance.
                    return std::isfinite(Math::integrate(1e8f, std::nextafter(1e8f, 2e8f), square))
                        && Math::integrate(-inf, inf, square) == 0.0f
                        && Math::integrate(0.0f, 1.0f, nullptr) == 0.0f;
                } }
         << Case { "series FFT of sizes that are no power of two", [] {
                      // Sizes 3, 0 and INT_MIN are no powers of two. Size 4 is one, but comes with
                      // a null array. Each call has to return without touching the data, which the
                      // last line checks on the real parts.
                      float re[3] = { 1, 2, 3 }, im[3] = { 0, 0, 0 };
                      Math::fft(3, re, im);
                      Math::inverseFft(INT_MIN, re, im);
                      Math::fft(0, re, im);
                      Math::fft(4, nullptr, im);
                      return re[0] == 1 && re[1] == 2 && re[2] == 3;
                  } };

    // Byte string.
    list << Case { "find with an empty needle",
        [] {
            // An empty needle is found at a start inside the text, but not at its end, position 3,
            // and not in an empty text.
            const MString text("abc");
            return text.find(MString(""), 0) == 0 && text.find(MString(""), 3) == -1
                && MString("").find(MString(""), 0) == -1;
        } }
         << Case { "mid beyond the bytes",
                [] {
                    const MString text("hello");
                    // A negative start counts as 0 before the length is applied. Added up first,
                    // INT_MIN and INT_MAX would give an end of -1 and an empty result instead of
                    // all five bytes.
                    return text.mid(4, 1).isEmpty() && text.mid(-3, 100).length() == 5
                        && text.mid(INT_MIN, INT_MAX).length() == 5;
                } }
         << Case { "index beyond the bytes",
                [] {
                    MString text("ab");
                    // Writes outside the two bytes must leave both the length and the text as they
                    // were; a constant string reads 0 just past its end.
                    text[INT_MAX] = 'x';
                    text[-1] = 'y';
                    const MString& constant = text;
                    return constant[2] == 0 && text.length() == 2 && text.data()[0] == 'a';
                } }
         << Case { "numbers longer than 127 characters",
                [] {
                    // In fixed notation the largest double has 309 digits before the point; with
                    // the point and six decimals that makes 316 characters, and the minus sign
                    // adds one.
                    return MTools::MStringWrap(DBL_MAX).length() == 316u
                        && MTools::MStringWrap(-DBL_MAX).length() == 317u
                        && MTools::MStringWrap(LDBL_MAX).length() == 3u;
                } }
         << Case { "zero and negative sizes",
                [] {
                    // A size of 0 or less gives an empty string, and so does a null pointer, even
                    // when a positive length comes with it.
                    return MTools::MStringWrap(MTools::MStringWrap::uninitialized, -1).isEmpty()
                        && MTools::MStringWrap("abc", 0).isEmpty()
                        && MTools::MStringWrap(nullptr, 5).isEmpty() && MString(nullptr).isEmpty();
                } }
         << Case { "reading beyond the end of a file",
                [folder] {
                    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/ten.bin"));
                    MString("0123456789").saveToFile(path.constData());
                    MString part("");
                    // The file has ten bytes, so two are left from offset 8 however many are asked
                    // for. Offset plus length would overflow an int in this call and in the next
                    // one.
                    part.readFile(path.constData(), 8, INT_MAX);
                    const bool tail = part.length() == 2;
                    part.readFile(path.constData(), INT_MAX, 10);
                    return tail && part.isEmpty();
                } }
         << Case { "loading a folder", [folder] {
                      MString text("kept");
                      try {
                          // Opening a folder as a file has to fail with the thrown message and
                          // leave the four bytes of the old text in place.
                          text.loadFromFile(QFile::encodeName(folder).constData());
                      } catch (const char* message) {
                          return QByteArray(message) == "can not open the file" && text.length() == 4;
                      }
                      // Reached when nothing was thrown, which is a failure.
                      return false;
                  } };

    // Frame counter.
    list << Case { "rate below one frame per second",
        [] {
            MTools::FrameCount slow(100, 0.5f);
            // Starting at 9 shows that the call really writes the zeros and does not just leave
            // the variables alone.
            int h = 9, m = 9, s = 9, f = 9;
            slow.timecodeFromFrameCount(&h, &m, &s, &f, true);
            return h == 0 && m == 0 && s == 0 && f == 0 && slow.toString().isEmpty()
                && slow.frameCountFromTimecode(1, 0, 0, 0) == MTools::FrameCount::unknown;
        } }
         << Case { "negative, NaN and huge rates",
                [] {
                    MTools::FrameCount negative(-1, -25.0f);
                    MTools::FrameCount notANumber(5, std::numeric_limits<float>::quiet_NaN());
                    MTools::FrameCount huge(5, 1e30f);
                    // The sign of the rate is ignored, so frame -1 at 25 frames per second is the
                    // last frame of the day, number 24 of its second. At the huge rate, frame 5 is
                    // still within the first frame shown.
                    return negative.toString() == QLatin1String("23:59:59:24")
                        && notANumber.toString().isEmpty() && huge.toString() == QLatin1String("00:00:00:00");
                } }
         << Case { "pulldown frames and phases outside the tables",
                [] {
                    MTools::FrameCount counter(0, 24.0f);
                    // The frame number is out of range in the first two calls and the phase in the
                    // next two, so each limit is tried on its own.
                    return counter.frameCountFromTimecode(0, 0, 0, 45, true, 1) == MTools::FrameCount::unknown
                        && counter.frameCountFromTimecode(0, 0, 0, -1, true, 1) == MTools::FrameCount::unknown
                        && counter.frameCountFromTimecode(0, 0, 0, 1, true, 0) == MTools::FrameCount::unknown
                        && counter.frameCountFromTimecode(0, 0, 0, 1, true, INT_MIN)
                        == MTools::FrameCount::unknown
                        && counter.frameCountFromString(QStringLiteral("99:99:99:99"), true, 1)
                        == MTools::FrameCount::unknown
                        && !MTools::FrameCount(24.0f, 0xffffffffu, true, 1).isValid();
                } }
         << Case { "pulldown with huge offsets",
                [] {
                    MTools::FrameCount counter(5, 24.0f);
                    int h, m, s, f;
                    // 5 plus INT_MAX does not fit in an int. Just the ranges are checked, hours
                    // from 0 to 23 and frames from 0 to 29, and not the exact timecode.
                    counter.timecodeFromFrameCount(&h, &m, &s, &f, false, INT_MAX, true, 2);
                    const bool forward = f >= 0 && f < 30 && h >= 0 && h < 24;
                    counter.timecodeFromFrameCount(&h, &m, &s, &f, false, INT_MIN, true, 2);
                    return forward && f >= 0 && f < 30 && h >= 0 && h < 24;
                } }
         << Case { "rescaling from rate 0 and overflowing",
                [] {
                    MTools::FrameCount zero(5, 0.0f);
                    // Twice this count does not fit in 64 bits, so the answer has to be unknown
                    // and not a wrapped number. A source rate of 0 leaves nothing to scale by and
                    // gives the same answer.
                    MTools::FrameCount big(LLONG_MAX, 1.0f);
                    return zero.frameCountAtRate(30.0f) == MTools::FrameCount::unknown
                        && big.frameCountAtRate(2.0f) == MTools::FrameCount::unknown;
                } }
         << Case { "tick conversions by zero, NaN and overflow", [] {
                      const float nan = std::numeric_limits<float>::quiet_NaN();
                      // A zero rate or zero tick unit gives 0, while NaN and results too large to
                      // hold give unknown.
                      return MTools::unitsToTicks(10, 2, 0.0f, 0, 5) == 0
                          && MTools::ticksToUnits(10, 3, 1.0f, 2, 0) == 0
                          && MTools::unitsToTicks(10, 2, nan, 0, 5) == MTools::FrameCount::unknown
                          && MTools::framesToTicks(LLONG_MAX, 1e-30f, 1000) == MTools::FrameCount::unknown
                          && MTools::ticksToFrames(5, 1.0f, 0) == 0;
                  } };

    // Bit vector.
    list << Case { "positions and code lengths out of range",
        [] {
            std::ostringstream errors;
            // Messages about the bad positions go into the local stream while these calls run.
            std::streambuf* previous = std::cerr.rdbuf(errors.rdbuf());
            MTools::Bits bits(10);
            bits.setBit(-1, 1);
            bits.setBit(INT_MAX, 1);
            const bool code = bits.getCode(0) == 0 && bits.getCode(40) == 0 && bits.getCode(-7) == 0;
            // Has to come before the return: the local stream dies with this function, and
            // std::cerr would be left writing into a destroyed buffer.
            std::cerr.rdbuf(previous);
            // A position that does not exist reads as -1, apart from the real values 0 and 1. The
            // zero number shows that neither setBit() call reached one of the ten bits.
            return code && bits.getBit(INT_MIN) == -1 && bits.toInt() == 0;
        } }
         << Case { "counts beyond the length",
                [] {
                    MTools::Bits bits(100);
                    // Inverting first sets all the bits, so the zero codes checked at the end
                    // prove that the shifts cleared something.
                    bits.invert();
                    bits.rotate(INT_MAX);
                    bits.shiftDown(INT_MAX);
                    MTools::Bits up(100);
                    up.invert();
                    up.shiftUp(INT_MAX);
                    MTools::Bits front(100);
                    // Removing more bits than there are must leave an empty vector, not a negative
                    // count.
                    front.removeFront(INT_MAX);
                    return bits.getCode(32) == 0 && up.getCode(32) == 0 && front.bitCount() == 0;
                } }
         << Case { "empty and negative sizes", [] {
                      MTools::Bits empty(0), negative(-8);
                      // Reducing a rotation to the length would divide by zero here, so an empty
                      // vector has to be caught beforehand.
                      empty.rotate(5);
                      empty.shiftDown(1);
                      empty.shiftUp(1);
                      empty.invert();
                      empty.append(negative);
                      // Combining with a longer vector must not make the empty one grow, as the
                      // bit count below confirms.
                      empty.xorWith(MTools::Bits(20));
                      std::ostringstream out;
                      empty.print(out);
                      return negative.bitCount() == 0 && empty.bitCount() == 0 && out.str().empty();
                  } };

    // FFT object.
    list << Case { "FFT sizes beyond the table", [] {
                      float re[2] = { 1, 2 }, im[2] = { 3, 4 };
                      // Each of these sizes must give an object with 0 points whose transforms
                      // return without touching the arrays, forward as well as inverse. The values
                      // are compared once after the loop, so damage from any round shows.
                      for (int k : { 16, 31, -1, INT_MAX, INT_MIN }) {
                          const auto fft = std::make_unique<MTools::MFft>(k);
                          fft->transform(re, im, false);
                          fft->transform(re, im, true);
                          if (fft->points() != 0)
                              return false;
                      }
                      return re[0] == 1 && re[1] == 2 && im[0] == 3 && im[1] == 4;
                  } };

    // Blocking wait.
    list << Case { "negative waits", [] {
                      // Returning is the whole check. A negative time taken as a huge one would
                      // run into the time limit of the test.
                      MTools::wait(-1);
                      MTools::wait(INT_MIN);
                      MTools::Delay delay;
                      delay.wait(-100);
                      return true;
                  } };

    // Minifier.
    list << Case { "unterminated scripts",
        [] {
            // Each text ends inside something still open, such as a comment, a string, a regular
            // expression, a character class or a template, or right after a lone slash or
            // backslash. The loop ignores the output; it counts that each call returns.
            const char* sources[] = { "/*", "'", "\"", "`", "x=/", "x=/[", "x=/\\", "'\\", "a /* b", "//",
                "/", "x=(/[/", "`${" };
            for (const char* source : sources)
                MTools::minifyJs(QString::fromLatin1(source));
            // The open string is kept as it stands, the spaces around the equals sign go, and the
            // output begins with a line break.
            return MTools::minifyJs(QStringLiteral("a = 'open")) == QLatin1String("\na='open")
                && MTools::minifyJs(QString()).isEmpty();
        } }
         << Case { "a long run of quotes",
                [] { return !MTools::minifyJs(QString(100000, QLatin1Char('\''))).isEmpty(); } };

    // CSV model.
    list << Case { "CSV model with rows out of range", [folder] {
                      MTools::CsvModel model;
                      const QString path = folder + QStringLiteral("/quotes.csv");
                      QFile file(path);
                      if (!file.open(QIODevice::WriteOnly))
                          return false;
                      // The text mixes a run of three quotes, an empty line and a last field that
                      // is not closed. Loading must still succeed and find "a" at the start of the
                      // second row.
                      file.write("\"\"\"\n\n\"a\",\"b\n");
                      // Closing writes the buffered bytes out, so the model finds the whole text
                      // when it opens the file by name.
                      file.close();
                      const bool loaded = model.load(path);
                      // Rows below 0, a negative count and rows past the end are all refused with
                      // false. The two cells read afterwards show that the refused calls left the
                      // rows in place.
                      return loaded && !model.insertRows(-1, 1) && !model.removeRows(-1, 1)
                          && !model.insertRows(0, INT_MIN) && !model.removeRows(INT_MAX, INT_MAX)
                          && model.data(model.index(0, 0)).toString().isEmpty()
                          && model.data(model.index(1, 0)).toString() == QLatin1String("a");
                  } };
    return list;
}

} // namespace

// Runs the cases. Not QThread::create(): that runs its function inside
// std::call_once, where ThreadSanitizer sees none of its accesses.
class CaseThread final : public QThread {
public:
    // Nothing runs until start() is called. The body is moved into the thread object, but what it
    // captured by reference must outlive the thread.
    explicit CaseThread(std::function<void()> body)
        : body(std::move(body))
    {
    }

protected:
    // Called by QThread on the new thread once start() has been called; the thread ends when the
    // body returns.
    void run() override { body(); }

private:
    std::function<void()> body;
};

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void noInputHangs();
};

// The cases run on a second thread so that this one can wait with a limit and name the case that
// hangs. The locals shared with the worker are declared before it and must stay alive until it has
// finished.
void TestBadInput::noInputHangs()
{
    // Cases write their files here, so the folder has to last until the worker is done; it is
    // removed at the end of the function.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QList<Case> all = cases(folder.path());
    // Shared by both threads without the mutex, hence atomic. It is -1 before the first case, then
    // the index of the case that runs, and the number of cases once all are done.
    std::atomic<int> current { -1 };
    // Guards the list of wrong cases while the worker fills it. The final check reads the list
    // without the lock, which is sound because the worker has ended by then.
    QMutex mutex;
    QStringList wrong;
    CaseThread worker([&] {
        for (int i = 0; i < all.size(); ++i) {
            // Set before the case runs, so that a case which does not return can be named.
            current = i;
            if (!all.at(i).run()) {
                QMutexLocker lock(&mutex);
                // Failures are collected and not reported at once, so one wrong result does not
                // hide the cases after it.
                wrong << QString::fromLatin1(all.at(i).name);
            }
        }
        current = int(all.size());
    });
    worker.start();
    // Generous: all of it takes well under a second on an ordinary machine.
    if (!worker.wait(QDeadlineTimer(120000))) {
        // Read once into a local, since the worker may still move on between the range check and
        // the lookup.
        const int stuck = current;
        // Ends the whole program, because a hanging thread cannot be stopped cleanly and returning
        // would destroy a running QThread along with the locals it uses. The range check covers -1
        // and the final count, neither of which is an index into the list.
        qFatal("no return from the case \"%s\"", stuck >= 0 && stuck < all.size() ? all.at(stuck).name : "?");
    }
    // Shows that the worker went through the whole list, so an empty list of wrong cases means
    // that each one ran and passed.
    QCOMPARE(current.load(), int(all.size()));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
}

// The waits need an event loop and nothing of the GUI.
int main(int argc, char** argv)
{
    GwTest::setUpSandboxHome();
    QCoreApplication app(argc, argv);
    TestBadInput test;
    return GwTest::runTests(&test, argc, argv);
}

#include "tst_badinput.moc"
