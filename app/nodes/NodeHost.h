#pragma once

#include <QString>

class BaseNode;

// Where a flow's nodes are made and their options shown. The flow panel
// adds nodes through it without knowing the window that shows them.
class NodeHost {
public:
    // A new node of the operation `name`, owned by the host; null for a
    // name no node kind has.
    virtual BaseNode* createNode(const QString& name) = 0;

protected:
    ~NodeHost() = default;
};
