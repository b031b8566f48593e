/*
 * Implements the matrix, quaternion and vector arithmetic behind the D3DX-style types, with no
 * state kept between calls. Small by-value helpers in the unnamed namespaces do the shared work:
 * the member operators and most of the pointer functions that build or combine matrices compute
 * through them, then copy the result to out. Larger transforms are chains of products read left to
 * right in the order they act on a row vector. Quaternion and matrix routines keep the same order
 * and the same sense of rotation, so the two forms can be mixed. Changing the sign or order
 * convention in one routine therefore means changing its counterparts too.
 */
#include "Platform/Math.h"

#include <cmath>

// Every function reads its inputs into locals before writing out, so out may alias an input.

namespace
{
    D3DXMATRIX Identity()
    {
        D3DXMATRIX m;
        // Only the diagonal is set; the other twelve elements are already zero from the default
        // constructor.
        m._11 = m._22 = m._33 = m._44 = 1.0f;
        return m;
    }

    D3DXMATRIX Product(const D3DXMATRIX& a, const D3DXMATRIX& b)
    {
        D3DXMATRIX r;
        // Element (i, j) is row i of a dotted with column j of b. The result builds up in a
        // separate matrix, which is what lets callers assign it back over a or b.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                            a.m[i][3] * b.m[3][j];
        return r;
    }

    D3DXMATRIX Translation(const D3DXVECTOR3& t)
    {
        D3DXMATRIX m = Identity();
        m._41 = t.x;
        m._42 = t.y;
        m._43 = t.z;
        return m;
    }

    // m, then the rotation q about the point c.
    D3DXMATRIX RotatedAbout(const D3DXMATRIX& m, const D3DXQUATERNION& q, const D3DXVECTOR3& c)
    {
        D3DXMATRIX r;
        D3DXMatrixRotationQuaternion(&r, &q);
        // Moves c to the origin, turns, then moves back, so c itself stays fixed. With c = (1, 0,
        // 0) and a quarter turn about z, the point (2, 0, 0) goes to (1, 0, 0), then (0, 1, 0),
        // then (1, 1, 0).
        return Product(Product(Product(m, Translation(-c)), r), Translation(c));
    }

    // Right-handed: x cross y gives z. Swapping the arguments negates the result, so argument
    // order matters in the look-at functions.
    D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }

    // By-value form of D3DXVec3Normalize. A zero vector comes back as exactly zero, and the
    // axis-based rotations test for that.
    D3DXVECTOR3 Normalized(const D3DXVECTOR3& v)
    {
        D3DXVECTOR3 r;
        D3DXVec3Normalize(&r, &v);
        return r;
    }

    // (0, 0, 0, 1) for a zero axis, otherwise (sin(a/2) * unit axis, cos(a/2)).
    D3DXQUATERNION AxisAngle(const D3DXVECTOR3& axis, float angle)
    {
        const D3DXVECTOR3 n = Normalized(axis);
        // The exact comparison works because normalising yields exact zeros when the computed
        // length is 0. That includes tiny axes whose squares underflow, such as a length of 1e-30.
        if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
            return D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
        // A quaternion stores half the turn. A turn of pi about z gives sin(pi/2) = 1 and
        // cos(pi/2) = 0, which is (0, 0, 1, 0) up to rounding.
        const float s = std::sin(angle * 0.5f);
        return D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f));
    }
}

// ---- member operators ----

D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q)
{
    // Passing this as both output and first operand works because the multiply copies both
    // operands before it writes; q may also be this same object.
    D3DXQuaternionMultiply(this, this, &q);
    return *this;
}

D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const
{
    D3DXQUATERNION r;
    D3DXQuaternionMultiply(&r, this, &q);
    return r;
}

// Reads exactly 16 floats, row by row: f[7] lands in m[1][3], which is _24, and f[12] to f[14] are
// the translation.
D3DXMATRIX::D3DXMATRIX(const float* f)
{
    for (int i = 0; i < 16; ++i)
        m[i / 4][i % 4] = f[i];
}

// Arguments are given row by row. Initialising m also fills _11 to _44, since both are views of
// the same storage in the union.
D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14,
                       float f21, float f22, float f23, float f24,
                       float f31, float f32, float f33, float f34,
                       float f41, float f42, float f43, float f44)
    : m{{f11, f12, f13, f14}, {f21, f22, f23, f24}, {f31, f32, f33, f34}, {f41, f42, f43, f44}}
{
}

