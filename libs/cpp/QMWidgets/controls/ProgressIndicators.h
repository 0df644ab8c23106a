#pragma once

#include <QBasicTimer>
#include <QDialog>
#include <QLabel>
#include <QWidget>

class QMovie;
class QTimer;

namespace QMWidgets {

// The font of the progress indicators: the family the frame has always named
// "System", which on this platform is the desktop's general font.
QFont indicatorFont(int pointSize);

// A painted circular percentage gauge; the value is not clamped.
class RoundProgress : public QWidget {
    Q_OBJECT
public:
    explicit RoundProgress(QWidget* parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value = 0;
};

// A painted bar with a text: a percentage, or at value 0 (work of unknown
// length) running stripes, moved by one timer however often 0 is set.
class SimpleProgress : public QWidget {
    Q_OBJECT
public:
    explicit SimpleProgress(QWidget* parent = nullptr);

    // Shows at the next paint; setting the text alone repaints nothing.
    void setText(const QString& text) { m_text = text; }
    int value() const { return m_value; }
    void setValue(int value);

    int step() const { return m_step; }
    bool isAnimating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_value = 0;
    QString m_text;
    int m_step = 0;
    QBasicTimer m_timer;
};

// A frameless, half-transparent waiting window with a text and the animation
// ":/pix/loading.gif" of the embedding application.
class WaitLabel : public QLabel {
    Q_OBJECT
public:
    explicit WaitLabel(const QString& text, QWidget* parent = nullptr);

    QLabel* animationLabel() const { return m_animationLabel; }

private:
    QLabel* m_animationLabel;
    QMovie* m_movie;
};

// A frameless notice with an animation and a text that closes itself (accepted)
// ten seconds after each show.
class UpdateIndicationDialog : public QDialog {
    Q_OBJECT
public:
    explicit UpdateIndicationDialog(QWidget* parent = nullptr);

    void setText(const QString& text);
    QTimer* closeTimer() const { return m_timer; }

protected slots:
    void slotTimeOut();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_animationLabel;
    QLabel* m_textLabel;
    QMovie* m_movie;
    QTimer* m_timer;
};

} // namespace QMWidgets
