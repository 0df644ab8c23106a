#include "nodes/OperationList.h"

#include "nodes/BaseNode.h"

OperationList activeOperations(const FlowMap& flow)
{
    OperationList operations;
    // The map iterates by position.
    for (const BaseNode* node : flow) {
        if (node && node->isActive())
            operations.append(qMakePair(node->name(), node->toXmlString()));
    }
    return operations;
}