// Product returns a finished copy before the assignment, so m *= m squares the matrix correctly.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& b)
{
    *this = Product(*this, b);
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& b)
{
    // Each element depends only on the same position in b, so b may be this matrix and no
    // temporary is needed.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] += b.m[i][j];
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] -= b.m[i][j];
    return *this;
}

// Negation, the scalar product and both divisions all end up here, so a change to this loop
// affects each of them.
D3DXMATRIX& D3DXMATRIX::operator*=(float f)
{
    for (auto& row : m)
        for (float& e : row)
            e *= f;
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator/=(float f)
{
    // One reciprocal is multiplied through, which can differ in the last bit from dividing each
    // element. With f = 0 the reciprocal is infinite, and zero elements turn into NaN.
    const float inv = 1.0f / f;
    return *this *= inv;
}

D3DXMATRIX D3DXMATRIX::operator-() const { return *this * -1.0f; }
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& b) const { return Product(*this, b); }
D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& b) const { D3DXMATRIX r = *this; return r += b; }
D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& b) const { D3DXMATRIX r = *this; return r -= b; }
D3DXMATRIX D3DXMATRIX::operator*(float f) const { D3DXMATRIX r = *this; return r *= f; }
D3DXMATRIX D3DXMATRIX::operator/(float f) const { D3DXMATRIX r = *this; return r /= f; }

// Exact float comparison with no tolerance. 0 and -0 count as equal, while a NaN element makes a
// matrix unequal even to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& b) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != b.m[i][j])
                return false;
    return true;
}

// ---- 2-vectors ----

float D3DXVec2LengthSq(const D3DXVECTOR2* v) { return v->x * v->x + v->y * v->y; }
float D3DXVec2Length(const D3DXVECTOR2* v) { return std::sqrt(D3DXVec2LengthSq(v)); }

// Only an exact zero length is special-cased, to avoid 0/0. (3, 4) has length 5 and becomes (0.6,
// 0.8).
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v)
{
    const float length = D3DXVec2Length(v);
    if (length == 0.0f)
        *out = D3DXVECTOR2(0.0f, 0.0f);
    else
        *out = D3DXVECTOR2(v->x / length, v->y / length);
    return out;
}

D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    *out = D3DXVECTOR2(a->x + b->x, a->y + b->y);
    return out;
}

D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    *out = D3DXVECTOR2(a->x - b->x, a->y - b->y);
    return out;
}

D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* out, const D3DXVECTOR2* v, float s)
{
    *out = D3DXVECTOR2(v->x * s, v->y * s);
    return out;
}

// s is not clamped: values outside 0 to 1 extrapolate along the same line. Going from 2 to 10 with
// s = 0.25 gives 2 + 0.25 * 8 = 4.
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b, float s)
{
    *out = D3DXVECTOR2(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y));
    return out;
}

// Works per component, so the result may equal neither input: (1, 5) and (3, 2) give (1, 2). When
// a comparison involves NaN it is false and b's component is taken.
D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    *out = D3DXVECTOR2(a->x < b->x ? a->x : b->x, a->y < b->y ? a->y : b->y);
    return out;
}

D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    *out = D3DXVECTOR2(a->x > b->x ? a->x : b->x, a->y > b->y ? a->y : b->y);
    return out;
}

// ---- 3-vectors ----

float D3DXVec3LengthSq(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
// The squares are summed before the root, so components beyond about 1.8e19 overflow to an
// infinite length.
float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3LengthSq(v)); }

// The look-at and axis rotation functions reach this through Normalized and rely on its zero
// result for degenerate directions.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    const float length = D3DXVec3Length(v);
    if (length == 0.0f)
        *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    else
        *out = D3DXVECTOR3(v->x / length, v->y / length, v->z / length);
    return out;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = Cross(*a, *b);
    return out;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(a->x + b->x, a->y + b->y, a->z + b->z);
    return out;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(a->x - b->x, a->y - b->y, a->z - b->z);
    return out;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s)
{
    *out = D3DXVECTOR3(v->x * s, v->y * s, v->z * s);
    return out;
}

// Weights b by s and a by the rest without renormalising, so blending two unit vectors generally
// gives a shorter one.
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s)
{
    *out = D3DXVECTOR3(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z));
    return out;
}

D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(a->x < b->x ? a->x : b->x, a->y < b->y ? a->y : b->y, a->z < b->z ? a->z : b->z);
    return out;
}

