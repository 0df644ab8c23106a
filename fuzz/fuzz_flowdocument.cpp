// The flow-document reader: a file's bytes as the flows menu reads them,
// through the guarded parser to the operations and each one's parameters.

#include "FuzzSupport.h"

#include "flow/FlowDocument.h"
#include "flow/FlowPanel.h"
#include "nodes/Parameters.h"

#include <QDomDocument>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GwFuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = flowFileText(GwFuzz::bytesOf(data, size));
    QDomDocument document;
    if (!parseFlowDocument(text, document))
        return 0;
    const auto operations = FlowPanel::readOperations(document.documentElement());
    for (const auto& operation : operations) {
        int value = 0;
        bool flag = false;
        QColor color;
        const Parameters parameters = Parameters::read(operation.second);
        for (const Parameters::Entry& entry : parameters.entries()) {
            parameters.readInt(entry.key, value, -100, 100);
            parameters.readBool(entry.key, flag);
            parameters.readColor(entry.key, color);
        }
    }
    return 0;
}
