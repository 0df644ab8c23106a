// A small window that starts each screen tool, for trying them by hand:
//     ScreenToolsDemo
#include "DemoStyle.h"
#include "frame/App.h"
#include "frame/WidgetStyle.h"
#include "tools/HybridWidget.h"
#include "tools/ImageNoteEditor.h"
#include "tools/ScreenCropper.h"
#include "tools/ScreenMeasurer.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    // Qt needs the application object before the first widget. As the first local it is also
    // destroyed last, after the window.
    QMWidgets::App app(argc, argv);
    app.setStyleSheet(screenToolsDemoStyleSheet());
    QWidget window;
    window.setWindowTitle(QStringLiteral("Screen tools"));
    auto* layout = new QVBoxLayout(&window);

    // None of the four tools is given a parent here, so main() deletes them itself after the event
    // loop.
    auto* editor = new QMWidgets::ImageNoteEditor;
    auto* cropper = new QMWidgets::ScreenCropper(nullptr);
    auto* measurer = new QMWidgets::ScreenMeasurer(nullptr);
    auto* hybrid = new QMWidgets::HybridWidget(nullptr);
    hybrid->setTitle(QStringLiteral("Virtual resolution"));
    hybrid->addWidget(new QLabel(QStringLiteral("This widget is laid out at a virtual resolution.")));

    // A fresh screenshot goes through the cropper into the editor.
    QObject::connect(cropper, qOverload<const QPixmap&>(&QMWidgets::ScreenCropper::done), editor,
        [editor](const QPixmap& crop) {
            // A null crop leaves the editor as it was: its picture is not replaced and it is not
            // shown.
            if (crop.isNull())
                return;
            editor->slotSetPixmap(crop);
            editor->show();
        });
    // This closes the circle: the editor's request starts the same cropper, whose result comes
    // back to the same editor.
    QObject::connect(
        editor, &QMWidgets::ImageNoteEditor::doNewScreenShot, cropper, &QMWidgets::ScreenCropper::grabScreen);

    auto addButton = [&](const QString& text, auto action) {
        auto* button = new QPushButton(text, &window);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &window, action);
    };
    addButton(QStringLiteral("Crop the screen and annotate"), [cropper] { cropper->grabScreen(); });
    addButton(QStringLiteral("Measure on the screen"), [measurer] {
        measurer->showFullScreen();
        // The call goes by name through the meta-object, so a misspelt name fails only at run
        // time. Within one thread it runs at once, so the view is reset after the grab.
        QMetaObject::invokeMethod(measurer, "grabScreen");
        measurer->resetView();
    });
    addButton(QStringLiteral("Annotate the whole screen"), [editor] {
        editor->slotSetPixmap(QMWidgets::grabDesktop());
        editor->show();
    });
    addButton(QStringLiteral("Virtual resolution settings"), [hybrid] {
        hybrid->show();
        hybrid->slotShowSettingsDialog();
    });

    window.show();
    const int result = app.exec();
    // The tools go while the application object still exists, which widgets need for their
    // destruction.
    delete hybrid;
    delete measurer;
    delete cropper;
    delete editor;
    return result;
}
