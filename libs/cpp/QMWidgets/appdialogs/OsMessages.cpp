// Os's message about a path: a message box, so it is defined above the
// dialogs rather than with the rest of Os in the frame.

#include "frame/Os.h"

#include "dialogs/MMessageBox.h"
#include "frame/GuardedDialog.h"

#include <QMessageBox>

namespace {

const int pathMessageMinimumWidth = 480;

void showMessage(QWidget* parent, const QString& title, const QString& text, const QString& shown)
{
    QMWidgets::GuardedDialog<QMWidgets::MMessageBox> box(QMWidgets::MMessageBox::Information, title,
        QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>") + shown, QMessageBox::Ok,
        parent);
    box->setTextSelectable();
    // Wide enough that a usual path is not broken over many short lines.
    box->setMinimumWidth(pathMessageMinimumWidth);
    box.exec();
}

} // namespace

void Os::showPathMessage(QWidget* parent, const QString& title, const QString& text, const QString& path)
{
    showMessage(parent, title, text, pathParagraph(path));
}

void Os::showAddressMessage(
    QWidget* parent, const QString& title, const QString& text, const QString& address)
{
    showMessage(
        parent, title, text, QStringLiteral("<p>") + address.toHtmlEscaped() + QStringLiteral("</p>"));
}
