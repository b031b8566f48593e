#pragma once
// Small model files for the graphics tests, made with the builder's model file writer.

#include "builder/ModelFileWriter.h"

#include <sstream>
#include <string>
#include <vector>

namespace ModelFixtures
{
    // A quad: four vertices, two triangles.
    inline std::vector<Builder::ModelVertex> QuadVertices()
    {
        std::vector<Builder::ModelVertex> v(4);
        v[0].position = {0, 0, 0};
        v[1].position = {1, 0, 0};
        v[2].position = {0, 1, 0};
        v[3].position = {1, 1, 0};
        return v;
    }
    inline std::vector<uint32_t> QuadIndices() { return {0, 1, 2, 2, 1, 3}; }

    // Root "hips" at the origin, child "r_foot" one unit down the x axis.
    inline std::vector<Builder::ModelBone> TwoBones()
    {
        std::vector<Builder::ModelBone> bones(2);
        bones[0].name = "hips";
        bones[1].name = "r_foot";
        bones[1].parent = 0;
        bones[1].bindTranslation = {1, 0, 0};
        bones[1].inverseBindTranslation = {-1, 0, 0};
        return bones;
    }

    // Two keys per bone over one second: the child slides from x = 1 to x = 3.
    inline Builder::ModelClip TwoBoneClip(float duration = 1.0f)
    {
        Builder::ModelClip clip;
        clip.duration = duration;
        clip.tracks.resize(2);
        clip.tracks[0] = {Builder::ModelKey{0, {0, 0, 0}, {0, 0, 0, 1}}, Builder::ModelKey{1, {0, 0, 0}, {0, 0, 0, 1}}};
        clip.tracks[1] = {Builder::ModelKey{0, {1, 0, 0}, {0, 0, 0, 1}}, Builder::ModelKey{1, {3, 0, 0}, {0, 0, 0, 1}}};
        return clip;
    }

    inline Builder::ModelFileWriter SkinnedFile()
    {
        Builder::ModelFileWriter file;
        std::vector<Builder::ModelVertex> vertices = QuadVertices();
        vertices[3].bones = {1, 0, 0, 0};
        file.Mesh(1, vertices, QuadIndices());
        file.Skeleton(TwoBones());
        file.Animation(TwoBoneClip());
        return file;
    }

    inline std::istringstream Stream(const std::vector<uint8_t>& bytes)
    {
        return std::istringstream(std::string(bytes.begin(), bytes.end()), std::ios::binary);
    }
}
