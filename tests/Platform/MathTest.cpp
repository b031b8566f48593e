/*
 * Checks the D3DX-style vectors, matrices and quaternions against results worked out by hand and
 * against each other. Vectors are rows multiplied from the left, so in A * B the matrix A acts
 * first; positive angles turn right-handed, and projections map depth to 0 to 1. Small helpers
 * wrap the functions that write through a pointer, so results can be used inside expressions.
 * Values that floats hold exactly are compared with EXPECT_EQ, and those that pass through sines,
 * roots or inexact divisions with Near and Same.
 */
#include "Platform/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
    // A float cannot hold pi / 2 exactly, so its cosine is a tiny number and not 0. Results that
    // use it need a tolerance.
    constexpr float kHalfPi = D3DX_PI / 2;
    // The sine and cosine of 45 degrees, half of a quarter turn. A quaternion stores the half
    // angle, so 90 degrees about y is (0, kRootHalf, 0, kRootHalf).
    const float kRootHalf = std::sqrt(0.5f);

    // Combined tolerance: absolute near zero (sin and cos of float angles leave ~1e-8 there),
    // relative for large values.
    bool Near(float a, float b, float absTol = 1e-6f, float relTol = 1e-5f)
    {
        // Around 25000 the allowed difference is about 0.25, while near zero it is about 0.000001.
        // A NaN makes the comparison false, so it never counts as near.
        return std::fabs(a - b) <= absTol + relTol * std::fmax(std::fabs(a), std::fabs(b));
    }

    // Compares element by element and stops at the first difference, but prints both arrays in
    // full so that a swapped or negated element can be recognised.
    testing::AssertionResult Same(const float* a, const float* b, int n)
    {
        for (int i = 0; i < n; ++i)
            if (!Near(a[i], b[i]))
            {
                std::string av, bv;
                for (int k = 0; k < n; ++k)
                {
                    av += std::to_string(a[k]) + " ";
                    bv += std::to_string(b[k]) + " ";
                }
                return testing::AssertionFailure() << "element " << i << ": got [ " << av << "] want [ " << bv << "]";
            }
        return testing::AssertionSuccess();
    }

    // These overloads pass the address of the first member and rely on the others following it as
    // consecutive floats.
    testing::AssertionResult Same(const D3DXVECTOR2& a, const D3DXVECTOR2& b) { return Same(&a.x, &b.x, 2); }
    testing::AssertionResult Same(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return Same(&a.x, &b.x, 3); }
    testing::AssertionResult Same(const D3DXVECTOR4& a, const D3DXVECTOR4& b) { return Same(&a.x, &b.x, 4); }
    testing::AssertionResult Same(const D3DXQUATERNION& a, const D3DXQUATERNION& b) { return Same(&a.x, &b.x, 4); }
    // Takes the 16 elements row by row from _11, so element 12 in a failure message is _41, the x
    // translation.
    testing::AssertionResult Same(const D3DXMATRIX& a, const D3DXMATRIX& b) { return Same(&a._11, &b._11, 16); }

    // The D3DX functions return their output pointer. Here and in the helpers below it is
    // dereferenced into the return value, which copies the result before the local goes away.
    D3DXMATRIX Identity()
    {
        D3DXMATRIX m;
        return *D3DXMatrixIdentity(&m);
    }

    // Treats v as a point: w is taken as 1, so the translation applies, and the result is divided
    // by the w that comes out.
    D3DXVECTOR3 Point(const D3DXVECTOR3& v, const D3DXMATRIX& m)
    {
        D3DXVECTOR3 r;
        return *D3DXVec3TransformCoord(&r, &v, &m);
    }

    D3DXMATRIX FromQuaternion(const D3DXQUATERNION& q)
    {
        D3DXMATRIX m;
        return *D3DXMatrixRotationQuaternion(&m, &q);
    }

    // The axis need not have length 1, which several tests use on purpose.
    D3DXQUATERNION AxisAngle(const D3DXVECTOR3& axis, float angle)
    {
        D3DXQUATERNION q;
        return *D3DXQuaternionRotationAxis(&q, &axis, angle);
    }

    D3DXMATRIX AxisMatrix(const D3DXVECTOR3& axis, float angle)
    {
        D3DXMATRIX m;
        return *D3DXMatrixRotationAxis(&m, &axis, angle);
    }

    // A generic, well-conditioned matrix with a projective column.
    const D3DXMATRIX kGeneric(2, 1, 0, 0.5f,
                              0, 3, 1, 0,
                              1, 0, 4, 0.25f,
                              5, -2, 7, 1);
}

// The inputs are small whole numbers and the factors powers of two, so each result is exact and
// can be compared without a tolerance.
TEST(Math, VectorOperators)
{
    const D3DXVECTOR3 a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(a + b, D3DXVECTOR3(5, -3, 9));
    EXPECT_EQ(a - b, D3DXVECTOR3(-3, 7, -3));
    EXPECT_EQ(-a, D3DXVECTOR3(-1, -2, -3));
    EXPECT_EQ(a * 2.0f, D3DXVECTOR3(2, 4, 6));
    EXPECT_EQ(2.0f * a, D3DXVECTOR3(2, 4, 6));
    EXPECT_EQ(b / 2.0f, D3DXVECTOR3(2, -2.5f, 3));
    EXPECT_TRUE(a != b);
    D3DXVECTOR3 c = a;
    c += b;
    c -= a;
    EXPECT_EQ(c, b);
    // Halving and then dividing by a half loses nothing in binary, so c must be exactly b again.
    c *= 0.5f;
    c /= 0.5f;
    EXPECT_EQ(c, b);

    EXPECT_EQ(D3DXVECTOR2(1, 2) + D3DXVECTOR2(3, 4), D3DXVECTOR2(4, 6));
    EXPECT_EQ(3.0f * D3DXVECTOR2(1, 2) - D3DXVECTOR2(1, 1), D3DXVECTOR2(2, 5));
    EXPECT_EQ(D3DXVECTOR4(1, 2, 3, 4) * 2.0f - D3DXVECTOR4(0, 0, 0, 8), D3DXVECTOR4(2, 4, 6, 0));
    EXPECT_EQ(D3DXVECTOR4(D3DXVECTOR3(1, 2, 3), 1), D3DXVECTOR4(1, 2, 3, 1));

    const float* f = a; // the D3DX types pass as float arrays to effect parameters
    EXPECT_EQ(f[2], 3.0f);
}

