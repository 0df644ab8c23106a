/*
 * Looks node kinds up by name in one table and calls the functions a row holds: to make a page,
 * process an image, forecast a footprint or prepare a step for a whole run. For a name without a
 * row, or a row without processXml, the image comes back as it is and the forecast holds nothing.
 */
#include "nodes/NodeRegistry.h"

#include "nodes/BaseNode.h"
#include "nodes/Parameters.h"

namespace {

QVector<NodeKind>& table()
{
    // Built on first use, and once even when several threads arrive together, as C++ guarantees
    // for a static local.
    static QVector<NodeKind> kinds = NodeRegistry::builtInKinds();
    return kinds;
}

} // namespace

namespace NodeRegistry {

const QVector<NodeKind>& kinds()
{
    return table();
}

const NodeKind* find(const QString& name)
{
    // Through the const view: the export's threads look kinds up at once,
    // and a non-const walk would detach the table while a copy of it lives.
    for (const NodeKind& kind : kinds()) {
        if (kind.name == name)
            return &kind;
    }
    // A pointer returned above leads into the table's own storage, so it must not be kept across a
    // call to add.
    return nullptr;
}

BaseNode* create(const QString& name, QWidget* parent)
{
    const NodeKind* kind = find(name);
    return kind && kind->create ? kind->create(parent) : nullptr;
}

QImage processXml(const QString& name, const QImage& image, const QString& parametersXml, bool* known)
{
    const NodeKind* kind = find(name);
    const bool found = kind && kind->processXml;
    if (known)
        *known = found;
    return found ? kind->processXml(image, parametersXml) : image;
}

StepFootprint footprint(const QString& name, const QSize& input, const QString& parametersXml)
{
    const NodeKind* kind = find(name);
    if (!kind || !kind->processXml)
        return { input, 0 };
    if (kind->footprint)
        return kind->footprint(input, parametersXml);
    // Counts one converted copy: a 4000 by 3000 input gives 12,000,000 temporary pixels.
    return { input, StepFootprint::pixels(input) };
}

PreparedStep prepare(const QString& name, const QString& parametersXml)
{
    const NodeKind* kind = find(name);
    if (kind && kind->processXml && kind->prepare) {
        Parameters parameters;
        if (Parameters::parse(parametersXml, parameters))
            return kind->prepare(parameters);
        // As processXml and footprint take text that is no XML: no image,
        // and so nothing held.
        PreparedStep refused;
        refused.apply = [](const QImage&) { return QImage(); };
        refused.footprint = [](const QSize&) { return StepFootprint { QSize(0, 0), 0 }; };
        return refused;
    }
    PreparedStep step;
    if (!kind || !kind->processXml) {
        step.apply = [](const QImage& image) { return image; };
        step.footprint = [](const QSize& input) { return StepFootprint { input, 0 }; };
        return step;
    }
    // Holds its own copies of the function and the text, so the step does not depend on the row or
    // the caller's string.
    step.apply = [process = kind->processXml, parametersXml](
                     const QImage& image) { return process(image, parametersXml); };
    step.footprint = [forecast = kind->footprint, parametersXml](const QSize& input) {
        // A kind may have no forecast; the step then answers as footprint() does.
        if (forecast)
            return forecast(input, parametersXml);
        return StepFootprint { input, StepFootprint::pixels(input) };
    };
    return step;
}

PreparedStep prepare(const QString& name, const QDomDocument& parameters)
{
    const NodeKind* kind = find(name);
    if (kind && kind->processXml && kind->prepare)
        return kind->prepare(Parameters::fromDocument(parameters));
    // Kinds that reach this line have no use for the document itself, so the text is made once
    // here and kept in the step.
    return prepare(name, BaseNode::parametersText(parameters));
}

bool add(const NodeKind& kind)
{
    // find stops at the first match, so a second row of the same name would never be reached.
    if (kind.name.isEmpty() || find(kind.name))
        return false;
    table().append(kind);
    return true;
}

} // namespace NodeRegistry
