/*
 * Builds meshes, bones and clips from numbers in code and hands them to a ModelFileWriter. Boxes
 * and wedges become a lone mesh chunk, while the figure adds a skeleton and an animation. One bone
 * table feeds the figure's mesh, bind pose and keys, so the three agree as long as they get the
 * same scale and drop. Pose supplies the joint angles for a moment of a named clip, and FigureClip
 * samples it into keys.
 */
#include "builder/SimpleModels.h"

#include "builder/BuildError.h"

#include <algorithm>
#include <cmath>

namespace Builder
{
    namespace
    {
        using V3 = std::array<float, 3>;

        V3 Add(V3 a, V3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
        V3 Scale(V3 a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }

        // The axis (0, 1 or 2) a unit vector along a model axis runs on.
        int AxisOf(const V3& direction)
        {
            // The sign does not matter: {0, 0, -1} gives 2.
            return direction[0] != 0 ? 0 : (direction[1] != 0 ? 1 : 2);
        }

        // Texture repeats over a length along one axis.
        float Repeats(float length, const Tiling& tile, int axis)
        {
            // A length of 4 with 2 units per repeat gives 2 repeats.
            return tile[size_t(axis)] > 0 ? length / tile[size_t(axis)] : 1.0f;
        }

        // Appends one box; every vertex gets the given bone.
        void AppendBox(const BoxPart& part, uint8_t bone, const Tiling& tile, std::vector<ModelVertex>& vertices,
                       std::vector<uint32_t>& indices)
        {
            const V3 h = Scale(part.size, 0.5f);
            // In each row u x v equals n, which is what makes the corner order below wind outward.
            // A new or changed row must keep that.
            struct Face { V3 n, u, v; } faces[6] = {
                {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
            };
            static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const Face& f : faces)
            {
                const int uAxis = AxisOf(f.u), vAxis = AxisOf(f.v);
                const float uRepeats = Repeats(part.size[size_t(uAxis)], tile, uAxis);
                const float vRepeats = Repeats(part.size[size_t(vAxis)], tile, vAxis);
                // Indices count from the start of the shared vertex list, so boxes can be appended
                // one after another.
                const uint32_t first = uint32_t(vertices.size());
                for (const auto& c : corners)
                {
                    ModelVertex vertex;
                    V3 p = part.centre;
                    // n, u and v lie on three different axes, so each coordinate takes plus or
                    // minus one half size from exactly one of them. For size {2, 4, 6} centred on
                    // the origin, the +z face's first corner is (-1, -2, 3).
                    for (int k = 0; k < 3; ++k)
                        p[k] += (f.n[k] + c[0] * f.u[k] + c[1] * f.v[k]) * h[k];
                    vertex.position = p;
                    vertex.normal = f.n;
                    // Corner values -1 and 1 become 0 and the repeat count. The v term is flipped,
                    // so the face's top edge has v = 0 and its bottom edge v = vRepeats.
                    vertex.uv = {(c[0] + 1) * 0.5f * uRepeats, (1 - (c[1] + 1) * 0.5f) * vRepeats};
                    vertex.weights = {1, 0, 0, 0};
                    vertex.bones = {bone, 0, 0, 0};
                    vertices.push_back(vertex);
                }
                // Two triangles share the diagonal from corner 0 to corner 2.
                for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                    indices.push_back(first + i);
            }
        }

        // One flat face of a wedge: its corners (3 or 4, wound outward), its normal, and per
        // corner the texture coordinates.
        void AppendFace(const std::vector<V3>& corners, const V3& normal, const std::vector<std::array<float, 2>>& uvs,
                        std::vector<ModelVertex>& vertices, std::vector<uint32_t>& indices)
        {
            // Needs a texture coordinate for every corner. Faces share no vertices, so each keeps
            // its own flat normal.
            const uint32_t first = uint32_t(vertices.size());
            for (size_t i = 0; i < corners.size(); ++i)
            {
                ModelVertex vertex;
                vertex.position = corners[i];
                vertex.normal = normal;
                vertex.uv = uvs[i];
                vertices.push_back(vertex);
            }
            // A fan from corner 0: four corners give (0, 1, 2) and (0, 2, 3), three give a single
            // triangle.
            for (uint32_t i = 1; i + 1 < uint32_t(corners.size()); ++i)
                for (uint32_t k : {0u, i, i + 1})
                    indices.push_back(first + k);
        }

        // One row of the figure: a joint and the box that moves with it. The row's index is the
        // bone number used in vertices, parents, poses and tracks.
        struct FigureBone
        {
            const char* name;
            int32_t parent;
            V3 joint; // relative to the parent's joint
            BoxPart box; // in the bone's own frame, from its joint
        };

        // Order matters: parents are given by row index and stand before their children, the root
        // is row 0, and Pose addresses the rows by fixed numbers (1 torso, 3 and 4 arms, 5 and 7
        // legs, 6 and 8 feet). Moving a row means changing all of these.
        const FigureBone Figure[] = {
            {"hips", -1, {0, 0.95f, 0}, {{0.36f, 0.2f, 0.22f}, {0, 0, 0}}},
            {"torso", 0, {0, 0.08f, 0}, {{0.44f, 0.55f, 0.26f}, {0, 0.3f, 0}}},
            {"head", 1, {0, 0.6f, 0}, {{0.24f, 0.26f, 0.24f}, {0, 0.15f, 0}}},
            {"l_arm", 1, {0.28f, 0.52f, 0}, {{0.12f, 0.55f, 0.12f}, {0, -0.26f, 0}}},
            {"r_arm", 1, {-0.28f, 0.52f, 0}, {{0.12f, 0.55f, 0.12f}, {0, -0.26f, 0}}},
            {"l_leg", 0, {0.11f, -0.05f, 0}, {{0.15f, 0.45f, 0.15f}, {0, -0.22f, 0}}},
            {"l_foot", 5, {0, -0.45f, 0}, {{0.14f, 0.42f, 0.2f}, {0, -0.2f, -0.03f}}},
            {"r_leg", 0, {-0.11f, -0.05f, 0}, {{0.15f, 0.45f, 0.15f}, {0, -0.22f, 0}}},
            {"r_foot", 7, {0, -0.45f, 0}, {{0.14f, 0.42f, 0.2f}, {0, -0.2f, -0.03f}}},
        };
        constexpr int BoneCount = int(sizeof Figure / sizeof Figure[0]);

        // A bone's joint relative to its parent's, scaled; the root carries the drop.
        V3 Joint(int bone, float scale, float drop)
        {
            // Scale applies to the joint but not to the drop: with scale 2 and drop 0.5 the hips
            // stand at 1.9 - 0.5 = 1.4.
            V3 j = Scale(Figure[bone].joint, scale);
            if (Figure[bone].parent < 0)
                j[1] -= drop;
            return j;
        }

        // Sums the joints up the parent chain to the root. Plain addition is enough because the
        // bind pose has no rotations. The head at scale 1 and no drop: 0.6 + 0.08 + 0.95 = 1.63
        // high.
        V3 JointInModel(int bone, float scale, float drop)
        {
            V3 p{0, 0, 0};
            for (int b = bone; b >= 0; b = Figure[b].parent)
                p = Add(p, Joint(b, scale, drop));
            return p;
        }

        // A rotation about x (swing forward and back) then z (out to the side), as a quaternion.
        std::array<float, 4> Turn(float aboutX, float aboutZ)
        {
            // A quaternion takes half the angle. Two zero angles give {0, 0, 0, 1}, no turn.
            const float sx = std::sin(aboutX * 0.5f), cx = std::cos(aboutX * 0.5f);
            const float sz = std::sin(aboutZ * 0.5f), cz = std::cos(aboutZ * 0.5f);
            // (sx, 0, 0, cx) then (0, 0, sz, cz): the Hamilton product qz * qx.
            return {cz * sx, sz * sx, sz * cx, cz * cx};
        }

        // Angles in radians per bone, relative to the parent. Everything starts at zero, so a bone
        // that a clip leaves out keeps its bind rotation.
        struct PoseAt
        {
            float swingX[BoneCount] = {};
            float swingZ[BoneCount] = {};
            // Positive lowers the hips, in units before scaling; FigureClip applies the scale.
            float hipsDrop = 0;
        };

        PoseAt Pose(const std::string& clip, float t)
        {
            PoseAt p;
            // One full turn in 1.2 s, so the sine is back at its start on the last key and the
            // clip can loop without a jump. It peaks at t = 0.3.
            const float phase = 2.0f * 3.14159265f * t / 1.2f;
            const float s = std::sin(phase);
            if (clip == "idle")
            {
                p.swingX[1] = 0.03f * s;
                p.swingZ[3] = 0.08f;
                p.swingZ[4] = -0.08f;
                // 1 - cos runs from 0 to 2, so the hips sink by at most 0.02 and never rise above
                // the bind height.
                p.hipsDrop = 0.01f * (1 - std::cos(phase));
            }
            else if (clip == "run")
            {
                // A positive turn about x swings a hanging limb towards -z, the figure's front.
                // The legs go opposite ways, and each arm goes against the leg on its own side.
                p.swingX[5] = 0.8f * s;
                p.swingX[7] = -0.8f * s;
                // Clamping bends one foot at a time, the one whose leg is swung back. At s = 1 leg
                // 7 is at -0.8 and foot 8 at -0.6, while foot 6 stays straight.
                p.swingX[6] = -0.6f * std::max(0.0f, -s);
                p.swingX[8] = -0.6f * std::max(0.0f, s);
                p.swingX[3] = -0.6f * s;
                p.swingX[4] = 0.6f * s;
                p.swingX[1] = 0.15f;
                // The absolute value dips the hips twice per cycle, at both widest points of the
                // stride.
                p.hipsDrop = 0.05f * std::fabs(s);
            }
            else if (clip == "jump")
            {
                // A held pose: time is not used, so all keys of this clip are equal.
                p.swingX[5] = 0.9f;
                p.swingX[7] = 0.5f;
                p.swingX[6] = -1.1f;
                p.swingX[8] = -0.8f;
                // 2.4 radians, about 137 degrees, lifts a hanging arm out and above the
                // horizontal. Opposite signs mirror the two sides.
                p.swingZ[3] = 2.4f;
                p.swingZ[4] = -2.4f;
            }
            else if (clip == "grind")
            {
                // A crouch of 0.18 to 0.22. The feet turn back by more than the legs turn forward,
                // which bends the knees.
                p.hipsDrop = 0.2f + 0.02f * s;
                p.swingX[5] = 0.6f;
                p.swingX[7] = 0.6f;
                p.swingX[6] = -0.9f;
                p.swingX[8] = -0.9f;
                p.swingZ[3] = 1.3f + 0.1f * s;
                p.swingZ[4] = -1.3f - 0.1f * s;
                p.swingZ[1] = 0.1f * s;
            }
            else if (clip == "fall")
            {
                p.swingX[5] = 0.3f * s;
                p.swingX[7] = -0.3f * s;
                p.swingZ[3] = 1.8f + 0.4f * s;
                // The wave has the same sign for both arms, so one rises as the other sinks: at s
                // = 1 they are at 2.2 and -1.4.
                p.swingZ[4] = -1.8f + 0.4f * s;
            }
            else
                throw BuildError("model", "unknown figure clip \"" + clip + "\" (idle, run, jump, grind or fall)");
            return p;
        }
    }

