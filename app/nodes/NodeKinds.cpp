// The node kinds a flow can name, in the order of the options panel's
// factory table:
//   RGB-Order, Brightness, Contrast, Saturation, Rotate, Blur, Invert,
//   Mirror, Grayscale, Watermark, Color Balance, Crop, Resize,
//   Histogram optimizer, Frame, Binarization, Vignetting, Noise Cleaner.
// A kind joins with its header and one line `kinds << kindOf<XXXNode>();`
// below (a row of the slider table with `SliderNode::nodeKind(name)`); the factory, the export's dispatch and
// the tests over all kinds follow from it.
//
// The list is spelled out here rather than filled by static registrars in
// each node file because the application is a static library: the linker
// would drop a node file that nothing references, and its registrar with it.

#include "nodes/NodeRegistry.h"

#include "nodes/CRPNode.h"
#include "nodes/FRMNode.h"
#include "nodes/MRRNode.h"
#include "nodes/RGBNode.h"
#include "nodes/RSZNode.h"
#include "nodes/RTTNode.h"
#include "nodes/SliderKinds.h"
#include "nodes/UCSNode.h"
#include "nodes/WMRNode.h"

QVector<NodeKind> NodeRegistry::builtInKinds()
{
    QVector<NodeKind> kinds;
    kinds << kindOf<RGBNode>();
    kinds << SliderNode::nodeKind("Brightness, Contrast, Saturation");
    kinds << kindOf<RTTNode>();
    kinds << SliderNode::nodeKind("Blur");
    kinds << SliderNode::nodeKind("Invert");
    kinds << kindOf<MRRNode>();
    kinds << SliderNode::nodeKind("Grayscale");
    kinds << kindOf<WMRNode>();
    kinds << SliderNode::nodeKind("Color Balance");
    kinds << kindOf<CRPNode>();
    kinds << kindOf<RSZNode>();
    kinds << SliderNode::nodeKind("Histogram optimizer");
    kinds << kindOf<FRMNode>();
    kinds << SliderNode::nodeKind("Binarization");
    kinds << kindOf<UCSNode>();
    kinds << SliderNode::nodeKind("Noise Cleaner");
    return kinds;
}