// Covers the functions for two, three and four components. Most results are exact; the normalised
// ones are not, since 0.6 and 0.8 have no exact float.
TEST(Math, VectorFunctions)
{
    D3DXVECTOR3 out;
    const D3DXVECTOR3 a(1, 2, 3), b(4, -5, 6), zero(0, 0, 0);
    // 1 * 4 + 2 * (-5) + 3 * 6 = 12.
    EXPECT_EQ(D3DXVec3Dot(&a, &b), 12.0f);
    EXPECT_EQ(D3DXVec3LengthSq(&a), 14.0f);
    const D3DXVECTOR3 v345(3, 4, 0);
    EXPECT_EQ(D3DXVec3Length(&v345), 5.0f); // the library square root, exact here

    EXPECT_TRUE(Same(*D3DXVec3Normalize(&out, &v345), D3DXVECTOR3(0.6f, 0.8f, 0)));
    EXPECT_EQ(*D3DXVec3Normalize(&out, &zero), zero) << "zero stays zero, never NaN";

    // Right-handed: x cross y = z; out may alias an input.
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
    EXPECT_EQ(*D3DXVec3Cross(&out, &x, &y), D3DXVECTOR3(0, 0, 1));
    out = a;
    // The output is also the first input, so all three components have to be worked out before one
    // is stored. The x is 2 * 6 - 3 * (-5) = 27.
    EXPECT_EQ(*D3DXVec3Cross(&out, &out, &b), D3DXVECTOR3(27, 6, -13));

    EXPECT_EQ(*D3DXVec3Add(&out, &a, &b), D3DXVECTOR3(5, -3, 9));
    EXPECT_EQ(*D3DXVec3Subtract(&out, &a, &b), D3DXVECTOR3(-3, 7, -3));
    EXPECT_EQ(*D3DXVec3Scale(&out, &a, -2), D3DXVECTOR3(-2, -4, -6));
    EXPECT_EQ(*D3DXVec3Lerp(&out, &a, &b, 0.5f), D3DXVECTOR3(2.5f, -1.5f, 4.5f));
    EXPECT_EQ(*D3DXVec3Minimize(&out, &a, &b), D3DXVECTOR3(1, -5, 3));
    EXPECT_EQ(*D3DXVec3Maximize(&out, &a, &b), D3DXVECTOR3(4, 2, 6));

    D3DXVECTOR2 o2;
    const D3DXVECTOR2 p(3, 4), q(1, -2), z2(0, 0);
    EXPECT_EQ(D3DXVec2Dot(&p, &q), -5.0f);
    // p.x * q.y - p.y * q.x = 3 * (-2) - 4 * 1 = -10. The sign tells the direction of the turn
    // from p to q, and here it is clockwise.
    EXPECT_EQ(D3DXVec2CCW(&p, &q), -10.0f);
    EXPECT_EQ(D3DXVec2Length(&p), 5.0f);
    EXPECT_EQ(D3DXVec2LengthSq(&p), 25.0f);
    EXPECT_TRUE(Same(*D3DXVec2Normalize(&o2, &p), D3DXVECTOR2(0.6f, 0.8f)));
    // Like the version for three components, a zero vector has no direction and comes back as zero
    // instead of being divided by its length.
    EXPECT_EQ(*D3DXVec2Normalize(&o2, &z2), z2);
    // A quarter of the way from p to q: 3 + 0.25 * (1 - 3) = 2.5 and 4 + 0.25 * (-2 - 4) = 2.5.
    EXPECT_EQ(*D3DXVec2Lerp(&o2, &p, &q, 0.25f), D3DXVECTOR2(2.5f, 2.5f));
    EXPECT_EQ(*D3DXVec2Minimize(&o2, &p, &q), D3DXVECTOR2(1, -2));
    EXPECT_EQ(*D3DXVec2Maximize(&o2, &p, &q), D3DXVECTOR2(3, 4));
    EXPECT_EQ(*D3DXVec2Add(&o2, &p, &q), D3DXVECTOR2(4, 2));
    EXPECT_EQ(*D3DXVec2Subtract(&o2, &p, &q), D3DXVECTOR2(2, 6));
    EXPECT_EQ(*D3DXVec2Scale(&o2, &p, 2), D3DXVECTOR2(6, 8));

    D3DXVECTOR4 o4;
    const D3DXVECTOR4 r(1, 2, 2, 4), s(0, 1, -1, 2), z4(0, 0, 0, 0);
    EXPECT_EQ(D3DXVec4Dot(&r, &s), 8.0f);
    EXPECT_EQ(D3DXVec4LengthSq(&r), 25.0f);
    EXPECT_EQ(D3DXVec4Length(&r), 5.0f);
    EXPECT_TRUE(Same(*D3DXVec4Normalize(&o4, &r), D3DXVECTOR4(0.2f, 0.4f, 0.4f, 0.8f)));
    EXPECT_EQ(*D3DXVec4Normalize(&o4, &z4), z4);
    EXPECT_EQ(*D3DXVec4Lerp(&o4, &r, &s, 0.5f), D3DXVECTOR4(0.5f, 1.5f, 0.5f, 3));
    EXPECT_EQ(*D3DXVec4Minimize(&o4, &r, &s), D3DXVECTOR4(0, 1, -1, 2));
    // Each component of r is at least as large as that of s, so the maximum is r itself and the
    // minimum above is s.
    EXPECT_EQ(*D3DXVec4Maximize(&o4, &r, &s), r);
    EXPECT_EQ(*D3DXVec4Add(&o4, &r, &s), D3DXVECTOR4(1, 3, 1, 6));
    EXPECT_EQ(*D3DXVec4Subtract(&o4, &r, &s), D3DXVECTOR4(1, 1, 3, 2));
    EXPECT_EQ(*D3DXVec4Scale(&o4, &r, 0.5f), D3DXVECTOR4(0.5f, 1, 1, 2));
}

