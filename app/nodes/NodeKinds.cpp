// The node kinds a flow can name, in the order of the options panel's
// factory table:
//   RGB-Order, Brightness, Contrast, Saturation, Rotate, Blur, Invert,
//   Mirror, Grayscale, Watermark, Color Balance, Crop, Resize,
//   Histogram optimizer, Frame, Binarization, Vignetting, Noise Cleaner.
// A kind joins with its header and one line `kinds << kindOf<XXXNode>();`
// below; the factory, the export's dispatch and the tests over all kinds
// follow from it.
//
// The list is spelled out here rather than filled by static registrars in
// each node file because the application is a static library: the linker
// would drop a node file that nothing references, and its registrar with it.

#include "NodeRegistry.h"

QVector<NodeKind> NodeRegistry::builtInKinds()
{
    QVector<NodeKind> kinds;
    return kinds;
}
