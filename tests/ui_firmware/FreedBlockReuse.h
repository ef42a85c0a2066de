#pragma once
// Makes a new object come where a deleted one was, in this test program, so that a case about a
// stale address is certain rather than left to the allocator. Armed with an address inside an
// object, the deletion of the block that holds it keeps the block back, and the next allocation
// of the same size on the arming thread gets it. The program's operator new and delete are
// replaced for this; every other allocation goes to malloc and free.
namespace FreedBlockReuse {

void Arm(const void* pInside);
// Whether the kept block went to a new allocation. Disarms, and frees a block still kept.
bool Disarm();

}  // namespace FreedBlockReuse
