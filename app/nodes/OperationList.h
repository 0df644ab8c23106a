#pragma once

#include "nodes/BaseNode.h"

#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

// What the export applies: (operation name, "Parameters" text) of every
// active node, in flow order. The export never touches the node widgets, so
// this list is all it takes from the page.
using OperationList = QVector<QPair<QString, QString>>;

OperationList activeOperations(const FlowMap& flow);
