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

#include "BCSNode.h"
#include "BINNode.h"
#include "BLRNode.h"
#include "CBLNode.h"
#include "CRPNode.h"
#include "FRMNode.h"
#include "GRSNode.h"
#include "HSTNode.h"
#include "INVNode.h"
#include "MRRNode.h"
#include "NCLNode.h"
#include "RGBNode.h"
#include "RSZNode.h"
#include "RTTNode.h"
#include "UCSNode.h"
#include "WMRNode.h"

QVector<NodeKind> NodeRegistry::builtInKinds()
{
    QVector<NodeKind> kinds;
    kinds << kindOf<RGBNode>();
    kinds << kindOf<BCSNode>();
    kinds << kindOf<RTTNode>();
    kinds << kindOf<BLRNode>();
    kinds << kindOf<INVNode>();
    kinds << kindOf<MRRNode>();
    kinds << kindOf<GRSNode>();
    kinds << kindOf<WMRNode>();
    kinds << kindOf<CBLNode>();
    kinds << kindOf<CRPNode>();
    kinds << kindOf<RSZNode>();
    kinds << kindOf<HSTNode>();
    kinds << kindOf<FRMNode>();
    kinds << kindOf<BINNode>();
    kinds << kindOf<UCSNode>();
    kinds << kindOf<NCLNode>();
    return kinds;
}
