#pragma once

#include <QLabel>

class QMovie;

namespace QMWidgets {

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

} // namespace QMWidgets
