#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QFrame>
#include <QFuture>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

class QGroupBox;
class QVBoxLayout;

namespace QMWidgets {
class Label;
}

// One image operation of the operations flow, and at the same time its own
// options page: an icon beside a checkable group box titled with the
// operation name (checked means active). Kinds add their controls to
// pageLayout, their keys to the "Parameters" element and their operation.
//
// In the preview the image carries "OrigSize", the full-size photo's size
// as it stands at this node (PreviewScale.h); the renderer keeps it in step
// after every node. A kind whose preview result is not in proportion to its
// full-size result (a resize to fixed pixels) may state the full-size size
// of its result in that text itself; the renderer then follows it.
//
// A kind keeps its options in one settings value (NodeSettings.h); its page
// only converts between that value and its widgets. A kind that a flow can
// name also provides, for the registry (NodeRegistry.h): a constant
// `OperationName`, a constructor taking the parent widget, and the static
// batch function
// `QImage processXml(const QImage& image, const QString& parametersXml)`;
// kinds that differ only in their image call are rows of SliderKinds.h.
class BaseNode : public QFrame {
    Q_OBJECT
public:
    BaseNode(const QString& name, QWidget* parent = nullptr);
    ~BaseNode() override;

    QString name() const;
    bool isActive() const;
    void setNodeIcon(const QString& name);

    // Reports the node's output (or the disabled picture for an inactive
    // node) as its thumbnail; every process() ends with it.
    void finishProcessing(QImage& image);

    void loadFromDom(const QDomNode& parameters);
    // `document` must not be a null document (QDomDocument() is one until
    // something is created in it): elements would land in a private copy.
    QDomElement toDomElement(QDomDocument document) const;
    QString toXmlString() const;

    virtual void loadParameters(const QDomNode& parameters);
    virtual void saveParameters(QDomElement& parameters, QDomDocument document) const;
    virtual void process(QImage& image) = 0;

signals:
    void parametersChanged();
    void previewChanged(QImage image);

protected:
    // Runs one pool task on the global thread pool and waits for it: the
    // preview hands each node's operation to the pool one at a time, with
    // copies of the image and the values, so the task shares nothing with
    // the page.
    template <typename Function, typename... Args>
    static QImage runPoolTask(Function function, const Args&... args)
    {
        QFuture<QImage> future = QtConcurrent::run(QThreadPool::globalInstance(), function, args...);
        future.waitForFinished();
        return future.resultAt(0);
    }

    QVBoxLayout* pageLayout;

private slots:
    void slotActiveStateChanged();

private:
    QImage disabledImage;
    QGroupBox* groupBox;
    QMWidgets::Label* iconLabel;
    QString operationName;
};

// The operations flow: position 0..n−1 → node, never a null node. The flow
// panel owns the map; everyone else gets a copy with each change.
using FlowMap = QMap<int, BaseNode*>;

// The icon of an operation name: the first row of the icon table whose text
// the name contains; a name that contains none gives a null pixmap.
QPixmap nodeIcon(const QString& name);
// The resource path behind nodeIcon(); ":/" alone when no row matches.
QString nodeIconPath(const QString& name);
