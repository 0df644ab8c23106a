#pragma once

#include "nodes/BaseNode.h"

#include <QDomDocument>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

// What the export applies: (operation name, "Parameters" text) of every
// active node, in flow order. The export never touches the node widgets, so
// this list is all it takes from the page.
using OperationList = QVector<QPair<QString, QString>>;

OperationList activeOperations(const FlowMap& flow);

// The same list as the GUI thread takes it: each active node's parameters
// as a document (BaseNode::parametersDocument), which is quick to make,
// while writing the documents out as text takes as long as their texts
// are long. The thread the list is handed to, which alone holds it from
// then on, reads the documents (NodeRegistry::prepare) or writes them out
// (operationTexts), so a flow with a large logo never keeps the window
// waiting.
using OperationDocuments = QVector<QPair<QString, QDomDocument>>;
OperationDocuments activeOperationDocuments(const FlowMap& flow);
OperationList operationTexts(const OperationDocuments& documents);
