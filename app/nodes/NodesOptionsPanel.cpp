#include "NodesOptionsPanel.h"

#include "App.h"
#include "AppSettingsDialog.h"
#include "BaseNode.h"
#include "CommonData.h"
#include "Label.h"
#include "MovieLabel.h"
#include "NodeRegistry.h"

#include <QCoreApplication>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString OrigSizeKey = QStringLiteral("OrigSize");

QString sizeText(qint64 width, qint64 height)
{
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

// Keeps the preview's "OrigSize" text in step with the image as the nodes
// change its size. Nodes that take their settings in pixels of the full-size
// photo (watermark, crop) scale them by width / "OrigSize" width; with the
// source's size left on an image that a resize, rotation, frame or crop has
// changed, they would come out at the wrong scale, and an operation that
// builds its result anew drops the text altogether.
class FullSizeTracker {
public:
    FullSizeTracker(const QImage& preview, int fullWidth)
        : m_text(preview.text(OrigSizeKey))
        , m_size(preview.size())
        , m_fullPerPreview(preview.width() > 0 ? double(fullWidth) / preview.width() : 1.0)
    {
    }

    void follow(QImage& image)
    {
        if (image.isNull())
            return;
        const QString text = image.text(OrigSizeKey);
        if (!text.isEmpty() && text != m_text && adoptStatedSize(image, text))
            return;
        if (image.size() != m_size) {
            m_size = image.size();
            m_text = sizeText(std::llround(m_size.width() * m_fullPerPreview),
                std::llround(m_size.height() * m_fullPerPreview));
        }
        image.setText(OrigSizeKey, m_text);
    }

private:
    // A node that knows the full-size equivalent of its result (a resize to
    // fixed pixels) may state it on the result; later nodes then scale by it.
    bool adoptStatedSize(const QImage& image, const QString& text)
    {
        bool ok = false;
        const int fullWidth = text.section(QLatin1Char('x'), 0, 0).toInt(&ok, 10);
        if (!ok || fullWidth <= 0 || image.width() <= 0)
            return false;
        m_text = text;
        m_size = image.size();
        m_fullPerPreview = double(fullWidth) / image.width();
        return true;
    }

    QString m_text;
    QSize m_size;
    double m_fullPerPreview;
};

} // namespace

NodesOptionsPanel::NodesOptionsPanel(QWidget* parent)
    : QFrame(parent)
{
    setMinimumHeight(175);

    initLabel = new QMWidgets::Label;
    initLabel->setScaledPixmap(QPixmap(QStringLiteral(":/initlabel_en.png")));

    auto* arrow = new QMWidgets::MovieLabel(QStringLiteral(":/arrow.gif"));
    arrow->setStopAfter(10000);
    arrow->setFixedSize(100, 100);
    auto* initLayout = new QVBoxLayout(initLabel);
    initLayout->setContentsMargins(0, 0, 0, 0);
    initLayout->setSpacing(0);
    initLayout->addWidget(arrow, 0, Qt::AlignLeft | Qt::AlignBottom);

    stack = new QStackedWidget;
    stack->addWidget(initLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(stack);
}

BaseNode* NodesOptionsPanel::createNode(const QString& name)
{
    BaseNode* node = NodeRegistry::create(name);
    if (!node)
        return nullptr;
    stack->addWidget(node);
    stack->setCurrentWidget(node);
    connect(node, &BaseNode::parametersChanged, this, &NodesOptionsPanel::slotParametersChanged);
    return node;
}

void NodesOptionsPanel::setSourceImage(const QImage& image)
{
    sourceImage = image.convertToFormat(QImage::Format_ARGB32);
    const QStringList stated = image.text(OrigSizeKey).split(QLatin1Char('x'));
    sourceFullSize = stated.size() == 2 ? QSize(stated.at(0).toInt(), stated.at(1).toInt()) : QSize();
    if (sourceFullSize.isEmpty())
        sourceFullSize = sourceImage.size();
    slotParametersChanged();
}

QMap<int, BaseNode*>& NodesOptionsPanel::nodes()
{
    return flow;
}

QImage NodesOptionsPanel::downscaledForPreview(const QImage& source, int edge)
{
    // Only the width is compared: a narrow but tall photo stays as it is.
    if (edge >= source.width())
        return source;
    QImage preview = source.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    preview.setText(OrigSizeKey, sizeText(source.width(), source.height()));
    return preview;
}

QImage NodesOptionsPanel::flattened(const QImage& image, const QColor& background)
{
    if (image.isNull())
        return image;
    QImage result(image.size(), image.format());
    result.fill(background);
    QPainter painter(&result);
    painter.drawImage(QRect(QPoint(0, 0), image.size()), image, image.rect());
    painter.end();
    const QString origSize = image.text(OrigSizeKey);
    if (!origSize.isEmpty())
        result.setText(OrigSizeKey, origSize);
    return result;
}

void NodesOptionsPanel::slotShowOptions(BaseNode* node)
{
    if (node)
        stack->setCurrentWidget(node);
}

void NodesOptionsPanel::slotFlowChanged(QMap<int, BaseNode*> newFlow)
{
    flow = newFlow;
    slotParametersChanged();
}

void NodesOptionsPanel::slotNodeRemoved(QMap<int, BaseNode*> newFlow, BaseNode* removed, BaseNode* next)
{
    if (removed) {
        stack->removeWidget(removed);
        removed->deleteLater();
    }
    if (next)
        stack->setCurrentWidget(next);
    flow = newFlow;
    slotParametersChanged();
}

QImage NodesOptionsPanel::previewSource()
{
    if (!CommonData::instance()->isPreviewMode()) {
        if (sourceFullSize == sourceImage.size() || !fullSizeReader)
            return sourceImage;
        if (fullSizeSourceKey != sourceImage.cacheKey()) {
            fullSizeSource = fullSizeReader().convertToFormat(QImage::Format_ARGB32);
            fullSizeSourceKey = sourceImage.cacheKey();
        }
        return fullSizeSource;
    }
    const int edge = int(previewSize() * QMWidgets::App::devicePixelRatio());
    if (sourceImage.cacheKey() != cachedSourceKey || edge != cachedEdge) {
        cachedPreview = downscaledForPreview(sourceImage, edge);
        if (sourceFullSize != sourceImage.size())
            cachedPreview.setText(OrigSizeKey, sizeText(sourceFullSize.width(), sourceFullSize.height()));
        cachedSourceKey = sourceImage.cacheKey();
        cachedEdge = edge;
    }
    return cachedPreview;
}

void NodesOptionsPanel::slotParametersChanged()
{
    const quint64 generation = ++renderGeneration;
    // Pending events run between nodes, and an edit among them starts a new
    // render from inside this one. That newer render has the current
    // settings and publishes its own result; this one must not go on to
    // publish an image made partly with the old settings.
    const auto superseded = [this, generation] { return generation != renderGeneration; };

    QImage working = previewSource();
    const bool downscaled = working.size() != sourceFullSize;
    FullSizeTracker fullSize(working, sourceFullSize.width());

    const int count = flow.size();
    for (int position = 0; position < count; ++position) {
        QCoreApplication::processEvents();
        if (superseded())
            return;
        BaseNode* node = flow.value(position);
        if (!node)
            continue;
        node->process(working);
        if (superseded())
            return;
        if (downscaled)
            fullSize.follow(working);
    }
    QCoreApplication::processEvents();
    if (superseded())
        return;

    // Show transparent areas as a JPEG export will write them.
    if (AppSettingsDialog::format() == QLatin1String("JPEG"))
        working = flattened(working, AppSettingsDialog::background());
    emit imageChanged(working);
}
