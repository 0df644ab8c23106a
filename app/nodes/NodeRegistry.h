#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>
#include <type_traits>

class BaseNode;
class Parameters;
class QDomDocument;
class QWidget;

// What one step of the export holds besides its input, told before any
// pixel is decoded: the export charges its memory budget by it.
struct StepFootprint {
    // The size of the image the step gives back (empty: none).
    QSize result;
    // 32-bit pixels the step allocates besides its result: converted
    // copies, a logo's scaled copy.
    qint64 temporaryPixels = 0;

    static qint64 pixels(const QSize& size)
    {
        return size.isEmpty() ? 0 : qint64(size.width()) * size.height();
    }
};

// One step of an export with its parameters read once for the whole run:
// the images and forecasts of the kind's batch and footprint functions with
// that text, without reading the text again for every photo (a Watermark's
// text carries its logo as a data URI of millions of characters). Any
// thread may call both functions at once: they only read what they hold.
struct PreparedStep {
    std::function<QImage(const QImage& image)> apply;
    std::function<StepFootprint(const QSize& input)> footprint;
    // Pictures decoded from the parameters (a logo), held for as long as
    // the step is: the export counts them in its memory budget.
    QVector<QImage> keptPictures;
};

// One node kind that a flow can name. The operation name is the kind's only
// key: the options panel's factory, the group-box title, the flow
// documents' `name` attribute and the export's dispatch all use it, compared
// exactly (case-sensitive).
struct NodeKind {
    // Functions rather than function pointers: kinds that are rows of one
    // table (SliderKinds.h) carry their row with them.
    using Creator = std::function<BaseNode*(QWidget* parent)>;
    using BatchFunction = std::function<QImage(const QImage& image, const QString& parametersXml)>;
    using FootprintFunction = std::function<StepFootprint(const QSize& input, const QString& parametersXml)>;

    QString name;
    Creator create = nullptr;
    BatchFunction processXml = nullptr;
    // Kinds that change the image's size or allocate more than a copy of
    // the image state it here; without it a kind is taken to keep the size
    // and hold one converted copy of its input.
    FootprintFunction footprint = nullptr;
    using Preparer = std::function<PreparedStep(const Parameters& parameters)>;
    // Kinds whose parameters cost more to read than a few keys build their
    // step here once per run from the parameters read as processXml reads
    // its text; without it the prepared step hands the text to processXml
    // and footprint each time.
    Preparer prepare = nullptr;
};

// Operation name → node kind, for the factory (GUI thread) and the export
// dispatch (any thread; the table does not change once the program runs).
namespace NodeRegistry {

// Every kind, in the factory table's order.
const QVector<NodeKind>& kinds();
// The kind of that exact name, or null.
const NodeKind* find(const QString& name);
// A new node of that kind, or null for a name no kind carries.
BaseNode* create(const QString& name, QWidget* parent = nullptr);
// The kind's batch function applied to the image; a name no kind carries
// leaves the image unchanged (*known tells which happened).
QImage processXml(
    const QString& name, const QImage& image, const QString& parametersXml, bool* known = nullptr);

// What the kind's step holds for an image of `input` size; a name no kind
// carries leaves the image as it is and holds nothing.
StepFootprint footprint(const QString& name, const QSize& input, const QString& parametersXml);

// The step of the kind `name` with `parametersXml`, read once; a name no
// kind carries leaves images as they are and holds nothing, as processXml
// and footprint do.
PreparedStep prepare(const QString& name, const QString& parametersXml);
// The same step from a page's parameters document (BaseNode::
// parametersDocument): a kind that prepares its steps reads the document
// itself (Parameters::fromDocument), so that no text of a logo's size is
// written and parsed again; the other kinds get the document's text.
PreparedStep prepare(const QString& name, const QDomDocument& parameters);

// Adds a kind at the end of the table; a name already taken is refused.
// Only before any export runs (the table is read without a lock).
bool add(const NodeKind& kind);

template <class Kind, class = void> struct HasFootprint : std::false_type {
};
template <class Kind> struct HasFootprint<Kind, std::void_t<decltype(&Kind::footprint)>> : std::true_type {
};

template <class Kind, class = void> struct HasPrepare : std::false_type {
};
template <class Kind> struct HasPrepare<Kind, std::void_t<decltype(&Kind::prepare)>> : std::true_type {
};

// The row of a kind class: its `OperationName`, its constructor and its
// static `processXml`, and its static `footprint` and `prepare` where it has
// them.
template <class Kind> NodeKind kindOf()
{
    NodeKind kind;
    kind.name = QString::fromUtf8(Kind::OperationName);
    kind.create = [](QWidget* parent) -> BaseNode* { return new Kind(parent); };
    kind.processXml = &Kind::processXml;
    if constexpr (HasFootprint<Kind>::value)
        kind.footprint = &Kind::footprint;
    if constexpr (HasPrepare<Kind>::value)
        kind.prepare = &Kind::prepare;
    return kind;
}

// The kinds of this program (NodeKinds.cpp).
QVector<NodeKind> builtInKinds();

} // namespace NodeRegistry