// Mirrors the minimum with the comparison reversed. Folding points through the two functions gives
// the opposite corners of their bounding box.
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(a->x > b->x ? a->x : b->x, a->y > b->y ? a->y : b->y, a->z > b->z ? a->z : b->z);
    return out;
}

// The input's missing w counts as 1, which is why row 4 is added without a factor.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    const D3DXVECTOR3 p = *v;
    *out = D3DXVECTOR4(p.x * m->_11 + p.y * m->_21 + p.z * m->_31 + m->_41,
                       p.x * m->_12 + p.y * m->_22 + p.z * m->_32 + m->_42,
                       p.x * m->_13 + p.y * m->_23 + p.z * m->_33 + m->_43,
                       p.x * m->_14 + p.y * m->_24 + p.z * m->_34 + m->_44);
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 h;
    // Going through h keeps v intact until the divide. For affine matrices, whose last column is
    // (0, 0, 0, 1), w is 1 and the divide changes nothing; with a projection, the point must not
    // land on w = 0.
    D3DXVec3Transform(&h, v, m);
    *out = D3DXVECTOR3(h.x / h.w, h.y / h.w, h.z / h.w);
    return out;
}

// The result is not renormalised, so a scale in m changes its length. For surface normals under a
// non-uniform scale, pass the inverse transpose of the matrix that moves the points.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    const D3DXVECTOR3 n = *v;
    *out = D3DXVECTOR3(n.x * m->_11 + n.y * m->_21 + n.z * m->_31,
                       n.x * m->_12 + n.y * m->_22 + n.z * m->_32,
                       n.x * m->_13 + n.y * m->_23 + n.z * m->_33);
    return out;
}

// ---- 4-vectors ----

float D3DXVec4LengthSq(const D3DXVECTOR4* v) { return v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w; }
float D3DXVec4Length(const D3DXVECTOR4* v) { return std::sqrt(D3DXVec4LengthSq(v)); }

// All four components count towards the length, so this is not the divide by w that turns a clip
// position into a point.
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v)
{
    const float length = D3DXVec4Length(v);
    if (length == 0.0f)
        *out = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    else
        *out = D3DXVECTOR4(v->x / length, v->y / length, v->z / length, v->w / length);
    return out;
}

D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    *out = D3DXVECTOR4(a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w);
    return out;
}

D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    *out = D3DXVECTOR4(a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w);
    return out;
}

D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* out, const D3DXVECTOR4* v, float s)
{
    *out = D3DXVECTOR4(v->x * s, v->y * s, v->z * s, v->w * s);
    return out;
}

// Interpolates w like the other components, with no perspective divide before or after.
D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b, float s)
{
    *out = D3DXVECTOR4(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z),
                       a->w + s * (b->w - a->w));
    return out;
}

D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    *out = D3DXVECTOR4(a->x < b->x ? a->x : b->x, a->y < b->y ? a->y : b->y, a->z < b->z ? a->z : b->z,
                       a->w < b->w ? a->w : b->w);
    return out;
}

D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    *out = D3DXVECTOR4(a->x > b->x ? a->x : b->x, a->y > b->y ? a->y : b->y, a->z > b->z ? a->z : b->z,
                       a->w > b->w ? a->w : b->w);
    return out;
}

// Here w is taken from the vector: 1 picks up the full translation in row 4, 0 ignores it.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m)
{
    const D3DXVECTOR4 p = *v;
    *out = D3DXVECTOR4(p.x * m->_11 + p.y * m->_21 + p.z * m->_31 + p.w * m->_41,
                       p.x * m->_12 + p.y * m->_22 + p.z * m->_32 + p.w * m->_42,
                       p.x * m->_13 + p.y * m->_23 + p.z * m->_33 + p.w * m->_43,
                       p.x * m->_14 + p.y * m->_24 + p.z * m->_34 + p.w * m->_44);
    return out;
}

// ---- matrices ----

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = Identity();
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    *out = Product(*a, *b);
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m)
{
    // With out equal to m, writing element (i, j) directly would destroy the value still needed
    // for (j, i), hence the temporary.
    D3DXMATRIX t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t.m[i][j] = m->m[j][i];
    *out = t;
    return out;
}

namespace
{
    // Laplace expansion along the first two rows against the last two: six 2x2 minors of
    // each pair give the determinant and, as cofactors, the adjugate.
    struct Minors
    {
        // Indices 0 to 5 stand for the column pairs 01, 02, 03, 12, 13, 23.
        float s[6]; // rows 0 and 1
        // Same column pairs in the same order, so s[k] and c[5 - k] together cover all four
        // columns.
        float c[6]; // rows 2 and 3
        float determinant;
    };

