/*
 * Collects the flow's active operations in two stages, nodes to documents and then documents to
 * text, so that only the first touches the nodes.
 */
#include "nodes/OperationList.h"

#include "nodes/BaseNode.h"

OperationList activeOperations(const FlowMap& flow)
{
    return operationTexts(activeOperationDocuments(flow));
}

OperationDocuments activeOperationDocuments(const FlowMap& flow)
{
    OperationDocuments operations;
    // The map iterates by position.
    for (const BaseNode* node : flow) {
        // Null and inactive nodes leave no gap: with position 1 of 0, 1, 2 inactive, position 2
        // lands at index 1.
        if (node && node->isActive())
            operations.append(qMakePair(node->name(), node->parametersDocument()));
    }
    return operations;
}

OperationList operationTexts(const OperationDocuments& documents)
{
    OperationList operations;
    operations.reserve(documents.size());
    for (const auto& operation : documents)
        operations.append(qMakePair(operation.first, BaseNode::parametersText(operation.second)));
    return operations;
}
