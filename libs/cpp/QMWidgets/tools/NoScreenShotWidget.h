#pragma once

#include <QLabel>

namespace QMWidgets {

// Hides the owner's direct child widgets, or shows again those it hid. Hiding
// the direct children hides everything below them; showing brings back only
// what was hidden here, so a child hidden on purpose, an opened combo box's
// list or a button's menu never pops up again.
void setChildWidgetsVisible(QObject* owner, bool visible);

// A label whose child widgets (the content) are visible only while the
// application has an active window, and are hidden by any key press in them,
// leaving the label's own text (by default a large "No!").
//
// Not a protection against screen capture: on Linux any X client can read any
// window, and the desktop takes screenshot keys before they reach us. It only
// keeps the content off the screen while another application is in front.
class NoScreenShotWidget : public QLabel {
    Q_OBJECT
public:
    explicit NoScreenShotWidget(QWidget* parent = nullptr);
    NoScreenShotWidget(const QString& text, QWidget* parent = nullptr);
    ~NoScreenShotWidget() override;

    // Filters key presses in every child present now; later children get none.
    void installFilters();
    // Hides the content; the focus leaving it on the way does not bring it back.
    void hideContent();

protected:
    bool event(QEvent* event) override;

protected slots:
    void slotFocusChanged(QWidget* old, QWidget* now);

private:
    void init(const QString& text);

    bool m_hidingContent = false;
};

// Hides the guard's content on any key press in it, and swallows the key.
class NoScreeShotFilter : public QObject {
    Q_OBJECT
public:
    explicit NoScreeShotFilter(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace QMWidgets