TEST(Math, VectorTransforms)
{
    // Scale (2, 3, 4), translation (10, 20, 30) in row 4, and w = z + 1 from the fourth column.
    D3DXMATRIX m;
    D3DXMatrixScaling(&m, 2, 3, 4);
    m._41 = 10;
    m._42 = 20;
    m._43 = 30;
    m._34 = 1;
    const D3DXVECTOR3 v(1, 2, 3);

    D3DXVECTOR4 h;
    // x is 1 * 2 + 10 = 12, and w is z + 1 = 4.
    EXPECT_EQ(*D3DXVec3Transform(&h, &v, &m), D3DXVECTOR4(12, 26, 42, 4)) << "(v, 1) * M, no divide";
    D3DXVECTOR3 p;
    EXPECT_EQ(*D3DXVec3TransformCoord(&p, &v, &m), D3DXVECTOR3(3, 6.5f, 10.5f)) << "divided by w = 4";
    // A direction takes w as 0, so row 4 has no part in it, and the fourth column is ignored.
    EXPECT_EQ(*D3DXVec3TransformNormal(&p, &v, &m), D3DXVECTOR3(2, 6, 12)) << "no translation, no w";
    const D3DXVECTOR4 v4(1, 2, 3, 0.5f);
    // With w = 0.5 half of the translation applies: x is 1 * 2 + 0.5 * 10 = 7, and w is 3 + 0.5 =
    // 3.5.
    EXPECT_EQ(*D3DXVec4Transform(&h, &v4, &m), D3DXVECTOR4(7, 16, 27, 3.5f));

    // In place.
    p = v;
    // The divisor comes from z, so storing the new z before w is worked out would divide by the
    // wrong number.
    D3DXVec3TransformCoord(&p, &p, &m);
    EXPECT_EQ(p, D3DXVECTOR3(3, 6.5f, 10.5f));
    h = v4;
    D3DXVec4Transform(&h, &h, &m);
    EXPECT_EQ(h, D3DXVECTOR4(7, 16, 27, 3.5f));
}