    ModelFileWriter MakeBoxes(const std::vector<BoxPart>& parts, const Tiling& tile)
    {
        std::vector<ModelVertex> vertices;
        std::vector<uint32_t> indices;
        for (const BoxPart& part : parts)
            AppendBox(part, 0, tile, vertices, indices);
        ModelFileWriter file;
        // Format 0 stores no weights or bones, so the bone number 0 given above never reaches the
        // file.
        file.Mesh(0, vertices, indices);
        return file;
    }

    ModelFileWriter MakeWedge(const std::array<float, 3>& size, const Tiling& tile)
    {
        // Written as a negated comparison so that NaN is refused too. Positive sizes also keep the
        // slope normal's division away from zero.
        for (float s : size)
            if (!(s > 0.0f))
                throw BuildError("model", "a wedge's sizes must be above 0");
        const float hx = size[0] * 0.5f, hy = size[1] * 0.5f, hz = size[2] * 0.5f;
        // The corners of the collision wedge, in its order.
        const V3 p[6] = {{-hx, -hy, -hz}, {-hx, -hy, hz}, {-hx, hy, -hz}, {hx, hy, -hz}, {hx, -hy, hz}, {hx, -hy, -hz}};
        // The slanted edge's true length, so its texture is not stretched: height 3 and depth 4
        // give 5.
        const float slope = std::sqrt(size[1] * size[1] + size[2] * size[2]);
        const float ux = Repeats(size[0], tile, 0), uy = Repeats(size[1], tile, 1), uz = Repeats(size[2], tile, 2);
        const float us = Repeats(slope, tile, 2);
        // The slope's outward normal is (0, hz, hy), made unit.
        const V3 slopeNormal = {0, hz / std::sqrt(hz * hz + hy * hy), hy / std::sqrt(hz * hz + hy * hy)};

        std::vector<ModelVertex> vertices;
        std::vector<uint32_t> indices;
        // Bottom, back, slope, then the two triangular ends: 18 vertices and 8 triangles. The
        // corner order winds each face outward and must agree with the normal passed beside it.
        AppendFace({p[0], p[5], p[4], p[1]}, {0, -1, 0}, {{0, 0}, {ux, 0}, {ux, uz}, {0, uz}}, vertices, indices);
        AppendFace({p[0], p[2], p[3], p[5]}, {0, 0, -1}, {{ux, uy}, {ux, 0}, {0, 0}, {0, uy}}, vertices, indices);
        AppendFace({p[1], p[4], p[3], p[2]}, slopeNormal, {{0, us}, {ux, us}, {ux, 0}, {0, 0}}, vertices, indices);
        AppendFace({p[0], p[1], p[2]}, {-1, 0, 0}, {{0, uy}, {uz, uy}, {0, 0}}, vertices, indices);
        AppendFace({p[5], p[3], p[4]}, {1, 0, 0}, {{uz, uy}, {uz, 0}, {0, uy}}, vertices, indices);
        ModelFileWriter file;
        file.Mesh(0, vertices, indices);
        return file;
    }

