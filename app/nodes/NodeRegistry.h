#pragma once

#include <QImage>
#include <QString>
#include <QVector>

#include <functional>

class BaseNode;
class QWidget;

// One node kind that a flow can name. The operation name is the kind's only
// key: the options panel's factory, the group-box title, the flow
// documents' `name` attribute and the export's dispatch all use it, compared
// exactly (case-sensitive).
struct NodeKind {
    // Functions rather than function pointers: kinds that are rows of one
    // table (SliderKinds.h) carry their row with them.
    using Creator = std::function<BaseNode*(QWidget* parent)>;
    using BatchFunction = std::function<QImage(const QImage& image, const QString& parametersXml)>;

    QString name;
    Creator create = nullptr;
    BatchFunction processXml = nullptr;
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

// Adds a kind at the end of the table; a name already taken is refused.
// Only before any export runs (the table is read without a lock).
bool add(const NodeKind& kind);

// The row of a kind class: its `OperationName`, its constructor and its
// static `processXml`.
template <class Kind> NodeKind kindOf()
{
    NodeKind kind;
    kind.name = QString::fromUtf8(Kind::OperationName);
    kind.create = [](QWidget* parent) -> BaseNode* { return new Kind(parent); };
    kind.processXml = &Kind::processXml;
    return kind;
}

// The kinds of this program (NodeKinds.cpp).
QVector<NodeKind> builtInKinds();

} // namespace NodeRegistry