// Fixes the order of multiplication, how elements are indexed, and that output and inputs may be
// the same matrix.
TEST(Math, MatrixBasics)
{
    EXPECT_EQ(Identity(), D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));

    // Row vectors: A * B applies A first.
    const D3DXMATRIX a(1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const D3DXMATRIX b(5, 6, 0, 0, 7, 8, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    D3DXMATRIX out;
    // The first element is 1 * 5 + 2 * 7 = 19. In the other order, below, it is 5 * 1 + 6 * 3 =
    // 23, so swapped arguments cannot pass.
    EXPECT_EQ(*D3DXMatrixMultiply(&out, &a, &b), D3DXMATRIX(19, 22, 0, 0, 43, 50, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    EXPECT_EQ(b * a, D3DXMATRIX(23, 34, 0, 0, 31, 46, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    out = a;
    out *= b;
    EXPECT_EQ(out, a * b);
    // All three arguments are one matrix that holds a * b at this point, so the product must be
    // complete before it is written back.
    EXPECT_EQ(*D3DXMatrixMultiply(&out, &out, &out), (a * b) * (a * b)) << "in place";

    D3DXMATRIX t, s;
    D3DXMatrixTranslation(&t, 1, 2, 3);
    D3DXMatrixScaling(&s, 2, 2, 2);
    EXPECT_EQ(t._41, 1.0f);
    // The call operator counts rows and columns from 0, so (3, 2) is the element named _43.
    EXPECT_EQ(t(3, 2), 3.0f);
    const D3DXVECTOR3 origin(0, 0, 0);
    // The origin first moves to (1, 2, 3) and is then doubled. In the other order, below, doubling
    // leaves the origin where it is and only the move shows.
    EXPECT_EQ(Point(origin, t * s), D3DXVECTOR3(2, 4, 6)) << "translate, then scale";
    EXPECT_EQ(Point(origin, s * t), D3DXVECTOR3(1, 2, 3)) << "scale, then translate";

    EXPECT_EQ(*D3DXMatrixTranspose(&out, &kGeneric),
              D3DXMATRIX(2, 0, 1, 5, 1, 3, 0, -2, 0, 1, 4, 7, 0.5f, 0, 0.25f, 1));
    out = kGeneric;
    D3DXMatrixTranspose(&out, &out);
    // Element (0, 3) held 0.5 before and takes the 5 from (3, 0), so both halves of the swap have
    // to read the old values.
    EXPECT_EQ(out(0, 3), 5.0f) << "in place";

    EXPECT_EQ(a + b - b, a);
    EXPECT_EQ(2.0f * a, a * 2.0f);
    EXPECT_EQ(a / 0.5f, a * 2.0f);
    // A default matrix is all zeros, unlike a default quaternion, which is the identity.
    EXPECT_EQ(-a + a, D3DXMATRIX());
    EXPECT_TRUE(a != b);
}

// Compares the determinant from both functions with the known value and multiplies each inverse
// back from both sides.
TEST(Math, DeterminantAndInverse)
{
    struct Case { const char* name; D3DXMATRIX m; float determinant; };
    D3DXMATRIX translation, scaling, rotation, projection;
    D3DXMatrixTranslation(&translation, 1, 2, 3);
    D3DXMatrixScaling(&scaling, 2, 4, 8);
    const D3DXVECTOR3 axis(1, 2, 3);
    D3DXMatrixRotationAxis(&rotation, &axis, 0.7f);
    D3DXMatrixPerspectiveFovRH(&projection, D3DX_PI / 4, 4.0f / 3.0f, 0.1f, 25000.0f);
    // The scaling gives 2 * 4 * 8 = 64 and the 2x2 block 1 * 4 - 2 * 3 = -2. Rotations and
    // translations keep volume, so theirs is 1, also when combined.
    const Case cases[] = {
        {"identity", Identity(), 1},
        {"translation", translation, 1},
        {"scaling", scaling, 64},
        {"rotation", rotation, 1},
        {"2x2 block", D3DXMATRIX(1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), -2},
        {"generic", kGeneric, -6.25f},
        {"rotation * translation", rotation * translation, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Near(D3DXMatrixDeterminant(&c.m), c.determinant));
        D3DXMATRIX inverse;
        // The determinant is optional: it is asked for here, while null is passed further down.
        float det = 0;
        ASSERT_EQ(D3DXMatrixInverse(&inverse, &det, &c.m), &inverse);
        EXPECT_TRUE(Near(det, c.determinant));
        EXPECT_TRUE(Same(c.m * inverse, Identity()));
        EXPECT_TRUE(Same(inverse * c.m, Identity()));
    }

    // The renderer inverts view * projection every frame.
    D3DXMATRIX inverse;
    ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &projection), nullptr);
    EXPECT_TRUE(Same(projection * inverse, Identity()));

    D3DXMATRIX expected;
    D3DXMatrixTranslation(&expected, -1, -2, -3);
    // Negating whole numbers, and inverting powers of two in the scaling below, is exact, so these
    // inverses are compared without a tolerance.
    EXPECT_EQ(*D3DXMatrixInverse(&inverse, nullptr, &translation), expected);
    D3DXMatrixScaling(&expected, 0.5f, 0.25f, 0.125f);
    EXPECT_EQ(*D3DXMatrixInverse(&inverse, nullptr, &scaling), expected);

    D3DXMATRIX inPlace = kGeneric;
    // Input and output are the same matrix, so the original kGeneric is needed to check the
    // result.
    D3DXMatrixInverse(&inPlace, nullptr, &inPlace);
    EXPECT_TRUE(Same(kGeneric * inPlace, Identity()));
}

// A matrix without an inverse makes the function return null, report a determinant of 0 and write
// nothing to the output. A caller has to test the returned pointer, since the output still holds
// its old values.
TEST(Math, InverseOfSingularMatrixIsNull)
{
    const D3DXMATRIX singular[] = {
        D3DXMATRIX(), // all zeros
        D3DXMATRIX(1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1), // row 2 = 2 * row 1
        D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 6, 7, 1), // flattened z
    };
    for (const D3DXMATRIX& m : singular)
    {
        // The sevens are a marker that no result would match, so a partly written output is
        // noticed. The 99 below does the same for the determinant, which must be overwritten.
        D3DXMATRIX out(7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7);
        const D3DXMATRIX before = out;
        float det = 99;
        EXPECT_EQ(D3DXMatrixInverse(&out, &det, &m), nullptr);
        EXPECT_EQ(det, 0.0f);
        EXPECT_EQ(out, before) << "out is left alone";
    }
}

TEST(Math, RotationsTurnTheWayD3DXDoes)
{
    // Each case: a rotation matrix, a vector and where it goes (all right-handed turns).
    D3DXMATRIX rx, ry, rz, ypr;
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    struct Case { const char* name; D3DXMATRIX m; D3DXVECTOR3 in, out; };
    // The order of the list matters. Its entries are evaluated from first to last, so ry and ypr
    // are filled by the call in one entry and used as they stand in the next. With three quarter
    // turns, roll takes x to y, pitch takes y to z and yaw takes z back to x.
    const Case cases[] = {
        {"RotationY +90 turns x to -z", *D3DXMatrixRotationY(&ry, kHalfPi), x, -z},
        {"RotationY +90 turns z to x", ry, z, x},
        {"RotationX +90 turns y to z", *D3DXMatrixRotationX(&rx, kHalfPi), y, z},
        {"RotationZ +90 turns x to y", *D3DXMatrixRotationZ(&rz, kHalfPi), x, y},
        {"RotationAxis y +90", AxisMatrix(y, kHalfPi), x, -z},
        {"RotationAxis normalises its axis", AxisMatrix(D3DXVECTOR3(0, 5, 0), kHalfPi), x, -z},
        {"RotationAxis -y -90", AxisMatrix(-y, -kHalfPi), x, -z},
        {"RotationAxis (1,1,1) by 120 cycles the axes", AxisMatrix(D3DXVECTOR3(1, 1, 1), 2 * D3DX_PI / 3), x, y},
        {"quaternion y +90", FromQuaternion(AxisAngle(y, kHalfPi)), x, -z},
        {"quaternion (1,1,1) by 120", FromQuaternion(AxisAngle(D3DXVECTOR3(2, 2, 2), 2 * D3DX_PI / 3)), y, z},
        {"YawPitchRoll: roll, pitch, yaw", *D3DXMatrixRotationYawPitchRoll(&ypr, kHalfPi, kHalfPi, kHalfPi), x, x},
        {"YawPitchRoll: y goes to z", ypr, y, z},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Same(Point(c.in, c.m), c.out));
        D3DXVECTOR3 n;
        // A pure rotation has no translation and leaves w at 1, so a direction and a point must
        // end up in the same place.
        EXPECT_TRUE(Same(*D3DXVec3TransformNormal(&n, &c.in, &c.m), c.out));
    }

    // The rows of a rotation matrix are where the axes go: the first row is -z, the image of x.
    EXPECT_TRUE(Same(ry, D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1)));
    // The direct matrix and the way through a quaternion have to agree for an axis that lies along
    // no coordinate axis and is not normalised.
    EXPECT_TRUE(Same(AxisMatrix(D3DXVECTOR3(1, 2, 3), 0.7f),
                     FromQuaternion(AxisAngle(D3DXVECTOR3(1, 2, 3), 0.7f))));

    // YawPitchRoll = RotZ(roll) * RotX(pitch) * RotY(yaw).
    D3DXMatrixRotationYawPitchRoll(&ypr, 0.3f, -0.5f, 1.1f);
    D3DXMatrixRotationZ(&rz, 1.1f);
    D3DXMatrixRotationX(&rx, -0.5f);
    D3DXMatrixRotationY(&ry, 0.3f);
    // The three angles differ in size and sign, so a swapped argument or a changed order of the
    // turns gives another matrix.
    EXPECT_TRUE(Same(ypr, rz * rx * ry));
}

