/*
 * Shows the finished render scaled to a square box, or the reason when its photo could not be
 * read. It holds no photo list: the counter's numbers come from CommonData, and the step buttons
 * only emit next() and previous() for others to act on. The reason has to be set with
 * setPhotoProblem() before the empty image reaches slotSetImage().
 */
#include "window/ImagePreview.h"

#include "frame/App.h"
#include "window/CommonData.h"

#include <QLabel>
#include <QPushButton>

ImagePreview::ImagePreview(QWidget* parent)
    : QMWidgets::Label(parent)
{
    const int side = previewSize();
    setFixedSize(side, side);
    setObjectName(QStringLiteral("DropArea"));
    setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    nextButton = new QPushButton;
    previousButton = new QPushButton;
    infoLabel = new QLabel(QStringLiteral("<H1>INFO</H1>"));
    nextButton->hide();
    previousButton->hide();
    infoLabel->hide();
    previousButton->setObjectName(QStringLiteral("PreviousImageButton"));
    nextButton->setObjectName(QStringLiteral("NextImageButton"));

    connect(nextButton, &QPushButton::clicked, this, &ImagePreview::next);
    connect(previousButton, &QPushButton::clicked, this, &ImagePreview::previous);

    infoLabel->setAlignment(Qt::AlignHCenter);
    layOutStepsAndCounter(this, previousButton, nextButton, infoLabel);
}

QString ImagePreview::infoText(int index, int count)
{
    return QStringLiteral("<H1>%1 of %2</H1>").arg(index + 1).arg(count);
}

QImage ImagePreview::scaledForBox(const QImage& image, const QSize& box, qreal ratio)
{
    if (image.isNull())
        return QImage();
    // In device pixels: a 240 x 240 box at ratio 1.5 gives 360 x 360, into which a 3000 x 2000
    // render fits as 360 x 240.
    const QSize target(qRound(box.width() * ratio), qRound(box.height() * ratio));
    return image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void ImagePreview::updateInfo()
{
    const CommonData* data = CommonData::instance();
    infoLabel->setText(infoText(data->currentIndex(), data->count()));
    const QMargins margins = layout()->contentsMargins();
    fitPhotoCounter(infoLabel, infoText(data->count() - 1, data->count()),
        contentsRect().width() - margins.left() - margins.right());
}

void ImagePreview::slotSetImage(QImage img)
{
    updateInfo();
    // The stored reason is used only for an empty image, so a good render clears the text whatever
    // reason was set last.
    showPhotoProblem(this, img.isNull() ? photoProblem : QString());
    const QImage scaled = scaledForBox(img, size(), QMWidgets::App::devicePixelRatio());
    setScaledPixmap(QPixmap::fromImage(scaled));
}

void ImagePreview::enterEvent(QEvent* event)
{
    if (CommonData::instance()->count() > 1) {
        nextButton->show();
        previousButton->show();
        infoLabel->show();
        // The list or index may have changed since the last image arrived, so the counter is read
        // afresh on each hover.
        updateInfo();
    }
    QMWidgets::Label::enterEvent(event);
}

void ImagePreview::leaveEvent(QEvent* event)
{
    nextButton->hide();
    previousButton->hide();
    infoLabel->hide();
    QMWidgets::Label::leaveEvent(event);
}
