#include "cssedit/CssDoc.h"

#include "BoundedFile.h"
#include "cssedit/CssSyntaxHighlighter.h"
#include "dialogs/MMessageBox.h"
#include "frame/Os.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextStream>

namespace QMWidgets {

CssDoc::CssDoc(QWidget* parent)
    : QTextEdit(parent)
{
    new CssSyntaxHighlighter(document());
    initAppearance();
}

void CssDoc::initAppearance()
{
    QFont font(QStringLiteral("Lucida Console"), 12, QFont::Normal, false);
    // Linux rarely has that font; ask fontconfig for a fixed-pitch stand-in.
    font.setStyleHint(QFont::Monospace);
    document()->setDefaultFont(font);
    setStyleSheet(QStringLiteral("QTextEdit{background: #000060; color: yellow;}"));
}

void CssDoc::slotLoad()
{
    const QString path
        = Os::getOpenFileName(this, QString(), QString(), QString(), nullptr, QFileDialog::Options());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream stream(&file);
    setPlainText(stream.readAll());
    file.close();
    m_fileName = path;
    emit changeWindowTitle(path);
}

void CssDoc::slotSave()
{
    if (m_fileName.isEmpty()) {
        slotSaveAs();
        return;
    }
    if (saveTo(m_fileName))
        emit changeWindowTitle(m_fileName);
}

void CssDoc::slotSaveAs()
{
    const QString path
        = Os::getSaveFileName(this, m_fileName, QString(), QString(), nullptr, QFileDialog::Options());
    if (path.isEmpty())
        return;
    // The new name is kept only once the sheet is really there, so a failed
    // "Save As" leaves the document bound to the file it came from.
    if (saveTo(path)) {
        m_fileName = path;
        emit changeWindowTitle(path);
    }
}

bool CssDoc::saveTo(const QString& path)
{
    // Written beside the target and renamed over it on success, so a full
    // disk never leaves a truncated sheet behind. A folder, device or FIFO
    // is not replaced by the file.
    QSaveFile file(path);
    bool written = mayReplaceWithFile(path) && file.open(QIODevice::WriteOnly);
    if (written) {
        QTextStream stream(&file);
        stream << toPlainText();
        stream.flush();
        written = stream.status() == QTextStream::Ok && file.commit();
    }
    if (!written) {
        MMessageBox::warning(this, QStringLiteral("Warning"),
            QStringLiteral("Can not save the file:<br>") + path.toHtmlEscaped(), QMessageBox::Ok);
    }
    return written;
}

} // namespace QMWidgets
