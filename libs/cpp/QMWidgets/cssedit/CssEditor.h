#pragma once

#include <QMainWindow>

namespace QMWidgets {

class CssDoc;

// A developer's window for trying style sheets on the running application:
// edit or load a sheet, apply it to the whole application, reset it, save it,
// and write each named widget's class and object name into its tool tip.
class CssEditor : public QMainWindow {
    Q_OBJECT
public:
    explicit CssEditor(QWidget* parent = nullptr);

    CssDoc* textArea() const { return m_doc; }

public slots:
    void slotApply();
    void slotAbout();
    void slotReset();
    void slotChangeWindowTitle(const QString& str);
    void slotApplyToolTipsInfo();

private:
    void addNameToToolTip(QWidget* widget);

    CssDoc* m_doc;
};

} // namespace QMWidgets
