// The screen tests set the meshes' fields directly. The mesh model defines the one MeshSet;
// until it is linked in, this weak definition stands in and yields to it without a clash.
#include "mesh/mesh_model.h"

__attribute__((weak)) MeshSet meshSet;
