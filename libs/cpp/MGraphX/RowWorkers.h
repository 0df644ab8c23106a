#pragma once

#include <QtGlobal>

#include <functional>

namespace MGraphX {

// Splits the items 0 .. count - 1 (image rows, plane chunks) into contiguous
// blocks and runs work(first, end) for each block, end excluded. Large jobs are
// spread over a pool of threads private to the image library, so an operation
// called from a task of Qt's global pool never waits for a slot in that same
// pool; the calling thread always works on one block itself. Small jobs run
// inline. Returns when every block is done.
//
// costPerItem is a rough count of bytes or pixels touched per item; it only
// decides whether threads are worth starting.
void runOnRowBlocks(int count, qint64 costPerItem, const std::function<void(int first, int end)>& work);

// Number of blocks runOnRowBlocks would use for a job of this size, for
// callers that keep one partial result (a histogram, say) per block.
int rowBlockCount(int count, qint64 costPerItem);

} // namespace MGraphX
