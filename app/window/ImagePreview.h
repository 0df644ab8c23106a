#pragma once

#include "widgets/Label.h"

#include <QImage>

class QLabel;
class QPushButton;

// The "Result" box: the rendered current photo, with steps to the next and
// previous photo and the "N of M" line on hover.
class ImagePreview : public QMWidgets::Label {
    Q_OBJECT
public:
    explicit ImagePreview(QWidget* parent = nullptr);

    static QString infoText(int index, int count);
    // The render scaled for a box of `box` logical pixels at the screen's
    // pixel ratio, keeping its aspect ratio.
    static QImage scaledForBox(const QImage& image, const QSize& box, qreal ratio);

    // Why the photo being rendered could not be read; shown in place of
    // its empty result. Empty when it was read.
    void setPhotoProblem(const QString& problem) { photoProblem = problem; }

signals:
    void next();
    void previous();

public slots:
    void slotSetImage(QImage img);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateInfo();

    QPushButton* nextButton;
    QPushButton* previousButton;
    QLabel* infoLabel;
    QString photoProblem;
};