    // The reference to a 4x4 array keeps the dimensions in the type, so D3DXMATRIX::m binds
    // directly without a copy.
    Minors ComputeMinors(const float (&a)[4][4])
    {
        Minors r;
        r.s[0] = a[0][0] * a[1][1] - a[1][0] * a[0][1];
        r.s[1] = a[0][0] * a[1][2] - a[1][0] * a[0][2];
        r.s[2] = a[0][0] * a[1][3] - a[1][0] * a[0][3];
        r.s[3] = a[0][1] * a[1][2] - a[1][1] * a[0][2];
        r.s[4] = a[0][1] * a[1][3] - a[1][1] * a[0][3];
        r.s[5] = a[0][2] * a[1][3] - a[1][2] * a[0][3];
        r.c[5] = a[2][2] * a[3][3] - a[3][2] * a[2][3];
        r.c[4] = a[2][1] * a[3][3] - a[3][1] * a[2][3];
        r.c[3] = a[2][1] * a[3][2] - a[3][1] * a[2][2];
        r.c[2] = a[2][0] * a[3][3] - a[3][0] * a[2][3];
        r.c[1] = a[2][0] * a[3][2] - a[3][0] * a[2][2];
        r.c[0] = a[2][0] * a[3][1] - a[3][0] * a[2][1];
        // Each term pairs s[k] with c[5 - k], and the signs follow the parity of the column order.
        // For diag(2, 3, 4, 1), s[0] = 6 and c[5] = 4 are the only minors that meet, giving 24.
        r.determinant = r.s[0] * r.c[5] - r.s[1] * r.c[4] + r.s[2] * r.c[3] + r.s[3] * r.c[2] - r.s[4] * r.c[1] +
                        r.s[5] * r.c[0];
        return r;
    }
}

