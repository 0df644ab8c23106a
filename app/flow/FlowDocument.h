#pragma once

#include <QByteArray>
#include <QDomNode>
#include <QMap>
#include <QString>

class BaseNode;

// The flows folder: the work folder's "Flows/", ending in "/". Every call
// creates the folders again when they are missing.
QString flowsLocation();

// The flow document of a flow map: root "OperationsFlow", one "Operation"
// per position with the attributes `name` and then `index`, each holding the
// node's "Parameters" element; one element per line, one more space of
// indent per level, no XML declaration.
QString flowDocumentText(const QMap<int, BaseNode*>& flow);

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

// The text of a flow file: UTF-8 where the bytes are valid UTF-8, else
// Latin-1, so an 8-bit file written elsewhere still reads.
QString flowFileText(const QByteArray& bytes);

// A name the user may save a flow under: it must stay a file inside the
// flows folder, so a path separator, "." and ".." are refused (as is an
// empty name).
bool isAllowedFlowName(const QString& name);
