#pragma once

#include "nodes/NodeRegistry.h"
#include "nodes/Parameters.h"

#include <QImage>
#include <QString>

// Every kind keeps its options in one settings value with
//   static Settings pageDefaults();  // what a new page shows
//   static Settings batchDefaults(); // what the export assumes for a missing key
//   static Settings read(const Parameters&, Settings start); // keys over `start`
//   void write(QDomElement&, QDomDocument) const;
//   static QImage apply(const QImage&, const Settings&);
// The page converts between the value and its widgets only; its preview
// and the export's batch function both end in `apply`.
namespace NodeSettings {

// The export's side of a kind: `readOverBatchDefaults` takes the parsed
// parameters text to the value, `apply` applies it. Text that is no XML
// gives a null image, which the export reports as a failed photo instead of
// running the operation on its defaults.
template <class Read, class Apply>
QImage applyTextWith(
    const QImage& image, const QString& parametersXml, Read readOverBatchDefaults, Apply apply)
{
    Parameters parameters;
    if (!Parameters::parse(parametersXml, parameters))
        return QImage();
    return apply(image, readOverBatchDefaults(parameters));
}

// The same for a kind with a settings value of its own.
template <class Settings> QImage applyText(const QImage& image, const QString& parametersXml)
{
    return applyTextWith(
        image, parametersXml,
        [](const Parameters& parameters) { return Settings::read(parameters, Settings::batchDefaults()); },
        &Settings::apply);
}

// The export's forecast of a kind's step: the value read as applyText reads
// it, handed to `geometry` with the input size. Text that is no XML gives
// no image, and so holds nothing.
template <class Settings, class Geometry>
StepFootprint footprintText(const QSize& input, const QString& parametersXml, Geometry geometry)
{
    Parameters parameters;
    if (!Parameters::parse(parametersXml, parameters))
        return { QSize(0, 0), 0 };
    return geometry(input, Settings::read(parameters, Settings::batchDefaults()));
}

// The page's side of loading: the keys of a document applied over what the
// page shows now.
template <class Settings> Settings loaded(const QDomNode& parameters, const Settings& current)
{
    return Settings::read(Parameters::read(parameters), current);
}

} // namespace NodeSettings