float D3DXMatrixDeterminant(const D3DXMATRIX* m) { return ComputeMinors(m->m).determinant; }

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m)
{
    const auto& a = m->m;
    const Minors n = ComputeMinors(a);
    // Written before the singular test, so the caller gets the value even when the function
    // returns null.
    if (determinant)
        *determinant = n.determinant;
    // Nearly singular matrices pass this exact test and yield very large elements; a caller
    // needing a tolerance can check the returned determinant.
    if (n.determinant == 0.0f)
        return nullptr;
    const float* s = n.s;
    const float* c = n.c;
    const float inv = 1.0f / n.determinant;
    D3DXMATRIX b;
    // Element (i, j) is the cofactor of a's element (j, i) over the determinant. Columns 0 and 1
    // use the minors of rows 2 and 3, columns 2 and 3 those of rows 0 and 1. For diag(2, 3, 4, 1)
    // this first element is 3 * 4 / 24 = 0.5. Results collect in b because a still refers to the
    // input, which out may overwrite.
    b.m[0][0] = (a[1][1] * c[5] - a[1][2] * c[4] + a[1][3] * c[3]) * inv;
    b.m[0][1] = (-a[0][1] * c[5] + a[0][2] * c[4] - a[0][3] * c[3]) * inv;
    b.m[0][2] = (a[3][1] * s[5] - a[3][2] * s[4] + a[3][3] * s[3]) * inv;
    b.m[0][3] = (-a[2][1] * s[5] + a[2][2] * s[4] - a[2][3] * s[3]) * inv;
    b.m[1][0] = (-a[1][0] * c[5] + a[1][2] * c[2] - a[1][3] * c[1]) * inv;
    b.m[1][1] = (a[0][0] * c[5] - a[0][2] * c[2] + a[0][3] * c[1]) * inv;
    b.m[1][2] = (-a[3][0] * s[5] + a[3][2] * s[2] - a[3][3] * s[1]) * inv;
    b.m[1][3] = (a[2][0] * s[5] - a[2][2] * s[2] + a[2][3] * s[1]) * inv;
    b.m[2][0] = (a[1][0] * c[4] - a[1][1] * c[2] + a[1][3] * c[0]) * inv;
    b.m[2][1] = (-a[0][0] * c[4] + a[0][1] * c[2] - a[0][3] * c[0]) * inv;
    b.m[2][2] = (a[3][0] * s[4] - a[3][1] * s[2] + a[3][3] * s[0]) * inv;
    b.m[2][3] = (-a[2][0] * s[4] + a[2][1] * s[2] - a[2][3] * s[0]) * inv;
    b.m[3][0] = (-a[1][0] * c[3] + a[1][1] * c[1] - a[1][2] * c[0]) * inv;
    b.m[3][1] = (a[0][0] * c[3] - a[0][1] * c[1] + a[0][2] * c[0]) * inv;
    b.m[3][2] = (-a[3][0] * s[3] + a[3][1] * s[1] - a[3][2] * s[0]) * inv;
    b.m[3][3] = (a[2][0] * s[3] - a[2][1] * s[1] + a[2][2] * s[0]) * inv;
    *out = b;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    *out = Translation(D3DXVECTOR3(x, y, z));
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz)
{
    *out = D3DXMATRIX();
    // The matrix starts as all zeros, so the four diagonal elements must all be set, _44 included.
    // A zero factor makes the matrix singular, and D3DXMatrixInverse then returns null.
    out->_11 = sx;
    out->_22 = sy;
    out->_33 = sz;
    out->_44 = 1.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    *out = Identity();
    // Row 2 is where +y goes: a positive quarter turn takes +y to +z.
    out->_22 = c;
    out->_23 = s;
    out->_32 = -s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    *out = Identity();
    out->_11 = c;
    // The minus sign sits in row 1 here, unlike the x and z rotations, because a positive quarter
    // turn about y takes +z to +x and +x to -z.
    out->_13 = -s;
    out->_31 = s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    *out = Identity();
    out->_11 = c;
    // A positive quarter turn takes +x to +y.
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle)
{
    // The unit axis is held in a local, and the formula needs it: a longer axis would mix scaling
    // into the rotation.
    const D3DXVECTOR3 n = Normalized(*axis);
    *out = Identity();
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
        return out; // no axis, no turn: the formula below would scale by cos(angle) instead
    // Rodrigues' formula for row vectors: v' = v c + (v . n) n (1 - c) + (n x v) s, transposed.
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    // Each row is the image of one coordinate axis. For n = (0, 0, 1) the rows become (c, s, 0),
    // (-s, c, 0) and (0, 0, 1), the same as D3DXMatrixRotationZ.
    out->_11 = t * n.x * n.x + c;
    out->_12 = t * n.x * n.y + s * n.z;
    out->_13 = t * n.x * n.z - s * n.y;
    out->_21 = t * n.y * n.x - s * n.z;
    out->_22 = t * n.y * n.y + c;
    out->_23 = t * n.y * n.z + s * n.x;
    out->_31 = t * n.z * n.x + s * n.y;
    out->_32 = t * n.z * n.y - s * n.x;
    out->_33 = t * n.z * n.z + c;
    return out;
}

// The parameters come in the reverse of the order in which the turns are applied. Rotations do not
// commute, so swapping factors in the product changes the result.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll)
{
    D3DXMATRIX z, x, y;
    D3DXMatrixRotationZ(&z, roll);
    D3DXMatrixRotationX(&x, pitch);
    D3DXMatrixRotationY(&y, yaw);
    *out = Product(Product(z, x), y);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* quaternion)
{
    const D3DXQUATERNION q = *quaternion;
    *out = Identity();
    // These terms assume a unit quaternion, which is not checked or enforced here. Each term
    // multiplies two components, so q and -q give the same matrix, and a zero quaternion gives the
    // identity.
    out->_11 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    out->_12 = 2.0f * (q.x * q.y + q.z * q.w);
    out->_13 = 2.0f * (q.x * q.z - q.y * q.w);
    out->_21 = 2.0f * (q.x * q.y - q.z * q.w);
    out->_22 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    out->_23 = 2.0f * (q.y * q.z + q.x * q.w);
    out->_31 = 2.0f * (q.x * q.z + q.y * q.w);
    out->_32 = 2.0f * (q.y * q.z - q.x * q.w);
    out->_33 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return out;
}

