// The flow-document reader: a file's bytes as the flows menu reads them,
// through the guarded parser to the operations and each one's parameters.

#include "FuzzSupport.h"

#include "flow/FlowDocument.h"
#include "nodes/Parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = flowFileText(GwFuzz::bytesOf(data, size));
    QMap<int, FlowOperation> operations;
    if (!readFlowDocument(text, operations))
        return 0;
    for (const FlowOperation& operation : qAsConst(operations)) {
        int value = 0;
        bool flag = false;
        QColor color;
        const Parameters parameters = Parameters::read(operation.parameters);
        for (const Parameters::Entry& entry : parameters.entries()) {
            parameters.readInt(entry.key, value, -100, 100);
            parameters.readBool(entry.key, flag);
            parameters.readColor(entry.key, color);
        }
    }
    return 0;
}
