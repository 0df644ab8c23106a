#include "window/CommonData.h"

#include "frame/App.h"
#include "window/ItemsModel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <limits>

CommonData* CommonData::instance()
{
    static CommonData* const data = new CommonData;
    return data;
}

CommonData::CommonData(QObject* parent)
    : QObject(parent)
    , m_model(new ItemsModel(this))
{
}

QList<QUrl> CommonData::urls() const
{
    return m_model->urls();
}

namespace {

// The steps, smallest first: the widest work area each is for, the side of
// the preview boxes and the page's size without and with a promoted program.
struct PageStep {
    int widestWorkArea;
    int previewSide;
    int width;
    int height;
    int promotedHeight;
};
const PageStep pageSteps[] = {
    { 1024, 145, 620, 573, 601 },
    { 1280, 240, 690, 673, 711 },
    { std::numeric_limits<int>::max(), 360, 735, 795, 826 },
};
const int stepCount = int(sizeof(pageSteps) / sizeof(pageSteps[0]));

} // namespace

int pageStep(const QSize& workArea, bool promotedApp)
{
    int step = 0;
    while (step + 1 < stepCount && workArea.width() > pageSteps[step].widestWorkArea)
        ++step;
    while (step > 0 && pageStepSize(step, promotedApp).height() > workArea.height())
        --step;
    return step;
}

QSize pageStepSize(int step, bool promotedApp)
{
    const PageStep& size = pageSteps[qBound(0, step, stepCount - 1)];
    return QSize(size.width, promotedApp ? size.promotedHeight : size.height);
}

int previewSizeAtStep(int step)
{
    return pageSteps[qBound(0, step, stepCount - 1)].previewSide;
}

QSize workAreaSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize();
}

bool pageHasPromotedApp()
{
    // Some tests run the panels under a plain application object.
    const auto* app = qobject_cast<const QMWidgets::App*>(QCoreApplication::instance());
    return app && app->hasPromotedApp();
}

int previewSize()
{
    // Asked anew each time, so widgets made after a change of the screen
    // follow it.
    return previewSizeAtStep(pageStep(workAreaSize(), pageHasPromotedApp()));
}

QString unreadablePhotoText(const QString& problem)
{
    return QStringLiteral("<H3><CENTER>") + problem.toHtmlEscaped() + QStringLiteral("</CENTER></H3>");
}

void showPhotoProblem(QLabel* box, const QString& problem)
{
    box->setWordWrap(!problem.isEmpty());
    box->setText(problem.isEmpty() ? QString() : unreadablePhotoText(problem));
}

void fitPhotoCounter(QLabel* counter, const QString& widest, int room)
{
    const QString shown = counter->text();
    // A font with nothing set inherits again: measured afresh, not at the
    // smaller font a larger count needed.
    counter->setFont(QFont());
    counter->setText(widest);
    QFont font = counter->font();
    int width = counter->sizeHint().width();
    for (int step = 0; width > room && step < 20; ++step) {
        if (font.pixelSize() > 0)
            font.setPixelSize(qMax(1, font.pixelSize() * 9 / 10));
        else
            font.setPointSizeF(font.pointSizeF() * 0.9);
        counter->setFont(font);
        width = counter->sizeHint().width();
    }
    counter->setText(shown);
    counter->setMinimumWidth(qMin(width, room));
}

QVBoxLayout* layOutStepsAndCounter(QWidget* box, QWidget* previous, QWidget* next, QLabel* counter)
{
    auto* steps = new QHBoxLayout;
    steps->addWidget(previous);
    steps->addStretch(1);
    steps->addWidget(next);
    auto* layout = new QVBoxLayout(box);
    layout->addStretch(1);
    layout->addLayout(steps);
    layout->addStretch(1);
    layout->addWidget(counter, 0, Qt::AlignHCenter);
    return layout;
}