D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* out, float scaling, const D3DXVECTOR3* rotationCenter,
                                           const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation)
{
    // S * C^-1 * R * C * T, where C moves the origin to the rotation centre.
    D3DXMATRIX m;
    D3DXMatrixScaling(&m, scaling, scaling, scaling);
    // The centre matters only when there is a rotation; without one it is ignored, and a null
    // centre means turning about the origin.
    if (rotation)
        m = RotatedAbout(m, *rotation, rotationCenter ? *rotationCenter : D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    // Applied last, so the offset is neither scaled nor turned: scaling 2 with translation (5, 0,
    // 0) takes (1, 0, 0) to (7, 0, 0).
    if (translation)
        m = Product(m, Translation(*translation));
    *out = m;
    return out;
}

D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCenter,
                                     const D3DXQUATERNION* scalingRotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotationCenter, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation)
{
    // Sc^-1 * Sr^-1 * S * Sr * Sc * Rc^-1 * R * Rc * T: the scale acts along the axes turned by
    // the scaling rotation, about the scaling centre; then the rotation about its centre.
    const D3DXVECTOR3 sc = scalingCenter ? *scalingCenter : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 rc = rotationCenter ? *rotationCenter : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Undone after the scale, so the scaling centre stays put. With centre (1, 0, 0) and an x
    // scale of 3, the point (2, 0, 0) goes to 1, then 3, then back to 4.
    D3DXMATRIX m = Translation(-sc);
    D3DXMATRIX sr, srInverse;
    if (scalingRotation)
    {
        D3DXMatrixRotationQuaternion(&sr, scalingRotation);
        D3DXMatrixTranspose(&srInverse, &sr); // a rotation's inverse is its transpose
        // Lines the scaling axes up with the coordinate axes, where a plain diagonal scale can
        // act. Using the transpose as inverse requires a unit quaternion.
        m = Product(m, srInverse);
    }
    if (scaling)
    {
        D3DXMATRIX s;
        D3DXMatrixScaling(&s, scaling->x, scaling->y, scaling->z);
        m = Product(m, s);
    }
    // Must follow the scale under the same condition as the inverse turn above, or the result
    // would keep a stray rotation. When scaling is null the two turns cancel up to rounding.
    if (scalingRotation)
        m = Product(m, sr);
    m = Product(m, Translation(sc));
    if (rotation)
        m = RotatedAbout(m, *rotation, rc);
    if (translation)
        m = Product(m, Translation(*translation));
    *out = m;
    return out;
}

