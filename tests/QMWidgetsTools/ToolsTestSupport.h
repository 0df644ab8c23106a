// Shared helpers of the screen tool tests.
#pragma once

#include <QCoreApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace ToolsTest {

// Lets the paint that follows an event run (all drawing and committing of
// the note area happens in paints).
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

inline QPoint inWindow(QWidget* widget, const QPoint& local)
{
    return widget->mapTo(widget->window(), local);
}

// A left-button gesture through the window, as a mouse delivers it: moves
// with the button held arrive (the QWidget overloads of QTest send none).
inline void drag(QWidget* widget, const QPoint& from, const QPoint& to, int steps = 4,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* window = widget->window()->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, modifiers, inWindow(widget, from));
    settle();
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        QTest::mouseMove(window, inWindow(widget, at));
        settle();
    }
    QTest::mouseRelease(window, Qt::LeftButton, modifiers, inWindow(widget, to));
    settle();
}

inline void click(QWidget* widget, const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
{
    QWindow* window = widget->window()->windowHandle();
    QTest::mousePress(window, button, Qt::NoModifier, inWindow(widget, at));
    settle();
    QTest::mouseRelease(window, button, Qt::NoModifier, inWindow(widget, at));
    settle();
}

// A picture with something to see in every part: a diagonal colour ramp.
inline QPixmap photo(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 255) / qMax(1, w - 1), (y * 255) / qMax(1, h - 1), ((x + y) * 97) % 256);
    }
    return QPixmap::fromImage(image);
}

// Answers a file dialog with the given path (typed into its name field).
inline void answerFileDialog(QWidget* w, const QString& path)
{
    auto* dialog = qobject_cast<QFileDialog*>(w);
    QVERIFY(dialog);
    const QFileInfo info(path);
    dialog->setDirectory(info.absolutePath());
    auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(nameField);
    nameField->setText(info.fileName());
    static_cast<QDialog*>(dialog)->accept();
    if (dialog->isVisible()) {
        dialog->reject();
        QFAIL("the file dialog refused the name");
    }
}

} // namespace ToolsTest
