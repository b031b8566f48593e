#pragma once
// ModelData: one drawable variant of a Model, a model file with its textures and, for a skinned
// file, the skeleton's animation controller.
//
// The textures, the mesh and the diffuse marker flag belong to the model cache (ModelManager.h):
// a record only points at them, and every record of the same file points at the same ones. Each
// record owns its controller, so two users of one skinned file animate independently.

#include "Graphics/Controller.h"
#include "Graphics/Mesh.h"

#include <cstdint>
#include <memory>
#include <string>

class IDirect3DTexture9;

struct ModelData
{
    std::string m_modelFile;   // models folder + the file name as the record gave it
    std::string m_binPath;     // the file opened: lower case, backslashes, ".bin"; the cache key
    IDirect3DTexture9* m_diffuse = nullptr;
    IDirect3DTexture9* m_glow = nullptr;
    std::string m_diffusePath; // textures folder + the model's lower-case name + ".png"
    std::string m_glowPath;    // textures folder + the glow name as the record gave it
    Mesh* m_mesh = nullptr;
    int32_t m_animated = 0;    // 1 for a file with a skeleton
    std::unique_ptr<Controller> m_controller;
    bool* m_diffuseBound = nullptr; // shared by the records of one cached file (the renderer's marker)
};