// A zero axis cannot be normalised, so no turn is made whatever the angle. For angle 1 the usual
// formula would leave w = cos(0.5), about 0.88, so the identity has to be chosen as a special
// case.
TEST(Math, RotationAboutZeroAxisIsIdentity)
{
    const D3DXVECTOR3 zero(0, 0, 0);
    for (float angle : {0.0f, 1.0f, D3DX_PI, -2.5f})
    {
        SCOPED_TRACE(angle);
        EXPECT_EQ(AxisMatrix(zero, angle), Identity());
        EXPECT_EQ(AxisAngle(zero, angle), D3DXQUATERNION(0, 0, 0, 1));
    }
}

TEST(Math, RotationQuaternionTermsAsD3DXWritesThem)
{
    // A deliberately non-unit quaternion makes every term visible: nothing is normalised.
    const D3DXQUATERNION q(1, 2, 3, 4);
    // With (x, y, z, w) = (1, 2, 3, 4), the first element is 1 - 2 * (y * y + z * z) = 1 - 2 * 13
    // = -25, and the next is 2 * (x * y + z * w) = 2 * 14 = 28.
    EXPECT_EQ(FromQuaternion(q), D3DXMATRIX(-25, 28, -10, 0,
                                            -20, -19, 20, 0,
                                            22, 4, -9, 0,
                                            0, 0, 0, 1));
    EXPECT_EQ(FromQuaternion(D3DXQUATERNION(0, 0, 0, 1)), Identity());
    EXPECT_TRUE(Same(FromQuaternion(D3DXQUATERNION(0, kRootHalf, 0, kRootHalf)),
                     D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1)));
}

// Multiplying quaternions follows the order of the matrices: the first argument is the turn made
// first. This is the reverse of the usual mathematical notation, so the test checks both orders by
// value, by a turned point and against matrices.
TEST(Math, QuaternionMultiplyIsFirstThenSecond)
{
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const D3DXQUATERNION qx = AxisAngle(x, kHalfPi), qy = AxisAngle(y, kHalfPi);
    D3DXQUATERNION xThenY, yThenX;
    D3DXQuaternionMultiply(&xThenY, &qx, &qy);
    D3DXQuaternionMultiply(&yThenX, &qy, &qx);

    // Worked by hand: the Hamilton products qy * qx and qx * qy.
    EXPECT_TRUE(Same(xThenY, D3DXQUATERNION(0.5f, 0.5f, -0.5f, 0.5f)));
    EXPECT_TRUE(Same(yThenX, D3DXQUATERNION(0.5f, 0.5f, 0.5f, 0.5f)));

    // y: x turns it to z, then y turns z to x. The other order leaves y alone and then turns it to z.
    EXPECT_TRUE(Same(Point(y, FromQuaternion(xThenY)), x));
    EXPECT_TRUE(Same(Point(y, FromQuaternion(yThenX)), z));

    D3DXMATRIX rx, ry;
    D3DXMatrixRotationX(&rx, kHalfPi);
    D3DXMatrixRotationY(&ry, kHalfPi);
    // Ties the two forms together: converting a product of quaternions gives the product of their
    // matrices in the same order.
    EXPECT_TRUE(Same(FromQuaternion(xThenY), rx * ry));
    EXPECT_TRUE(Same(FromQuaternion(yThenX), ry * rx));

    // Generic angles too, and the operator form.
    const D3DXQUATERNION a = AxisAngle(D3DXVECTOR3(1, 2, 3), 0.7f), b = AxisAngle(D3DXVECTOR3(-2, 0, 1), 1.9f);
    EXPECT_TRUE(Same(FromQuaternion(a * b), FromQuaternion(a) * FromQuaternion(b)));
    D3DXQUATERNION c = a;
    c *= b;
    EXPECT_EQ(c, a * b);
    // c is input and output at once and holds a * b before the call, so the result is b followed
    // by that product.
    D3DXQuaternionMultiply(&c, &b, &c);
    EXPECT_EQ(c, b * (a * b)) << "out may alias an input";
}

