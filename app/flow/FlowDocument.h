#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomNode>
#include <QMap>
#include <QString>
#include <QVector>

#include "DataUri.h"
#include "nodes/BaseNode.h"

// The flows folder: the work folder's "Flows/", ending in "/". Every call
// creates the folders again when they are missing.
QString flowsLocation();

// The flow document of a flow map: root "OperationsFlow", one "Operation"
// per position with the attributes `name` and then `index`, each holding the
// node's "Parameters" element; one element per line, one more space of
// indent per level, no XML declaration.
QString flowDocumentText(const FlowMap& flow);

// A flow as the GUI thread takes it for writing elsewhere: each node's
// position, name and parameters document (BaseNode::parametersDocument),
// quick to make; the document's text, which takes as long as a logo's data
// URI is long, is then written by whichever thread holds the copy.
struct FlowStep {
    int position = 0;
    QString name;
    QDomDocument parameters;
};
using FlowSnapshot = QVector<FlowStep>;
FlowSnapshot flowSnapshot(const FlowMap& flow);
QString flowDocumentText(const FlowSnapshot& flow);

// One "Operation" of a flow document: the kind's name and the node's
// "Parameters" element (its first child).
struct FlowOperation {
    QString name;
    QDomNode parameters;
};

// The reading side of flowDocumentText: position → operation of the root's
// "Operation" children; elements without a whole-number index are skipped,
// and a later element of the same index wins. False (and no operations) for
// a text that is no XML document.
bool readFlowDocument(const QString& text, QMap<int, FlowOperation>& operations);

// The text of a flow file: UTF-8, UTF-16 or UTF-32 as its byte-order mark says;
// without one, UTF-8 where the bytes are valid UTF-8, else Latin-1, so an
// 8-bit file written elsewhere still reads.
QString flowFileText(const QByteArray& bytes);

// The Base64 text of the largest logo a flow can carry: a picture of
// maximumDataUriImageSide pixels square, four bytes a pixel, stored as a PNG
// that does not compress at all (noise), which is the raw pixels, a filter
// byte a row and less than 1/64 of framing on top.
constexpr qint64 largestLogoDataBytes
    = (qint64(MGraphX::maximumDataUriImageSide) * MGraphX::maximumDataUriImageSide * 4
          + MGraphX::maximumDataUriImageSide)
    * 65 / 64 * 4 / 3;

// The largest flow file that is read: two such logos and room for the rest
// of the document. Real logos compress, so this holds several of the largest
// size; a file over it (about 730 MB) is no flow this program writes, and
// is refused before anything is read.
constexpr qint64 maximumFlowFileBytes = 2 * largestLogoDataBytes + 1024 * 1024;

// How deep elements may nest in a flow document. A flow is four levels deep
// (OperationsFlow, Operation, Parameters, a value); the margin lets a
// document written by a later version with a little more structure still
// load, while a document nested thousands deep never reaches the DOM
// parser, which recurses once per level.
constexpr int maximumFlowDocumentDepth = 16;

// `text` parsed into `document`, or false when it is no XML document or is
// refused: a document nested deeper than maximumFlowDocumentDepth, one
// whose DTD declares entities (a flow needs none, and an entity referenced
// many times expands to far more text than the file holds), or one with an
// element of more than maximumXmlAttributesPerElement attributes. The check reads
// the text once with a stream reader before any DOM is built, so a refused
// document costs no more than its size. Every flow document is parsed
// through here; a node's parameters text passes the same guard in the nodes.
bool parseFlowDocument(const QString& text, QDomDocument& document);

// A name the user may save a flow under: it must stay a file inside the
// flows folder, so a path separator, "." and ".." are refused (as is an
// empty name); a NUL character would cut the file name short, and a name
// starting with "." makes a hidden file the flows menu never lists.
bool isAllowedFlowName(const QString& name);
