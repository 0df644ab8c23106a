#pragma once

#include <QFrame>

namespace QMWidgets {

// Paints one picture, scaled to fit and centred on black, at the screen's
// full resolution.
class HelpDisplay : public QFrame {
    Q_OBJECT
public:
    explicit HelpDisplay(QWidget* parent = nullptr);

    void setImage(const QString& path);
    QString image() const { return m_path; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
};

} // namespace QMWidgets