TEST(Math, QuaternionFromMatrixRoundTrips)
{
    // Includes half turns, where the trace is -1 and each branch of the recovery is needed.
    struct Case { const char* name; D3DXVECTOR3 axis; float angle; };
    // For a half turn w is 0, so dividing by w to recover x, y and z would fail; the largest of
    // the other components has to be used instead. The half turns about x, y and z each make a
    // different component the largest.
    const Case cases[] = {
        {"y 90", {0, 1, 0}, kHalfPi},
        {"generic", {1, 2, 3}, 0.7f},
        {"small", {0, 0, 1}, 1e-3f},
        {"half turn x", {1, 0, 0}, D3DX_PI},
        {"half turn y", {0, 1, 0}, D3DX_PI},
        {"half turn z", {0, 0, 1}, D3DX_PI},
        {"half turn xy", {1, 1, 0}, D3DX_PI},
        {"near half turn", {-1, 2, 0.5f}, 3.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const D3DXMATRIX m = AxisMatrix(c.axis, c.angle);
        D3DXQUATERNION q;
        D3DXQuaternionRotationMatrix(&q, &m);
        EXPECT_TRUE(Near(D3DXQuaternionLength(&q), 1.0f));
        // The matrices are compared, not the quaternions, because q and -q stand for the same
        // rotation and either may come back.
        EXPECT_TRUE(Same(FromQuaternion(q), m));
    }

    D3DXMATRIX ry;
    D3DXMatrixRotationY(&ry, kHalfPi);
    D3DXQUATERNION q;
    // Here the quaternion itself is compared, which also fixes its sign: w comes out positive.
    EXPECT_TRUE(Same(*D3DXQuaternionRotationMatrix(&q, &ry), D3DXQUATERNION(0, kRootHalf, 0, kRootHalf)));
}

// Uses a quaternion whose squared length is 1 + 4 + 9 + 16 = 30, so functions that normalise or
// divide by the length can be told from those that do not.
TEST(Math, QuaternionFunctions)
{
    D3DXQUATERNION out;
    EXPECT_EQ(*D3DXQuaternionIdentity(&out), D3DXQUATERNION(0, 0, 0, 1));
    EXPECT_EQ(D3DXQUATERNION(), D3DXQUATERNION(0, 0, 0, 1));
    // The axis has length 2 and is normalised first, otherwise y would be twice as large.
    EXPECT_TRUE(Same(AxisAngle(D3DXVECTOR3(0, 2, 0), kHalfPi), D3DXQUATERNION(0, kRootHalf, 0, kRootHalf)));

    const D3DXQUATERNION q(1, 2, 3, 4), zero(0, 0, 0, 0);
    EXPECT_EQ(D3DXQuaternionDot(&q, &q), 30.0f);
    EXPECT_EQ(D3DXQuaternionLengthSq(&q), 30.0f);
    EXPECT_TRUE(Near(D3DXQuaternionLength(&q), std::sqrt(30.0f)));
    const D3DXQUATERNION q34(0, 3, 0, 4);
    EXPECT_TRUE(Same(*D3DXQuaternionNormalize(&out, &q34), D3DXQUATERNION(0, 0.6f, 0, 0.8f)));
    EXPECT_EQ(*D3DXQuaternionNormalize(&out, &zero), zero) << "zero stays zero";
    EXPECT_EQ(*D3DXQuaternionConjugate(&out, &q), D3DXQUATERNION(-1, -2, -3, 4));
    // The inverse is the conjugate divided by the squared length, 30. For a unit quaternion the
    // two would be the same, which is why a longer one is used here.
    EXPECT_TRUE(Same(*D3DXQuaternionInverse(&out, &q), D3DXQUATERNION(-1 / 30.0f, -2 / 30.0f, -3 / 30.0f, 4 / 30.0f)));
    EXPECT_TRUE(Same(q * out, D3DXQUATERNION(0, 0, 0, 1)));
    // A zero quaternion has no inverse, and zero is returned instead of dividing by its squared
    // length.
    EXPECT_EQ(*D3DXQuaternionInverse(&out, &zero), zero);

    EXPECT_EQ(q + q - q, q);
    EXPECT_EQ(2.0f * q, q * 2.0f);
    EXPECT_EQ(q / 2.0f, D3DXQUATERNION(0.5f, 1, 1.5f, 2));
    EXPECT_EQ(-q, D3DXQUATERNION(-1, -2, -3, -4));

    // YawPitchRoll as a quaternion matches the matrix form.
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, 0.3f, -0.5f, 1.1f);
    // Both functions take yaw, pitch and roll in that order and have to apply them in the same
    // order as well.
    EXPECT_TRUE(Same(FromQuaternion(*D3DXQuaternionRotationYawPitchRoll(&out, 0.3f, -0.5f, 1.1f)), m));
}

// Interpolates along the arc between two rotations and checks the ends, the middle and the two
// inputs that need special care.
TEST(Math, QuaternionSlerp)
{
    const D3DXVECTOR3 y(0, 1, 0);
    const D3DXQUATERNION a(0, 0, 0, 1), b = AxisAngle(y, kHalfPi);
    // Half of a quarter turn is 45 degrees, and the quaternion holds half of that again, 22.5
    // degrees or pi / 8.
    const float s = std::sin(D3DX_PI / 8), c = std::cos(D3DX_PI / 8);
    struct Case { const char* name; D3DXQUATERNION from, to; float t; D3DXQUATERNION expected; };
    // -b is the same rotation as b, but its dot product with a is negative, so one end must be
    // negated to avoid the long way round. For equal ends the angle between them is 0, and
    // dividing by its sine has to be avoided.
    const Case cases[] = {
        {"start", a, b, 0, a},
        {"end", a, b, 1, b},
        {"half way is 45 degrees", a, b, 0.5f, D3DXQUATERNION(0, s, 0, c)},
        {"short way round a negated end", a, -b, 0.5f, D3DXQUATERNION(0, s, 0, c)},
        {"equal ends", b, b, 0.3f, b},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        D3DXQUATERNION out;
        EXPECT_TRUE(Same(*D3DXQuaternionSlerp(&out, &k.from, &k.to, k.t), k.expected));
    }
}

