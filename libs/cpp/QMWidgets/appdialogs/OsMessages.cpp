// Os's message about a path: a message box, so it is defined above the
// dialogs rather than with the rest of Os in the frame.

#include "frame/Os.h"

#include "dialogs/MMessageBox.h"
#include "frame/GuardedDialog.h"

#include <QDir>
#include <QMessageBox>

namespace {

const int pathMessageMinimumWidth = 480;

} // namespace

void Os::showPathMessage(QWidget* parent, const QString& title, const QString& text, const QString& path)
{
    QMWidgets::GuardedDialog<QMWidgets::MMessageBox> box(QMWidgets::MMessageBox::Information, title,
        QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p><p>")
            + QDir::toNativeSeparators(path).toHtmlEscaped() + QStringLiteral("</p>"),
        QMessageBox::Ok, parent);
    box->setTextSelectable();
    // Wide enough that a usual path is not broken over many short lines.
    box->setMinimumWidth(pathMessageMinimumWidth);
    box.exec();
}
