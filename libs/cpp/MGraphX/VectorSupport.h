#pragma once

namespace MGraphX {

// Whether kernels may use the processor's 256-bit vector instructions. They
// give exactly the results of the baseline kernels, only faster; tests switch
// them off to check the baseline kernels on machines that have them.
bool wideVectorsEnabled();
void setWideVectorsEnabled(bool enabled);

} // namespace MGraphX