TEST(Math, AffineTransformation)
{
    // Uniform scale 2, a quarter turn about y around the centre (1, 0, 0), then a move by (0, 0, 10).
    const D3DXVECTOR3 centre(1, 0, 0), move(0, 0, 10), p(1, 0, 0);
    const D3DXQUATERNION turn = AxisAngle(D3DXVECTOR3(0, 1, 0), kHalfPi);
    struct Case { const char* name; const D3DXVECTOR3* centre; const D3DXQUATERNION* rotation; const D3DXVECTOR3* move; D3DXVECTOR3 expected; };
    // With everything set, p is scaled about the origin to (2, 0, 0), which is (1, 0, 0) from the
    // centre. The turn makes that (0, 0, -1), adding the centre gives (1, 0, -1), and the move
    // gives (1, 0, 9). A null pointer leaves out its step, and the centre affects only the
    // rotation, not the scale.
    const Case cases[] = {
        {"everything", &centre, &turn, &move, {1, 0, 9}},
        {"no centre", nullptr, &turn, &move, {0, 0, 8}},
        {"no rotation ignores the centre", &centre, nullptr, &move, {2, 0, 10}},
        {"no translation", &centre, &turn, nullptr, {1, 0, -1}},
        {"scale only", nullptr, nullptr, nullptr, {2, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        D3DXMATRIX m;
        D3DXMatrixAffineTransformation(&m, 2, c.centre, c.rotation, c.move);
        EXPECT_TRUE(Same(Point(p, m), c.expected));
        EXPECT_EQ(m._44, 1.0f);
    }

    // The renderer's light volumes: scale, orientation, then position.
    D3DXMATRIX m, s, r, t;
    const D3DXVECTOR3 position(3, 4, 5);
    D3DXMatrixAffineTransformation(&m, 6, nullptr, &turn, &position);
    D3DXMatrixScaling(&s, 6, 6, 6);
    D3DXMatrixTranslation(&t, 3, 4, 5);
    // Without a centre the function is the plain product of scale, rotation and translation, in
    // that order.
    EXPECT_TRUE(Same(m, s * FromQuaternion(turn) * t));
}

// This form scales each axis separately and has its own centre and axes for the scaling, besides
// the centre of the rotation. A null pointer again leaves that part out.
TEST(Math, Transformation)
{
    const D3DXVECTOR3 scale(2, 3, 4), move(5, 0, 0), ones(1, 1, 1), xCentre(1, 0, 0);
    const D3DXQUATERNION turnY = AxisAngle(D3DXVECTOR3(0, 1, 0), kHalfPi);
    const D3DXQUATERNION turnZ = AxisAngle(D3DXVECTOR3(0, 0, 1), kHalfPi);
    const D3DXVECTOR3 stretchX(2, 1, 1);
    struct Case
    {
        const char* name;
        const D3DXVECTOR3 *scalingCentre; const D3DXQUATERNION* scalingRotation; const D3DXVECTOR3* scaling;
        const D3DXVECTOR3* rotationCentre; const D3DXQUATERNION* rotation; const D3DXVECTOR3* translation;
        D3DXVECTOR3 in, out;
    };
    // In the second case (1, 1, 1) scales to (2, 3, 4), the turn about y takes it to (4, 3, -2),
    // and the move adds 5 to x. With (1, 1, 1) as the scaling centre the point is not scaled at
    // all, so only the turn and the move show. Turning the scaling axes a quarter about z makes
    // the factor for x act along y.
    const Case cases[] = {
        {"all null is the identity", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {1, 2, 3}, {1, 2, 3}},
        {"scale, rotate, translate", nullptr, nullptr, &scale, nullptr, &turnY, &move, ones, {9, 3, -2}},
        {"the scaling centre stays put", &ones, nullptr, &scale, nullptr, &turnY, &move, ones, {6, 1, -1}},
        {"the rotation centre stays put", nullptr, nullptr, nullptr, &xCentre, &turnY, &move, xCentre, {6, 0, 0}},
        {"turned scaling axes stretch y", nullptr, &turnZ, &stretchX, nullptr, nullptr, nullptr, {0, 1, 0}, {0, 2, 0}},
        {"turned scaling axes keep x", nullptr, &turnZ, &stretchX, nullptr, nullptr, nullptr, {1, 0, 0}, {1, 0, 0}},
        {"scaling rotation alone changes nothing", nullptr, &turnZ, nullptr, nullptr, nullptr, nullptr, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        D3DXMATRIX m;
        D3DXMatrixTransformation(&m, c.scalingCentre, c.scalingRotation, c.scaling, c.rotationCentre, c.rotation,
                                 c.translation);
        EXPECT_TRUE(Same(Point(c.in, m), c.out));
    }

    // The ribbon trails' form: scaling, rotation, translation, no centres: S * R * T.
    D3DXMATRIX m, s, t;
    D3DXMatrixTransformation(&m, nullptr, nullptr, &scale, nullptr, &turnY, &move);
    D3DXMatrixScaling(&s, 2, 3, 4);
    D3DXMatrixTranslation(&t, 5, 0, 0);
    EXPECT_TRUE(Same(m, s * FromQuaternion(turnY) * t));
}

// Looks at known points from several places with both conventions. Points ahead of the camera get
// a negative z in the right-handed view and a positive z in the left-handed one.
TEST(Math, ViewMatrices)
{
    const D3DXVECTOR3 up(0, 1, 0), origin(0, 0, 0);
    struct Case { const char* name; D3DXVECTOR3 eye, at, world, view; bool rightHanded; };
    // From (5, 0, 0) the right-handed camera's right is up x (eye - at), which is -z. The point
    // (0, 0, -1) is therefore 1 to the right and 5 ahead, giving (1, 0, -5).
    const Case cases[] = {
        // Right-handed: the camera looks down its -z axis.
        {"RH: target straight ahead", {0, 0, 5}, origin, origin, {0, 0, -5}, true},
        {"RH: right and up stay", {0, 0, 5}, origin, {1, 2, 0}, {1, 2, -5}, true},
        {"RH: from +x, -z is to the right", {5, 0, 0}, origin, {0, 0, -1}, {1, 0, -5}, true},
        {"LH: target ahead on +z", {0, 0, 5}, origin, origin, {0, 0, 5}, false},
        {"LH: from +z, -x is to the right", {0, 0, 5}, origin, {-1, 0, 0}, {1, 0, 5}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        D3DXMATRIX view;
        if (c.rightHanded)
            D3DXMatrixLookAtRH(&view, &c.eye, &c.at, &up);
        else
            D3DXMatrixLookAtLH(&view, &c.eye, &c.at, &up);
        EXPECT_TRUE(Same(Point(c.world, view), c.view));
        EXPECT_TRUE(Same(Point(c.eye, view), origin)) << "the eye is the view origin";
        // A determinant of 1 means that the view neither scales nor mirrors, whichever convention
        // is used.
        EXPECT_TRUE(Near(D3DXMatrixDeterminant(&view), 1.0f)) << "a rigid motion";
    }
}

TEST(Math, ProjectionsMapToClipDepthZeroToOne)
{
    // Field of view 90 degrees, aspect 2, near 2, far 12.
    D3DXMATRIX rh, lh, orh, olh, ocrh, oclh;
    D3DXMatrixPerspectiveFovRH(&rh, kHalfPi, 2, 2, 12);
    D3DXMatrixPerspectiveFovLH(&lh, kHalfPi, 2, 2, 12);
    // The centred volumes are 4 wide and 2 high, so they reach 2 and 1 to each side. The
    // off-centre ones below have the same size but start at 0, so their middle is (2, 1).
    D3DXMatrixOrthoRH(&orh, 4, 2, 2, 12);
    D3DXMatrixOrthoLH(&olh, 4, 2, 2, 12);
    D3DXMatrixOrthoOffCenterRH(&ocrh, 0, 4, 0, 2, 2, 12);
    D3DXMatrixOrthoOffCenterLH(&oclh, 0, 4, 0, 2, 2, 12);
    struct Case { const char* name; const D3DXMATRIX* m; D3DXVECTOR3 view, clip; };
    // Perspective depth is not linear: at distance 4 it is 1.2 * (1 - 2 / 4) = 0.6, though 4 is
    // close to the near plane. Orthographic depth is linear, so distance 7, half way from 2 to 12,
    // gives 0.5.
    const Case cases[] = {
        {"RH near plane", &rh, {0, 0, -2}, {0, 0, 0}},
        {"RH far plane", &rh, {0, 0, -12}, {0, 0, 1}},
        {"RH corner at depth 4", &rh, {8, 4, -4}, {1, 1, 0.6f}},
        {"LH near plane", &lh, {0, 0, 2}, {0, 0, 0}},
        {"LH far plane", &lh, {0, 0, 12}, {0, 0, 1}},
        {"LH corner at depth 4", &lh, {-8, 4, 4}, {-1, 1, 0.6f}},
        {"ortho RH near corner", &orh, {2, 1, -2}, {1, 1, 0}},
        {"ortho RH far corner", &orh, {-2, -1, -12}, {-1, -1, 1}},
        {"ortho LH", &olh, {1, -0.5f, 7}, {0.5f, -0.5f, 0.5f}},
        {"off-centre RH low corner", &ocrh, {0, 0, -2}, {-1, -1, 0}},
        {"off-centre RH high corner", &ocrh, {4, 2, -12}, {1, 1, 1}},
        {"off-centre LH middle", &oclh, {2, 1, 7}, {0, 0, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Same(Point(c.view, *c.m), c.clip));
    }

    // Perspective: clip w is the distance in front of the camera.
    const D3DXVECTOR3 ahead(0, 0, -4);
    D3DXVECTOR4 h;
    D3DXVec3Transform(&h, &ahead, &rh);
    EXPECT_TRUE(Near(h.w, 4.0f));
    // This element copies -z into w, which is positive in front of a right-handed camera. The
    // division by w then makes distant things smaller.
    EXPECT_EQ(rh._34, -1.0f);
    EXPECT_TRUE(Near(rh._22, 1.0f));
    // The horizontal scale is the vertical one divided by the aspect: 1 / 2.
    EXPECT_TRUE(Near(rh._11, 0.5f));
    // Far / (near - far) = 12 / -10 = -1.2, and times near that is -2.4 for _43. In the
    // left-handed form _33 changes its sign and _43 does not.
    EXPECT_TRUE(Near(rh._33, -1.2f));
    EXPECT_TRUE(Near(rh._43, -2.4f));
    EXPECT_TRUE(Near(lh._33, 1.2f));
    EXPECT_TRUE(Near(lh._43, -2.4f));
    // A perspective matrix has 0 here, unlike an affine one, so w depends on the distance alone.
    EXPECT_EQ(rh._44, 0.0f);
}

// Runs points through view and projection together, which also checks that the two use the same
// handedness and are multiplied in the right order.
TEST(Math, CameraPipelineMapsKnownPoints)
{
    // The renderer's camera: look-at from (0, 0, 5) to the origin, then the right-handed perspective.
    const D3DXVECTOR3 eye(0, 0, 5), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovRH(&projection, kHalfPi, 2, 2, 12);
    // The view comes first because vectors are rows. The other order would project before moving
    // into camera space.
    const D3DXMATRIX viewProjection = view * projection;
    struct Case { D3DXVECTOR3 world, clip; };
    // In the second case the point is at distance 5, so x is 5 * 0.5 / 5 = 0.5 and y is 2.5 * 1 /
    // 5 = 0.5.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0.72f}},      // depth 5: 1.2 * (1 - 2/5)
        {{5, 2.5f, 0}, {0.5f, 0.5f, 0.72f}},
        {{-10, -5, 0}, {-1, -1, 0.72f}}, // the frustum's corner at depth 5
        {{0, 0, 3}, {0, 0, 0}},          // on the near plane
        {{0, 0, -7}, {0, 0, 1}},         // on the far plane
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.world.x << "," << c.world.y << "," << c.world.z);
        EXPECT_TRUE(Same(Point(c.world, viewProjection), c.clip));
    }

    // And back again through the inverse, as the renderer's reconstruction does.
    D3DXMATRIX inverse;
    ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &viewProjection), nullptr);
    // The clip point was already divided by its w of 5, so the inverse returns the world point
    // divided by 5 with w = 0.2. The division inside Point is what restores (5, 2.5, 0).
    EXPECT_TRUE(Same(Point(D3DXVECTOR3(0.5f, 0.5f, 0.72f), inverse), D3DXVECTOR3(5, 2.5f, 0)));
}
