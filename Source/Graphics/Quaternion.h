#pragma once
// The two quaternion routines of the skeletal animation: the key blend and the rotation matrix.
//
// Both work on (x, y, z, w) quaternions and row-vector D3DX matrices (a point times the matrix).

#include "Platform/Math.h"

// Component-wise blend q0 (1 - s) + q1 s, taking -s for q1 when the two lie in opposite
// hemispheres (negative four-component dot product), so the shorter arc is taken.
// The result is not normalised.
D3DXQUATERNION QuaternionBlend(const D3DXQUATERNION& q0, const D3DXQUATERNION& q1, float s);

// The rotation matrix of q, written into out over an identity: the upper 3x3 from q, the fourth
// row (0, 0, 0, 1), where callers put a translation.
void QuaternionToMatrix(const D3DXQUATERNION& q, D3DXMATRIX& out);
