/*
 * Shows one picture, fitted to the widget or at a zoom percentage with scroll bars where needed,
 * and lays the previous and next buttons, an info line and a loading animation over it. It loads
 * nothing itself: a button starts the animation and emits a signal, and the animation runs until
 * setPicture() or setLoading(false) ends it. Fitting and zooming exclude each other, and a new
 * picture or a resize applies the current one again through updateView(). The buttons and the info
 * line come with the mouse and go when it leaves.
 */
#include "widgets/ImageArea.h"

#include "widgets/PictureLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace QMWidgets {

namespace {

// The size `picture` is shown at within `size`, its sides in proportion;
// no picture (or nothing left of it) shows as nothing.
QSize shownSize(const QImage& picture, const QSize& size)
{
    if (picture.isNull() || size.isEmpty())
        return QSize();
    // A 4000 by 3000 picture in 800 by 800 gives 800 by 600. Small ones are enlarged as well: 100
    // by 50 becomes 800 by 400.
    return picture.size().scaled(size, Qt::KeepAspectRatio);
}

} // namespace

ImageArea::ImageArea(QWidget* parent)
    : QFrame(parent)
{
    // Created first, so every widget of the layout below lies over the picture.
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->move(0, 0);
    m_pictureLabel = new PictureLabel;
    m_pictureLabel->setAlignment(Qt::AlignCenter);
    m_pictureLabel->setObjectName(QStringLiteral("PreviewLabel"));
    // The label was made without a parent; the scroll area takes ownership of it here.
    m_scrollArea->setWidget(m_pictureLabel);

    m_loadingLabel = new QLabel(this);
    m_loadingLabel->setObjectName(QStringLiteral("ImageLoadingLabel"));
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    // Parented to this widget, because QLabel::setMovie() does not take ownership.
    m_loadingMovie = new QMovie(QStringLiteral(":/loading_image.gif"), QByteArray(), this);
    m_loadingLabel->setMovie(m_loadingMovie);
    const QSize movieSize(96, 96);
    m_loadingMovie->setScaledSize(movieSize);
    // The label is 144 pixels square, which leaves a margin of 24 around the 96 pixel movie.
    m_loadingLabel->setFixedSize(movieSize * 1.5);
    m_loadingLabel->hide();

    m_nextButton = new QPushButton(this);
    m_nextButton->setObjectName(QStringLiteral("NextImageButton"));
    m_previousButton = new QPushButton(this);
    m_previousButton->setObjectName(QStringLiteral("PreviousImageButton"));
    m_infoLabel = new QLabel(this);
    connect(m_nextButton, &QPushButton::clicked, this, &ImageArea::slotNextClicked);
    connect(m_previousButton, &QPushButton::clicked, this, &ImageArea::slotPreviousClicked);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(m_previousButton);
    middle->addStretch(1);
    middle->addWidget(m_loadingLabel);
    middle->addStretch(1);
    middle->addWidget(m_nextButton);

    auto* infoRow = new QHBoxLayout;
    infoRow->setContentsMargins(0, 0, 0, 0);
    infoRow->setSpacing(0);
    infoRow->addStretch(1);
    infoRow->addWidget(m_infoLabel);
    infoRow->addStretch(1);

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addLayout(middle);
    layout->addStretch(1);
    layout->addLayout(infoRow);
    // The scroll area is not part of this layout, so fitToWindow() and applyZoom() have to set its
    // geometry themselves.
    setLayout(layout);
}

void ImageArea::setPicture(const QImage& picture, const QImage& screenCopy)
{
    // The picture has to be in the label first, since updateView() reads it back from there to
    // work out the shown size.
    m_pictureLabel->setPicture(picture, screenCopy);
    updateView();
    setLoading(false);
}

QImage ImageArea::picture() const
{
    return m_pictureLabel->picture();
}

void ImageArea::setInfo(const QString& text)
{
    // An empty text only hides the line; the label keeps its former text for the next time it is
    // shown.
    if (text.isEmpty()) {
        m_infoLabel->hide();
        return;
    }
    m_infoLabel->setText(text);
    m_infoLabel->show();
}