    std::vector<ModelBone> FigureBones(float scale, float drop)
    {
        std::vector<ModelBone> bones;
        for (int b = 0; b < BoneCount; ++b)
        {
            ModelBone bone;
            bone.name = Figure[b].name;
            bone.parent = Figure[b].parent;
            // Bind translations are measured in model space, unlike the animation keys, which are
            // relative to the parent's joint.
            bone.bindTranslation = JointInModel(b, scale, drop);
            // With no bind rotation, the inverse is simply the negated translation.
            bone.inverseBindTranslation = Scale(JointInModel(b, scale, drop), -1.0f);
            bones.push_back(bone);
        }
        return bones;
    }

    ModelClip FigureClip(const std::string& clip, float scale, float drop)
    {
        ModelClip result;
        result.duration = 1.2f;
        result.tracks.resize(BoneCount);
        // Eleven keys, with both ends included: 0 to 1.2 s. The time is multiplied out per key, so
        // rounding errors do not add up.
        for (int k = 0; k <= 10; ++k)
        {
            const float t = 0.12f * float(k);
            const PoseAt pose = Pose(clip, t);
            for (int b = 0; b < BoneCount; ++b)
            {
                ModelKey key;
                key.time = t;
                key.position = Joint(b, scale, drop);
                // Lowering the root carries the whole figure along, since the other bones hang
                // from it.
                if (b == 0)
                    key.position[1] -= pose.hipsDrop * scale;
                key.rotation = Turn(pose.swingX[b], pose.swingZ[b]);
                result.tracks[size_t(b)].push_back(key);
            }
        }
        return result;
    }

    ModelFileWriter MakeFigure(const std::string& clip, float scale, float drop)
    {
        if (!(scale > 0.0f))
            throw BuildError("model", "a figure's scale must be above 0");
        ModelClip animation = FigureClip(clip, scale, drop); // checks the name first
        std::vector<ModelVertex> vertices;
        std::vector<uint32_t> indices;
        for (int b = 0; b < BoneCount; ++b)
        {
            BoxPart part;
            part.size = Scale(Figure[b].box.size, scale);
            // Vertices are placed in model space at the bind pose, which the inverse bind
            // translations undo. The torso's box at scale 1 and no drop is centred at 0.3 + 0.08 +
            // 0.95 = 1.33.
            part.centre = Add(Scale(Figure[b].box.centre, scale), JointInModel(b, scale, drop));
            AppendBox(part, uint8_t(b), Tiling{0, 0, 0}, vertices, indices);
        }
        ModelFileWriter file;
        file.Mesh(1, vertices, indices);
        // Must get the same scale and drop as the mesh and the clip, or the skin would shift off
        // its joints.
        file.Skeleton(FigureBones(scale, drop));
        file.Animation(animation);
        return file;
    }
}
