// The parameters reader as the export uses it: the first byte picks a node
// kind, the rest is the parameters text handed to that kind's batch
// function, which runs on a small picture.

#include "FuzzSupport.h"

#include "nodes/NodeRegistry.h"
#include "nodes/Parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const QImage picture = GwFuzz::samplePicture();
    const QVector<NodeKind>& kinds = NodeRegistry::kinds();
    const NodeKind& kind = kinds.at(data[0] % kinds.size());
    const QString text = QString::fromUtf8(GwFuzz::bytesOf(data + 1, size - 1));

    Parameters::fromXml(text);
    bool known = false;
    const QImage result = NodeRegistry::processXml(kind.name, picture, text, &known);
    if (!known)
        __builtin_trap();
    return 0;
}
