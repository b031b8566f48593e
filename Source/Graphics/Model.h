#pragma once
// Model: the graphics component of a drawn level object.
//
// It carries one or more model data records (drawable variants; the player's Model has one per
// state and the renderer picks which is drawn), the object's lights (relative to the object), a
// distance-cull flag and the index of the record that is animated and drawn.
//
// Life: the factory creates it ("Model") and reads its record (Deserialize: records and lights
// exist, nothing loaded); Initialize derives the file paths; the renderer's AddComponent calls
// LoadData, which fills each record from the model cache or loads its file and drops records
// whose file fails; the renderer animates and draws the current record every frame; Shutdown
// hands the records back to the cache. The records' textures and meshes belong to the cache.

#include "Graphics/GraphicsComponent.h"
#include "Graphics/LightManager.h"
#include "Graphics/ModelData.h"

#include "Platform/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IDirect3DDevice9;
class ID3DXEffect;

class Model : public GraphicsComponent
{
public:
    explicit Model(Engine::Object* owner) : GraphicsComponent(owner) {}
    ~Model() override;

    void Initialize() override;
    void Shutdown() override;
    void Reset() override;
    // The record; throws Engine::Exception for a model file named "NULL" and for a typed value of
    // the wrong size, which drops the object.
    void Deserialize(ZReader& reader) override;

    void LoadData(IDirect3DDevice9* device);
    // Textures, then the file's chunks into the record. False when the diffuse texture or the
    // file cannot be opened (silently) or the file is malformed (with a message naming it).
    bool LoadModelFile(IDirect3DDevice9* device, const std::string& path, ModelData& record);
    void Animate(float dt);
    void SetBoneMatrices(IDirect3DDevice9* device, ID3DXEffect* effect);

    // The record at m_currentData, or null when the index is outside the records.
    ModelData* CurrentData() const;

    std::string m_secondName;  // read and never used
    int32_t m_secondCount = 0; // read and never used
    LightManager m_lights;
    bool m_lightsOn = false;
    bool m_dataAcquired = false;
    std::vector<std::unique_ptr<ModelData>> m_modelData;
    int32_t m_currentData = 0;
    std::string m_fileKey;     // e.g. "lamp.bin"
    int32_t m_distanceCull = 0;
    D3DXMATRIX m_lastRotation; // the renderer's, for the player's ribbons

private:
    std::vector<D3DXMATRIX> m_skinning; // SetBoneMatrices' work space, kept so a frame allocates nothing
};

// The message a record's model file gets when it is malformed (also written to standard error).
std::string ModelFileMessage(const std::string& path, const std::string& what);
