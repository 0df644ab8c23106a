#pragma once

#include <QTextEdit>

namespace QMWidgets {

// The style-sheet editor's text area: the sheet being edited, coloured by a
// CssSyntaxHighlighter, and the file it was last loaded from or saved to.
class CssDoc : public QTextEdit {
    Q_OBJECT
public:
    explicit CssDoc(QWidget* parent = nullptr);

    // The editor keeps its own font and colours whatever sheet is applied.
    void initAppearance();

    QString fileName() const { return m_fileName; }
    // Writes the sheet to `path` (a new file or a regular one) whole or not
    // at all; a failure is reported in a message box and gives false.
    bool saveTo(const QString& path);

signals:
    void changeWindowTitle(const QString& title);

public slots:
    void slotLoad();
    void slotSave();
    void slotSaveAs();

private:
    QString m_fileName;
};

} // namespace QMWidgets
