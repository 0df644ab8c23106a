#pragma once

#include <QFrame>

class QAction;
class QEventLoop;
class QMovie;
class QPushButton;
class QVBoxLayout;

namespace QMWidgets {

class IconLabel;
class TitleLabel;

// A frameless top-level window with its own title row (a centred title with
// the window buttons and an optional icon laid over it) that moves when the
// title is dragged, and its own modal run: exec() blocks until accept() (1)
// or reject() (0: the close button, Escape, or a call) and hides the window.
// A dialog built on it adds its body to contentLayout().
class TopWidget : public QFrame {
    Q_OBJECT
public:
    // separateBody puts the content into its own widget ("TopOverWidget")
    // under the title; otherwise it follows the title in the window's layout.
    explicit TopWidget(bool separateBody = false, QWidget* parent = nullptr);
    ~TopWidget() override;

    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    void setTitle(const QString& text);
    void setTitleHeight(int height);
    void hideCloseButton();
    void hideMaximizeButton();
    void hideMinimizeButton();
    void showCloseButton();
    void showMaximizeButton();
    void showMinimizeButton();
    void setIcon(const QPixmap& pixmap);
    void setOverlay(QWidget* widget, const QPoint& offset);
    void setOverlayPixmap(const QPixmap& pixmap, const QPoint& offset);
    void setOverlayMovie(QMovie* movie, const QPoint& offset);

    int exec();
    bool isRunning() const { return m_loop != nullptr; }

    TitleLabel* titleLabel() const { return m_title; }
    IconLabel* iconLabel() const { return m_icon; }

public slots:
    void accept();
    void reject();

private:
    void finish(int result);

    QVBoxLayout* m_contentLayout = nullptr;
    QPushButton* m_close;
    QPushButton* m_maximize;
    QPushButton* m_minimize;
    TitleLabel* m_title;
    IconLabel* m_icon;
    // The loop of a running exec(), on that call's stack: a window destroyed
    // while it runs (its owner went) ends it instead of pulling it away.
    QEventLoop* m_loop = nullptr;
    QAction* m_escape = nullptr;
};

} // namespace QMWidgets
