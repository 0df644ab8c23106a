#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QFrame>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QString>

#include <functional>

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
    // node) as its thumbnail; the preview calls it with each node's result.
    void finishProcessing(const QImage& image);

    void loadFromDom(const QDomNode& parameters);
    // `document` must not be a null document (QDomDocument() is one until
    // something is created in it): elements would land in a private copy.
    QDomElement toDomElement(QDomDocument document) const;
    // The "Parameters" element as a document of its own. Cheap to make on
    // the GUI thread, since the values' texts are shared rather than copied;
    // writing it out (parametersText) costs in proportion to those texts
    // (a logo's data URI: millions of characters), so that is left to the
    // thread the document is handed to.
    QDomDocument parametersDocument() const;
    static QString parametersText(const QDomDocument& document);
    QString toXmlString() const;

    virtual void loadParameters(const QDomNode& parameters);
    virtual void saveParameters(QDomElement& parameters, QDomDocument document) const;

    using Operation = std::function<QImage(const QImage& image)>;
    // The node's operation with the settings the page shows now. Asked on
    // the GUI thread, it holds copies of everything it needs and never the
    // page, so the preview runs it on a thread of its own while the window
    // goes on. Null: the node leaves the image as it is.
    virtual Operation operation() const;
    // Applies operation() on the calling thread when the node is active,
    // then reports the thumbnail. The preview does not use it: it never
    // runs a node on the window's thread.
    void process(QImage& image);

signals:
    void parametersChanged();
    void previewChanged(QImage image);

protected:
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
