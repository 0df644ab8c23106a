// The node kinds a flow can name, in the order of the options panel's
// factory table. A kind joins with its header and one line below; everything
// else (factory, export dispatch, the tests over all kinds) follows from it.
//
// The list is spelled out here rather than filled by static registrars in
// each node file because the application is a static library: the linker
// would drop a node file that nothing references, and its registrar with it.

#include "NodeRegistry.h"

QVector<NodeKind> NodeRegistry::builtInKinds()
{
    return {
    };
}