void ImageArea::setControlsHidden(bool hidden)
{
    // Passing false shows nothing at once: the buttons return when the mouse next enters.
    m_controlsHidden = hidden;
    if (hidden) {
        m_nextButton->hide();
        m_previousButton->hide();
        m_infoLabel->hide();
    }
}

void ImageArea::setLoading(bool loading)
{
    if (loading) {
        m_loadingMovie->start();
        m_loadingLabel->show();
    } else {
        m_loadingMovie->stop();
        m_loadingLabel->hide();
    }
}

bool ImageArea::isLoading() const
{
    // isHidden() looks at the label's own state, so loading is reported even while the whole
    // window is not on the screen; isVisible() would say no then.
    return !m_loadingLabel->isHidden();
}

void ImageArea::slotShowInfo()
{
    m_infoLabel->show();
}

void ImageArea::slotHideInfo()
{
    m_infoLabel->hide();
}

void ImageArea::slotZoom(int percent)
{
    // Leaving fit mode first makes later resizes keep this percentage.
    m_fitMode = false;
    applyZoom(percent);
}

void ImageArea::slotFitScreen()
{
    m_infoLabel->setText(tr("<H1>Fit to Window</H1>"));
    m_fitMode = true;
    fitToWindow();
}

void ImageArea::slotNextClicked()
{
    // The animation starts before the signal, because a receiver may answer at once with
    // setPicture(), which stops it; the other way round it would start after the picture had
    // arrived and keep running.
    setLoading(true);
    emit next();
    emit infoChanged();
}

void ImageArea::slotPreviousClicked()
{
    setLoading(true);
    emit previous();
    emit infoChanged();
}

void ImageArea::updateView()
{
    if (m_fitMode)
        fitToWindow();
    else
        applyZoom(m_zoom);
}

void ImageArea::fitToWindow()
{
    const QSize area = size();
    m_pictureLabel->setShownSize(shownSize(picture(), area));
    m_scrollArea->setGeometry(0, 0, area.width(), area.height());
    // The label fills the whole area and centres the picture in it. The bars are switched off
    // because the scroll area's frame can leave its viewport slightly smaller than the label,
    // which would bring them up.
    m_pictureLabel->setFixedSize(area);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ImageArea::applyZoom(int percent)
{
    // Kept so that updateView() can repeat the zoom after a resize or for the next picture.
    m_zoom = percent;
    const QImage shownPicture = picture();
    const QSize target(
        qRound(shownPicture.width() * percent / 100.0), qRound(shownPicture.height() * percent / 100.0));
    const QSize shown = shownSize(shownPicture, target);
    m_pictureLabel->setShownSize(shown);

    const int w = shown.width();
    const int h = shown.height();
    const int areaWidth = width();
    const int areaHeight = height();
    // A 4000 by 3000 picture at 25 percent is 1000 by 750; in an area of 1200 by 700 the width
    // fits and the height does not, so the label becomes 1200 by 750 and only the vertical bar may
    // appear. Without a picture both sides are -1 and count as fitting.
    const bool widthFits = w < areaWidth;
    const bool heightFits = h < areaHeight;
    // A side that fits is stretched to the area so the picture stays centred
    // along it, and needs no scroll bar.
    m_pictureLabel->setFixedSize(widthFits ? areaWidth : w, heightFits ? areaHeight : h);
    m_scrollArea->setHorizontalScrollBarPolicy(widthFits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_scrollArea->setVerticalScrollBarPolicy(heightFits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_scrollArea->setGeometry(0, 0, areaWidth, areaHeight);
}

void ImageArea::resizeEvent(QResizeEvent* event)
{
    updateView();
    QFrame::resizeEvent(event);
}

void ImageArea::enterEvent(QEvent* event)
{
    if (!m_controlsHidden) {
        m_nextButton->show();
        m_previousButton->show();
    }
    m_infoLabel->show();
    QFrame::enterEvent(event);
}

void ImageArea::leaveEvent(QEvent* event)
{
    // Hiding needs no check of m_controlsHidden, which only keeps enterEvent() from showing the
    // buttons.
    m_nextButton->hide();
    m_previousButton->hide();
    m_infoLabel->hide();
    QFrame::leaveEvent(event);
}

} // namespace QMWidgets