namespace
{
    // View matrix from an orthonormal camera basis: rows of the inverse of [x; y; z; eye].
    D3DXMATRIX View(const D3DXVECTOR3& xAxis, const D3DXVECTOR3& yAxis, const D3DXVECTOR3& zAxis,
                    const D3DXVECTOR3& eye)
    {
        // The axes sit in columns, so a row vector times this matrix gives its dot product with
        // each axis, and the last row sends the eye to the origin. The shortcut holds only for
        // perpendicular unit axes. A right-handed camera at (0, 0, 5) facing the origin sees that
        // origin at z = -5.
        return D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0.0f,
                          xAxis.y, yAxis.y, zAxis.y, 0.0f,
                          xAxis.z, yAxis.z, zAxis.z, 0.0f,
                          -D3DXVec3Dot(&xAxis, &eye), -D3DXVec3Dot(&yAxis, &eye), -D3DXVec3Dot(&zAxis, &eye), 1.0f);
    }
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    // The camera looks down its -z axis.
    const D3DXVECTOR3 zAxis = Normalized(*eye - *at);
    // up needs neither unit length nor to be perpendicular to the view. If it is parallel to the
    // view direction the cross product vanishes, and xAxis and yAxis both become zero.
    const D3DXVECTOR3 xAxis = Normalized(Cross(*up, zAxis));
    // No normalising is needed: the cross product of two perpendicular unit vectors already has
    // unit length.
    const D3DXVECTOR3 yAxis = Cross(zAxis, xAxis);
    *out = View(xAxis, yAxis, zAxis, *eye);
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    // The opposite direction from the right-handed version, so points ahead of the camera get
    // positive z. If eye equals at, this axis is zero and so are the two derived from it.
    const D3DXVECTOR3 zAxis = Normalized(*at - *eye);
    const D3DXVECTOR3 xAxis = Normalized(Cross(*up, zAxis));
    const D3DXVECTOR3 yAxis = Cross(zAxis, xAxis);
    *out = View(xAxis, yAxis, zAxis, *eye);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf)
{
    // View depth -zn maps to clip z 0, -zf to 1; clip w is the distance in front (-z).
    const float yScale = 1.0f / std::tan(fovy * 0.5f);
    *out = D3DXMATRIX();
    // fovy is the full vertical angle and aspect is width over height. A 90 degree angle with
    // aspect 2 gives a yScale of 1 and 0.5 here.
    out->_11 = yScale / aspect;
    out->_22 = yScale;
    // zn and zf must differ and zn should be positive. With zn = 1 and zf = 5, this and _43 are
    // both -1.25: z = -5 gives 6.25 - 1.25 = 5, and dividing by w = 5 gives depth 1. Depth is not
    // linear, since z = -2 already gives 0.625.
    out->_33 = zf / (zn - zf);
    out->_34 = -1.0f;
    out->_43 = zn * zf / (zn - zf);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf)
{
    const float yScale = 1.0f / std::tan(fovy * 0.5f);
    *out = D3DXMATRIX();
    out->_11 = yScale / aspect;
    out->_22 = yScale;
    out->_33 = zf / (zf - zn);
    // Makes clip w equal to view z, which is positive in front of a left-handed camera. _44 has to
    // stay 0, which is why the matrix starts from zeros and not the identity.
    out->_34 = 1.0f;
    out->_43 = -zn * zf / (zf - zn);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* out, float w, float h, float zn, float zf)
{
    *out = Identity();
    // The box is centred on the view axis, so x = w / 2 maps to 1 and x = -w / 2 to -1. Clip w
    // stays 1, so depth is linear.
    out->_11 = 2.0f / w;
    out->_22 = 2.0f / h;
    // With zn = 1 and zf = 5, this and _43 are both -0.25: z = -1 gives 0 and z = -5 gives 1.
    out->_33 = 1.0f / (zn - zf);
    out->_43 = zn / (zn - zf);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf)
{
    *out = Identity();
    out->_11 = 2.0f / w;
    out->_22 = 2.0f / h;
    // Only this sign differs from the right-handed form; _43 is the same expression in both.
    out->_33 = 1.0f / (zf - zn);
    out->_43 = zn / (zn - zf);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf)
{
    *out = Identity();
    out->_11 = 2.0f / (r - l);
    out->_22 = 2.0f / (t - b);
    out->_33 = 1.0f / (zn - zf);
    // Shifts the middle of the range to 0. With l = 0 and r = 800 the scale is 0.0025 and this is
    // -1, so x = 0 maps to -1 and x = 800 to 1.
    out->_41 = (l + r) / (l - r);
    out->_42 = (t + b) / (b - t);
    out->_43 = zn / (zn - zf);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf)
{
    *out = Identity();
    out->_11 = 2.0f / (r - l);
    out->_22 = 2.0f / (t - b);
    out->_33 = 1.0f / (zf - zn);
    out->_41 = (l + r) / (l - r);
    // b may be larger than t, which flips y: with t = 0 and b = 600, y = 0 maps to 1 and y = 600
    // to -1, as in top-left screen coordinates.
    out->_42 = (t + b) / (b - t);
    out->_43 = zn / (zn - zf);
    return out;
}

// ---- quaternions ----

float D3DXQuaternionLengthSq(const D3DXQUATERNION* q) { return D3DXQuaternionDot(q, q); }
float D3DXQuaternionLength(const D3DXQUATERNION* q) { return std::sqrt(D3DXQuaternionLengthSq(q)); }

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out)
{
    *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle)
{
    *out = AxisAngle(*axis, angle);
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* matrix)
{
    // Recover the largest of |w|, |x|, |y|, |z| from the diagonal first (it is at least 1/2),
    // then the others from the off-diagonal sums and differences; this stays accurate near
    // half turns, where w is small.
    const D3DXMATRIX& m = *matrix;
    const float trace = m._11 + m._22 + m._33 + 1.0f; // 4 w^2 for a rotation
    D3DXQUATERNION q;
    // True when w squared exceeds 1/4. For a quarter turn about z the trace is 2 and s is about
    // 2.83, so z = 2 / 2.83 and w both come to about 0.707.
    if (trace > 1.0f)
    {
        const float s = 2.0f * std::sqrt(trace); // 4 w
        q = D3DXQUATERNION((m._23 - m._32) / s, (m._31 - m._13) / s, (m._12 - m._21) / s, 0.25f * s);
    }
    else if (m._11 >= m._22 && m._11 >= m._33)
    {
        // A half turn about x has diagonal (1, -1, -1), so s = 2 * sqrt(4) = 4 and the result is
        // (1, 0, 0, 0). In this and the next two branches the axis component is the positive one
        // and w may come out negative.
        const float s = 2.0f * std::sqrt(1.0f + m._11 - m._22 - m._33); // 4 x
        q = D3DXQUATERNION(0.25f * s, (m._12 + m._21) / s, (m._13 + m._31) / s, (m._23 - m._32) / s);
    }
    else if (m._22 >= m._33)
    {
        const float s = 2.0f * std::sqrt(1.0f + m._22 - m._11 - m._33); // 4 y
        q = D3DXQUATERNION((m._12 + m._21) / s, 0.25f * s, (m._23 + m._32) / s, (m._31 - m._13) / s);
    }
    else
    {
        // Reached when _33 is the largest diagonal element, so the root is taken of a value of at
        // least 1 for a rotation and s stays clear of zero.
        const float s = 2.0f * std::sqrt(1.0f + m._33 - m._11 - m._22); // 4 z
        q = D3DXQUATERNION((m._13 + m._31) / s, (m._23 + m._32) / s, 0.25f * s, (m._12 - m._21) / s);
    }
    *out = q;
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll)
{
    // Same order as the matrix form: roll about z, then pitch about x, then yaw about y.
    const D3DXQUATERNION z = AxisAngle(D3DXVECTOR3(0.0f, 0.0f, 1.0f), roll);
    const D3DXQUATERNION x = AxisAngle(D3DXVECTOR3(1.0f, 0.0f, 0.0f), pitch);
    const D3DXQUATERNION y = AxisAngle(D3DXVECTOR3(0.0f, 1.0f, 0.0f), yaw);
    D3DXQUATERNION r;
    D3DXQuaternionMultiply(&r, &z, &x);
    // r is both input and output here, which depends on the multiply copying its operands first.
    D3DXQuaternionMultiply(&r, &r, &y);
    *out = r;
    return out;
}

// Order matters: half turns about x then y, (1, 0, 0, 0) and (0, 1, 0, 0), give (0, 0, -1, 0),
// while the reverse order gives (0, 0, 1, 0). Inputs are not normalised, and the length of the
// result is the product of their lengths.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b)
{
    // Hamilton product p * q with p = b, q = a: (p.w q.v + q.w p.v + p.v x q.v, p.w q.w - p.v . q.v).
    const D3DXQUATERNION q = *a, p = *b;
    *out = D3DXQUATERNION(p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
                          p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
                          p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w,
                          p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
    return out;
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    const float length = D3DXQuaternionLength(q);
    // A zero quaternion stays zero and does not become the identity, so callers needing a rotation
    // must handle it themselves.
    if (length == 0.0f)
        *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
    else
        *out = D3DXQUATERNION(q->x / length, q->y / length, q->z / length, q->w / length);
    return out;
}

// Reverses the turn by flipping the axis. It equals the inverse only for unit length; otherwise
// use D3DXQuaternionInverse.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
    return out;
}

D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    // The conjugate is divided by the squared length, not the length, so that q times its inverse
    // is the identity: (0, 0, 0, 2) gives w = 2 / 4 = 0.5.
    const float lengthSq = D3DXQuaternionLengthSq(q);
    if (lengthSq == 0.0f)
        *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
    else
        *out = D3DXQUATERNION(-q->x / lengthSq, -q->y / lengthSq, -q->z / lengthSq, q->w / lengthSq);
    return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b, float t)
{
    // q and -q are the same rotation: go the short way by flipping b's weight when the dot
    // is negative. Nearly equal rotations fall back to a straight blend, where sin(theta)
    // would be too small to divide by.
    float dot = D3DXQuaternionDot(a, b);
    // These are the straight-blend weights, kept as they are when the inputs are nearly equal.
    // That result is not renormalised, but for unit inputs its length is short by less than 0.001.
    float wa = 1.0f - t, wb = t;
    if (dot < 0.0f)
    {
        dot = -dot;
        wb = -wb;
    }
    // Also keeps acos within its domain: a dot product rounded slightly above 1 makes the left
    // side negative and takes the straight blend. The limit corresponds to a theta of about 0.045
    // radians.
    if (1.0f - dot > 0.001f)
    {
        const float theta = std::acos(dot);
        const float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        // wb may carry the minus sign from the flip; sine is odd, so the sign passes through to
        // the weight. Halfway from (0, 0, 0, 1) to (0, 0, 1, 0), theta is pi/2 and both weights
        // are about 0.707, a quarter turn about z.
        wb = std::sin(wb * theta) / s;
    }
    *out = D3DXQUATERNION(wa * a->x + wb * b->x, wa * a->y + wb * b->y, wa * a->z + wb * b->z,
                          wa * a->w + wb * b->w);
    return out;
}
